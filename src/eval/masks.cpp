/*
 * Builds the evaluation's square sets for each square, file and colour at compile time, so lookups
 * cost no start-up work. Squares are numbered rank * 8 + file, and "ahead" means higher ranks for
 * White and lower ranks for Black. BuildEvalMasks combines the rank and file helpers into the
 * final tables.
 */
#include "eval/masks.h"

#include "board/geometry.h"

namespace {

// The squares of ranks strictly ahead of rank for colour.
constexpr Bitboard RanksAhead(int colour, int rank) {
    Bitboard set = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (colour == WHITE ? RankOf(sq) > rank : RankOf(sq) < rank) set |= SquareBit(sq);
    return set;
}

// The squares of a file, and of the files either side of it.
constexpr Bitboard FileSet(int file) {
    Bitboard set = 0;
    for (int rank = 0; rank < 8; ++rank) set |= SquareBit(rank * 8 + file);
    return set;
}
constexpr Bitboard AdjacentFilesSet(int file) {
    // The edge files have one neighbour; without the guard, file 8 would wrap onto the a-file.
    return (file > 0 ? FileSet(file - 1) : 0) | (file < 7 ? FileSet(file + 1) : 0);
}

constexpr EvalMasks BuildEvalMasks() {
    EvalMasks m{};
    m.lightSquares = m.darkSquares = 0;
    for (int sq = 0; sq < 64; ++sq) {
        // a1 sums to 0 and is dark, b1 sums to 1 and is light.
        if ((FileOf(sq) + RankOf(sq)) % 2 != 0)
            m.lightSquares |= SquareBit(sq);
        else
            m.darkSquares |= SquareBit(sq);
    }

    for (int file = 0; file < 8; ++file) {
        m.filesLeftMask[file] = m.filesRightMask[file] = 0;
        for (int other = 0; other < 8; ++other) {
            if (other < file) m.filesLeftMask[file] |= FileSet(other);
            if (other > file) m.filesRightMask[file] |= FileSet(other);
        }
    }

    for (int sq = 0; sq < 64; ++sq) {
        const int file = FileOf(sq), rank = RankOf(sq);
        m.rightNeighbourMask[sq] = 0;
        // Up to three squares: e4 gives f3, f4 and f5, while the h-file gives none.
        for (int t = 0; t < 64; ++t)
            if (FileOf(t) == file + 1 && RankOf(t) - rank <= 1 && rank - RankOf(t) <= 1)
                m.rightNeighbourMask[sq] |= SquareBit(t);

        for (int colour = WHITE; colour <= BLACK; ++colour) {
            const Bitboard ahead = RanksAhead(colour, rank);
            m.aheadMask[colour][sq] = ahead & FileSet(file);
            m.outpostMask[colour][sq] = ahead & AdjacentFilesSet(file);
            m.passedMask[colour][sq] = m.aheadMask[colour][sq] | m.outpostMask[colour][sq];
            // The complement keeps the square's own rank: for White on e4 this is d1 to d4 and f1
            // to f4.
            m.supportMask[colour][sq] = ~RanksAhead(colour, rank) & AdjacentFilesSet(file);

            const int promotion = colour == WHITE ? 56 + file : file;
            // A White pawn on e4 is 7 - 3 = 4 steps from e8, so its set holds the squares at
            // Distance 4 or less from e8.
            const int steps =
                RankOf(promotion) > rank ? RankOf(promotion) - rank : rank - RankOf(promotion);
            m.squareOfPawn[colour][sq] = 0;
            for (int t = 0; t < 64; ++t)
                if (Distance(t, promotion) <= steps) m.squareOfPawn[colour][sq] |= SquareBit(t);
        }
    }
    return m;
}

}  // namespace

constexpr EvalMasks evalMasks = BuildEvalMasks();
