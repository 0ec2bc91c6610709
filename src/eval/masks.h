// eval/masks.h: the square-set masks of the evaluation, built once at start-up.
#pragma once
#include "board/bitboard.h"

// State: filled once by InitEvalMasks(), read-only afterwards. Colour-indexed masks look from
// the owner's side: ahead means toward its promotion rank.
extern Bitboard lightSquares;  // b1, d1, ...: the squares of h1's colour
extern Bitboard darkSquares;   // a1, c1, ...: the squares of a1's colour
// The file of s and the adjacent files, strictly ahead: enemy pawns there stop a passer on s.
extern Bitboard passedMask[2][64];
// The file of s strictly ahead; the other colour's entry gives the squares behind s.
extern Bitboard aheadMask[2][64];
// The adjacent files on the rank of s and every rank behind it: where a friendly pawn could
// defend s now or after advancing.
extern Bitboard supportMask[2][64];
// The next file toward h on the rank of s and the ranks just above and below; empty on file h.
extern Bitboard rightNeighbourMask[64];
// The squares from which a king reaches the promotion square of a pawn on s in time.
extern Bitboard squareOfPawn[2][64];
extern Bitboard filesLeftMask[8];   // files a to f-1
extern Bitboard filesRightMask[8];  // files f+1 to h
// The adjacent files strictly ahead of s: enemy pawns there could attack s now or later.
extern Bitboard outpostMask[2][64];

void InitEvalMasks();
