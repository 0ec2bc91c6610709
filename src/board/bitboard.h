// board/bitboard.h: squares, colours, pieces and the square-set type.
#pragma once
#include <bit>
#include <cstdint>

using Bitboard = std::uint64_t;

enum Colour : int { WHITE = 0, BLACK = 1 };
enum PieceType : int {
    NO_PIECE = 0,
    PAWN = 1,
    KNIGHT = 2,
    BISHOP = 3,
    ROOK = 4,
    QUEEN = 5,
    KING = 6
};

constexpr int A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

constexpr int pieceValue[7] = {0, 1000, 3000, 3000, 5000, 9000, 0};
constexpr bool isSlider[7] = {false, false, false, true, true, true, false};
constexpr char pieceLetters[] = " PNBRQK";

constexpr int FileOf(int sq) {
    return sq & 7;
}
constexpr int RankOf(int sq) {
    return sq >> 3;
}

// Square s is bit 63 - s, so a1 is the most significant bit.
constexpr Bitboard SquareBit(int sq) {
    return 0x8000000000000000ULL >> sq;
}

// The lowest square of a non-empty set: a1 first, which every loop over a set relies on.
inline int FirstSquare(Bitboard bb) {
    return std::countl_zero(bb);
}

inline int PopFirstSquare(Bitboard& bb) {
    int sq = std::countl_zero(bb);
    bb &= ~SquareBit(sq);
    return sq;
}

// Some square of a non-empty set, taken off it: the cheapest one to find, for loops whose result
// does not depend on the order of the squares.
inline int PopAnySquare(Bitboard& bb) {
    const int sq = 63 - std::countr_zero(bb);
    bb &= bb - 1;
    return sq;
}

inline int PopCount(Bitboard bb) {
    return std::popcount(bb);
}
