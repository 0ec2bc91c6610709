#include "eval/masks.h"

#include <cstdlib>

#include "board/geometry.h"

Bitboard lightSquares;
Bitboard darkSquares;
Bitboard passedMask[2][64];
Bitboard aheadMask[2][64];
Bitboard supportMask[2][64];
Bitboard rightNeighbourMask[64];
Bitboard squareOfPawn[2][64];
Bitboard filesLeftMask[8];
Bitboard filesRightMask[8];
Bitboard outpostMask[2][64];

namespace {

// The squares of ranks strictly ahead of rank for colour.
Bitboard RanksAhead(int colour, int rank) {
    Bitboard set = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (colour == WHITE ? RankOf(sq) > rank : RankOf(sq) < rank) set |= SquareBit(sq);
    return set;
}

}  // namespace

void InitEvalMasks() {
    lightSquares = darkSquares = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if ((FileOf(sq) + RankOf(sq)) % 2 != 0)
            lightSquares |= SquareBit(sq);
        else
            darkSquares |= SquareBit(sq);
    }

    for (int file = 0; file < 8; ++file) {
        filesLeftMask[file] = filesRightMask[file] = 0;
        for (int other = 0; other < 8; ++other) {
            if (other < file) filesLeftMask[file] |= fileMask[other];
            if (other > file) filesRightMask[file] |= fileMask[other];
        }
    }

    for (int sq = 0; sq < 64; ++sq) {
        const int file = FileOf(sq), rank = RankOf(sq);
        rightNeighbourMask[sq] = 0;
        for (int t = 0; t < 64; ++t)
            if (FileOf(t) == file + 1 && std::abs(RankOf(t) - rank) <= 1)
                rightNeighbourMask[sq] |= SquareBit(t);

        for (int colour = WHITE; colour <= BLACK; ++colour) {
            const Bitboard ahead = RanksAhead(colour, rank);
            aheadMask[colour][sq] = ahead & fileMask[file];
            outpostMask[colour][sq] = ahead & adjacentFilesMask[file];
            passedMask[colour][sq] = aheadMask[colour][sq] | outpostMask[colour][sq];
            supportMask[colour][sq] = ~RanksAhead(colour, rank) & adjacentFilesMask[file];

            const int promotion = colour == WHITE ? 56 + file : file;
            const int steps = std::abs(RankOf(promotion) - rank);
            squareOfPawn[colour][sq] = 0;
            for (int t = 0; t < 64; ++t)
                if (Distance(t, promotion) <= steps) squareOfPawn[colour][sq] |= SquareBit(t);
        }
    }
}
