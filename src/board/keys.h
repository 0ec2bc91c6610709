// board/keys.h: the hashing keys and the random generator that draws them.
#pragma once
#include <bit>
#include <cstdint>

// Filled once by InitHashKeys(), read-only for everyone else. Opening books store keys made
// from these, so the generator, its seed and the drawing order must never change.
extern const std::uint64_t (&pieceKeys)[2][8][64];
extern const std::uint64_t (&epKeys)[64];
extern const std::uint64_t (&castleKeys)[64];
extern const std::uint64_t& sideKey;
// By castling right (the bit's place in the castling field) and the file of its rook: 0 for the
// file of the standard corner, so that standard chess keeps the keys its books store.
extern const std::uint64_t (&castleRookKeys)[4][8];

void SeedRandom64(std::uint64_t seed);
std::uint64_t Random64();
double RandomUnit();

void InitHashKeys();

// The key part of the rook files of the rights held, whose rooks stand on castleRook[right].
inline std::uint64_t CastleRookKey(const std::uint8_t* castleRook, std::uint32_t rights) {
    std::uint64_t key = 0;
    for (rights &= 0xF; rights != 0; rights &= rights - 1) {
        const int right = std::countr_zero(rights);
        key ^= castleRookKeys[right][castleRook[right] & 7];
    }
    return key;
}
