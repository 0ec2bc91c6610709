#include "board/keys.h"

#include <bit>

namespace {

struct HashKeys {
    std::uint64_t piece[2][8][64];
    std::uint64_t ep[64];
    std::uint64_t castle[64];
    std::uint64_t side;
    std::uint64_t castleRook[4][8];
} keys;

std::uint64_t state[27];
int indexI, indexJ, indexK;

int Wrap(int index) {
    return index < 0 ? 26 : index;
}

}  // namespace

const std::uint64_t (&pieceKeys)[2][8][64] = keys.piece;
const std::uint64_t (&epKeys)[64] = keys.ep;
const std::uint64_t (&castleKeys)[64] = keys.castle;
const std::uint64_t& sideKey = keys.side;
const std::uint64_t (&castleRookKeys)[4][8] = keys.castleRook;

void SeedRandom64(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (std::uint64_t& word : state) {
        word = x;
        x = std::rotl(x, 5) + 97;
    }
    indexI = 0;
    indexJ = 10;
    indexK = 21;
    for (int n = 0; n < 50000; ++n) RandomUnit();
}

std::uint64_t Random64() {
    const std::uint64_t r =
        std::rotl(state[indexK], 53) + std::rotl(state[indexJ], 3) + std::rotl(state[indexI], 5);
    state[indexI] = r;
    indexI = Wrap(indexI - 1);
    indexJ = Wrap(indexJ - 1);
    indexK = Wrap(indexK - 1);
    return r;
}

double RandomUnit() {
    return static_cast<double>(static_cast<std::int64_t>(Random64())) * 0x1p-64;
}

void InitHashKeys() {
    SeedRandom64(0);
    for (auto& colour : keys.piece)
        for (auto& type : colour)
            for (std::uint64_t& key : type) key = Random64();
    for (std::uint64_t& key : keys.ep) key = Random64();
    for (int c = 0; c < 16; ++c) keys.castle[c] = Random64();
    keys.side = Random64();
    // The has-castled bits push the field past 15: 48 further draws give those values fixed keys.
    for (int c = 16; c < 64; ++c) keys.castle[c] = Random64();
    // Fischer random chess castles with rooks of other files: drawn last, so that every key
    // before stays as books store it, and none for the standard corners' files (h for the short
    // rights, a for the long ones).
    for (int right = 0; right < 4; ++right) {
        const int corner = right % 2 == 0 ? 7 : 0;
        for (int file = 0; file < 8; ++file)
            keys.castleRook[right][file] = file == corner ? 0 : Random64();
    }
}
