// board/bitboard.h: squares, colours, pieces and the square-set type.
#pragma once
#include <array>
#include <bit>
#include <cstdint>

using Bitboard = std::uint64_t;

// Colours and piece types are the numbers the board, the records and the tables store.
constexpr int WHITE = 0;
constexpr int BLACK = 1;
constexpr int NO_PIECE = 0;
constexpr int PAWN = 1;
constexpr int KNIGHT = 2;
constexpr int BISHOP = 3;
constexpr int ROOK = 4;
constexpr int QUEEN = 5;
constexpr int KING = 6;

constexpr int A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

constexpr int pieceValue[7] = {0, 1000, 3000, 3000, 5000, 9000, 0};
constexpr bool isSlider[7] = {false, false, false, true, true, true, false};
constexpr char pieceLetters[] = " PNBRQK";

// The type a capital of pieceLetters names, NO_PIECE for any other character.
constexpr int PieceTypeOfLetter(char capital) {
    for (int type = PAWN; type <= KING; ++type)
        if (pieceLetters[type] == capital) return type;
    return NO_PIECE;
}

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

// The squares of each rank, the first rank at index 0.
inline constexpr std::array<Bitboard, 8> rankMask = [] {
    std::array<Bitboard, 8> mask{};
    for (int rank = 0; rank < 8; ++rank) mask[rank] = 0xFF00000000000000ULL >> (8 * rank);
    return mask;
}();
// By colour, the rank a pawn's single step reaches when it may step again, and the rank a pawn
// promotes from.
inline constexpr Bitboard thirdRank[2] = {rankMask[2], rankMask[5]};
inline constexpr Bitboard seventhRank[2] = {rankMask[6], rankMask[1]};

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
