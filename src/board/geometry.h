// board/geometry.h: the tables of board geometry, built once by InitGeometry().
#pragma once
#include "board/bitboard.h"

// One link of a next-square chain: where to go when the square is empty, and when occupied.
struct NextSquare {
    std::int8_t ifEmpty;
    std::int8_t ifOccupied;
};

// State: filled once by InitGeometry(), read-only afterwards.
extern Bitboard setMask[64];
extern Bitboard clearMask[64];
extern Bitboard pawnAttacks[2][64];
extern Bitboard knightAttacks[64];
extern Bitboard kingNeighbours[64];
extern Bitboard bishopRays[64];
extern Bitboard rookRays[64];
extern Bitboard queenRays[64];
extern Bitboard between[64][64];
extern Bitboard beyond[64][64];
extern Bitboard fileMask[8];
extern Bitboard adjacentFilesMask[8];
extern Bitboard rank3Mask;
extern Bitboard rank7Mask;
extern NextSquare nextSquare[7][64][64];  // indexed by KNIGHT..KING
extern std::int8_t lineNext[64][64];

void InitGeometry();

int Distance(int a, int b);
// 0 only in the corners, 3 on the d- and e-files and the fourth and fifth ranks.
int EdgeDistance(int sq);
inline Bitboard ShiftNorth(Bitboard bb) {
    return bb >> 8;
}
inline Bitboard ShiftSouth(Bitboard bb) {
    return bb << 8;
}
