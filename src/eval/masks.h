// eval/masks.h: the square-set masks of the evaluation.
#pragma once
#include "board/bitboard.h"

// Colour-indexed masks look from the owner's side: ahead means toward its promotion rank.
struct EvalMasks {
    Bitboard lightSquares;  // b1, d1, ...: the squares of h1's colour
    Bitboard darkSquares;   // a1, c1, ...: the squares of a1's colour
    // The file of s and the adjacent files, strictly ahead: enemy pawns there stop a passer on s.
    Bitboard passedMask[2][64];
    // The file of s strictly ahead; the other colour's entry gives the squares behind s.
    Bitboard aheadMask[2][64];
    // The adjacent files on the rank of s and every rank behind it: where a friendly pawn could
    // defend s now or after advancing.
    Bitboard supportMask[2][64];
    // The next file toward h on the rank of s and the ranks just above and below; empty on file h.
    Bitboard rightNeighbourMask[64];
    // The squares from which a king reaches the promotion square of a pawn on s in time.
    Bitboard squareOfPawn[2][64];
    Bitboard filesLeftMask[8];   // files a to f-1
    Bitboard filesRightMask[8];  // files f+1 to h
    // The adjacent files strictly ahead of s: enemy pawns there could attack s now or later.
    Bitboard outpostMask[2][64];
};

// Built by the compiler, read-only; the names below are its masks.
extern const EvalMasks evalMasks;

inline const auto& lightSquares = evalMasks.lightSquares;
inline const auto& darkSquares = evalMasks.darkSquares;
inline const auto& passedMask = evalMasks.passedMask;
inline const auto& aheadMask = evalMasks.aheadMask;
inline const auto& supportMask = evalMasks.supportMask;
inline const auto& rightNeighbourMask = evalMasks.rightNeighbourMask;
inline const auto& squareOfPawn = evalMasks.squareOfPawn;
inline const auto& filesLeftMask = evalMasks.filesLeftMask;
inline const auto& filesRightMask = evalMasks.filesRightMask;
inline const auto& outpostMask = evalMasks.outpostMask;
