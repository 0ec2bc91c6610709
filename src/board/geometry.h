// board/geometry.h: the tables of board geometry.
#pragma once
#include <type_traits>

#include "board/bitboard.h"

// One link of a next-square chain: where to go when the square is empty, and when occupied.
struct NextSquare {
    std::int8_t ifEmpty;
    std::int8_t ifOccupied;
};

struct GeometryTables {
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
    NextSquare nextSquare[7][64][64];  // indexed by KNIGHT..KING
    std::int8_t lineNext[64][64];
    std::int8_t squareDistance[64][64];
};

// Built by the compiler, so that no code can change it and none can read it too early; the
// names below are its tables.
extern const GeometryTables geometry;

inline const auto& setMask = geometry.setMask;
inline const auto& clearMask = geometry.clearMask;
inline const auto& pawnAttacks = geometry.pawnAttacks;
inline const auto& knightAttacks = geometry.knightAttacks;
inline const auto& kingNeighbours = geometry.kingNeighbours;
inline const auto& bishopRays = geometry.bishopRays;
inline const auto& rookRays = geometry.rookRays;
inline const auto& queenRays = geometry.queenRays;
inline const auto& between = geometry.between;
inline const auto& beyond = geometry.beyond;
inline const auto& fileMask = geometry.fileMask;
inline const auto& adjacentFilesMask = geometry.adjacentFilesMask;
inline const auto& nextSquare = geometry.nextSquare;
inline const auto& lineNext = geometry.lineNext;

// King steps from a to b.
constexpr int StepDistance(int a, int b) {
    const int files = FileOf(a) > FileOf(b) ? FileOf(a) - FileOf(b) : FileOf(b) - FileOf(a);
    const int ranks = RankOf(a) > RankOf(b) ? RankOf(a) - RankOf(b) : RankOf(b) - RankOf(a);
    return files > ranks ? files : ranks;
}
// The same from the table where it runs in the engine: one load instead of a dozen steps.
constexpr int Distance(int a, int b) {
    if (std::is_constant_evaluated()) return StepDistance(a, b);
    return geometry.squareDistance[a][b];
}
// 0 only in the corners, 3 on the d- and e-files and the fourth and fifth ranks.
constexpr int EdgeDistance(int sq) {
    const int file = FileOf(sq) < 7 - FileOf(sq) ? FileOf(sq) : 7 - FileOf(sq);
    const int rank = RankOf(sq) < 7 - RankOf(sq) ? RankOf(sq) : 7 - RankOf(sq);
    return file > rank ? file : rank;
}
inline Bitboard ShiftNorth(Bitboard bb) {
    return bb >> 8;
}
inline Bitboard ShiftSouth(Bitboard bb) {
    return bb << 8;
}
