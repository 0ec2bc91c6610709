#include "eval/masks.h"

Bitboard lightSquares;
Bitboard darkSquares;

void InitEvalMasks() {
    lightSquares = darkSquares = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if ((FileOf(sq) + RankOf(sq)) % 2 != 0)
            lightSquares |= SquareBit(sq);
        else
            darkSquares |= SquareBit(sq);
    }
}
