#include "eval/tables.h"

#include "eval/evaluate.h"
#include "search/hash.h"

int developmentTermsOff = 0;

namespace {

constexpr int DEVELOPMENT_THRESHOLD = 35;  // non-pawn material of both sides, in pawns

constexpr Bitboard RankSquares(int rank) {
    Bitboard set = 0;
    for (int file = 0; file < 8; ++file) set |= SquareBit(8 * rank + file);
    return set;
}

// Development still matters while some side is uncastled or a minor piece sits on its back rank.
bool DevelopmentPending(const Position& root) {
    if ((root.castling & (CASTLED_WHITE | CASTLED_BLACK)) != (CASTLED_WHITE | CASTLED_BLACK))
        return true;
    const Bitboard whiteMinors = root.pieces[WHITE][KNIGHT] | root.pieces[WHITE][BISHOP];
    const Bitboard blackMinors = root.pieces[BLACK][KNIGHT] | root.pieces[BLACK][BISHOP];
    return (whiteMinors & RankSquares(0)) != 0 || (blackMinors & RankSquares(7)) != 0;
}

}  // namespace

void PrepareEvaluation(const Position& root) {
    // 7. Empty the evaluation cache and the pawn hash.
    ClearEvalTables();

    // 8-9. Development terms only with most pieces still on the board.
    developmentTermsOff = 1;
    const int pieceMaterial = (root.pieceMaterial[WHITE] + root.pieceMaterial[BLACK]) / 1000;
    if (pieceMaterial >= DEVELOPMENT_THRESHOLD && DevelopmentPending(root)) developmentTermsOff = 0;

    // 10. Margin start.
    positionalMargin = MARGIN_START;
}
