#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

Bitboard setMask[64];
Bitboard clearMask[64];
Bitboard pawnAttacks[2][64];
Bitboard knightAttacks[64];
Bitboard kingNeighbours[64];
Bitboard bishopRays[64];
Bitboard rookRays[64];
Bitboard queenRays[64];
Bitboard between[64][64];
Bitboard beyond[64][64];
Bitboard fileMask[8];
Bitboard adjacentFilesMask[8];
Bitboard rank3Mask;
Bitboard rank7Mask;
NextSquare nextSquare[7][64][64];
std::int8_t lineNext[64][64];

namespace {

struct Direction {
    int rank;
    int file;
};

constexpr Direction kKnightDirections[8] = {{1, -2}, {2, -1}, {2, 1},   {1, 2},
                                            {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}};
constexpr Direction kKingDirections[8] = {{1, 0}, {0, 1},  {-1, 0}, {0, -1},
                                          {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Direction kRookDirections[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr Direction kBishopDirections[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool OnBoard(int rank, int file) {
    return rank >= 0 && rank < 8 && file >= 0 && file < 8;
}

// The squares of one ray from sq (or the single leaper target), in walking order.
int RaySquares(int sq, Direction d, bool slides, int* out) {
    int n = 0;
    int rank = RankOf(sq) + d.rank, file = FileOf(sq) + d.file;
    while (OnBoard(rank, file)) {
        out[n++] = rank * 8 + file;
        if (!slides) break;
        rank += d.rank;
        file += d.file;
    }
    return n;
}

void BuildChains(int type, const Direction* dirs, int dirCount, bool slides) {
    for (int from = 0; from < 64; ++from) {
        for (int to = 0; to < 64; ++to) nextSquare[type][from][to] = {-1, -1};
        int rays[8][8];
        int lengths[8];
        int rayCount = 0;
        for (int d = 0; d < dirCount; ++d) {
            int n = RaySquares(from, dirs[d], slides, rays[rayCount]);
            if (n > 0) lengths[rayCount++] = n;
        }
        for (int r = 0; r < rayCount; ++r) {
            const std::int8_t nextRay =
                r + 1 < rayCount ? std::int8_t(rays[r + 1][0]) : std::int8_t(-1);
            for (int i = 0; i < lengths[r]; ++i) {
                const std::int8_t following =
                    i + 1 < lengths[r] ? std::int8_t(rays[r][i + 1]) : nextRay;
                nextSquare[type][from][rays[r][i]] = {following, nextRay};
            }
        }
        const std::int8_t first = rayCount > 0 ? std::int8_t(rays[0][0]) : std::int8_t(-1);
        nextSquare[type][from][from] = {first, first};
    }
}

Bitboard RaySet(int sq, const Direction* dirs, int dirCount, bool slides) {
    Bitboard set = 0;
    int squares[8];
    for (int d = 0; d < dirCount; ++d) {
        int n = RaySquares(sq, dirs[d], slides, squares);
        for (int i = 0; i < n; ++i) set |= setMask[squares[i]];
    }
    return set;
}

}  // namespace

void InitGeometry() {
    for (int s = 0; s < 64; ++s) {
        setMask[s] = SquareBit(s);
        clearMask[s] = ~setMask[s];
    }

    // 1. Next-square chains and line steps.
    BuildChains(KNIGHT, kKnightDirections, 8, false);
    BuildChains(BISHOP, kBishopDirections, 4, true);
    BuildChains(ROOK, kRookDirections, 4, true);
    BuildChains(QUEEN, kKingDirections, 8, true);  // orthogonals first, then diagonals
    BuildChains(KING, kKingDirections, 8, false);
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) lineNext[a][b] = -1;
    for (int a = 0; a < 64; ++a) {
        for (const Direction& d : kKingDirections) {
            int squares[8];
            int n = RaySquares(a, d, true, squares);
            for (int i = 0; i < n; ++i)
                lineNext[a][squares[i]] = i + 1 < n ? std::int8_t(squares[i + 1]) : std::int8_t(-1);
        }
    }

    // 2. Attack sets, lines and masks.
    for (int s = 0; s < 64; ++s) {
        const int file = FileOf(s);
        pawnAttacks[WHITE][s] = pawnAttacks[BLACK][s] = 0;
        if (s + 7 < 64 && file > 0) pawnAttacks[WHITE][s] |= setMask[s + 7];
        if (s + 9 < 64 && file < 7) pawnAttacks[WHITE][s] |= setMask[s + 9];
        if (s - 9 >= 0 && file > 0) pawnAttacks[BLACK][s] |= setMask[s - 9];
        if (s - 7 >= 0 && file < 7) pawnAttacks[BLACK][s] |= setMask[s - 7];
        knightAttacks[s] = RaySet(s, kKnightDirections, 8, false);
        kingNeighbours[s] = RaySet(s, kKingDirections, 8, false);
        bishopRays[s] = RaySet(s, kBishopDirections, 4, true);
        rookRays[s] = RaySet(s, kRookDirections, 4, true);
        queenRays[s] = bishopRays[s] | rookRays[s];
    }
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) between[a][b] = beyond[a][b] = 0;
        for (const Direction& d : kKingDirections) {
            int squares[8];
            int n = RaySquares(a, d, true, squares);
            Bitboard passed = 0;
            for (int i = 0; i < n; ++i) {
                between[a][squares[i]] = passed;
                Bitboard further = 0;
                for (int j = i + 1; j < n; ++j) further |= setMask[squares[j]];
                beyond[a][squares[i]] = further;
                passed |= setMask[squares[i]];
            }
        }
    }
    for (int f = 0; f < 8; ++f) {
        fileMask[f] = 0;
        for (int r = 0; r < 8; ++r) fileMask[f] |= setMask[r * 8 + f];
    }
    for (int f = 0; f < 8; ++f)
        adjacentFilesMask[f] = (f > 0 ? fileMask[f - 1] : 0) | (f < 7 ? fileMask[f + 1] : 0);
    rank3Mask = rank7Mask = 0;
    for (int f = 0; f < 8; ++f) {
        rank3Mask |= setMask[16 + f];
        rank7Mask |= setMask[48 + f];
    }
}

int Distance(int a, int b) {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

int EdgeDistance(int sq) {
    const int file = FileOf(sq), rank = RankOf(sq);
    return std::max(std::min(file, 7 - file), std::min(rank, 7 - rank));
}
