#include "eval/evaluate.h"

#include <algorithm>
#include <cstdlib>

#include "eval/cache.h"
#include "eval/king.h"
#include "eval/masks.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tables.h"

namespace {

constexpr int IMBALANCE_BONUS = 1500;
constexpr int QUEEN_BONUS = 750;    // a queen against rooks of equal count
constexpr int MARGIN_GROWTH = 100;  // the least step up after an underestimate
constexpr int MAX_MATERIAL_INDEX = 31;

// Non-pawn material in pawns, capped: what selects the weight of the opponent's terms.
int MaterialIndex(const Position& pos, int colour) {
    return std::min(pos.pieceMaterial[colour] / 1000, MAX_MATERIAL_INDEX);
}

int MinorCount(const Position& pos, int colour) {
    return PopCount(pos.pieces[colour][KNIGHT] | pos.pieces[colour][BISHOP]);
}

// Rooks plus twice the queens.
int MajorUnits(const Position& pos, int colour) {
    return PopCount(pos.pieces[colour][ROOK]) + 2 * PopCount(pos.pieces[colour][QUEEN]);
}

// +1500 when White's minors outnumber Black's by more than allowed, -1500 the other way round.
int MinorSurplus(int whiteMinors, int blackMinors, int allowed) {
    if (whiteMinors > blackMinors + allowed) return IMBALANCE_BONUS;
    if (blackMinors > whiteMinors + allowed) return -IMBALANCE_BONUS;
    return 0;
}

int ImbalanceCorrection(const Position& pos) {
    const int nw = MinorCount(pos, WHITE), nb = MinorCount(pos, BLACK);
    const int mw = MajorUnits(pos, WHITE), mb = MajorUnits(pos, BLACK);
    if (nw == nb) {
        if (mw > mb) return IMBALANCE_BONUS;
        if (mw < mb) return -IMBALANCE_BONUS;
        const bool whiteQueen = pos.pieces[WHITE][QUEEN] != 0;
        const bool blackQueen = pos.pieces[BLACK][QUEEN] != 0;
        if (whiteQueen && !blackQueen) return QUEEN_BONUS;
        if (blackQueen && !whiteQueen) return -QUEEN_BONUS;
        return 0;
    }
    switch (std::abs(mw - mb)) {
        case 0:
            return nw > nb ? IMBALANCE_BONUS : -IMBALANCE_BONUS;
        case 1:
            return MinorSurplus(nw, nb, 1);
        case 2:
            return MinorSurplus(nw, nb, 2);
        default:
            return 0;
    }
}

// Bishops alone beside the pawns on both sides, running on squares of different colours: such
// endings are drawish, so the whole score shrinks.
bool OppositeBishopsOnly(const Position& pos) {
    if ((pos.pieceTypes[WHITE] & MINOR_AND_MAJOR_BITS) != BISHOP_BIT ||
        (pos.pieceTypes[BLACK] & MINOR_AND_MAJOR_BITS) != BISHOP_BIT)
        return false;
    const bool whiteLight = (pos.pieces[WHITE][BISHOP] & lightSquares) != 0;
    const bool blackLight = (pos.pieces[BLACK][BISHOP] & lightSquares) != 0;
    return whiteLight != blackLight;
}

void UpdatePositionalMargin(int& margin, int score, int fast) {
    const int d = std::abs(score - fast);
    if (margin >= d)
        margin = (margin * 31 + MARGIN_START) >> 5;
    else
        margin = std::max(margin + MARGIN_GROWTH, d);
}

}  // namespace

int FastEstimate(const Position& pos) {
    return pos.material[WHITE] - pos.material[BLACK] + ImbalanceCorrection(pos);
}

void StartEvaluation(EvalState& eval) {
    ClearEvalTables(eval.caches);
    eval.positionalMargin = MARGIN_START;
}

int Evaluate(const Position& pos, EvalState& eval) {
    if (pos.side == BLACK) return -EvaluateWhite(pos, eval);
    return EvaluateWhite(pos, eval);
}

int EvaluateWhite(const Position& pos, EvalState& eval) {
    // Cache probe.
    ++eval.stats.evalCount;
    int cached = 0;
    if (EvalCacheProbe(eval.caches, pos.hashKey, cached)) {
        ++eval.stats.evalCacheHits;
        return cached;
    }

    // Material and imbalance.
    const int fast = FastEstimate(pos);
    int score = fast;

    // Pawn structure through the pawn hash.
    PawnInfo info;
    score += PawnEvaluation(pos, info, eval);

    // Material indices.
    const int whiteIndex = MaterialIndex(pos, WHITE);
    const int blackIndex = MaterialIndex(pos, BLACK);

    // King danger from the pawn shelter.
    int whiteDanger = 0, blackDanger = 0;
    score += KingDanger(pos, blackIndex, whiteIndex, info, whiteDanger, blackDanger);

    // Passed pawns.
    score += PassedPawns(pos, info, blackIndex, whiteIndex);

    // Trapped bishops.
    score += TrappedBishops(pos);

    // Development of an uncastled side.
    if (evalTables.developmentTermsOff == 0) {
        if ((pos.castling & CASTLED_WHITE) == 0) score += WhiteDevelopment(pos);
        if ((pos.castling & CASTLED_BLACK) == 0) score += BlackDevelopment(pos);
    }

    // King placement and the rooks shut in by their own king.
    score += KingPlacement(pos, WHITE, info, blackIndex);
    score += RookShutIn(pos, WHITE);
    score += KingPlacement(pos, BLACK, info, whiteIndex);
    score += RookShutIn(pos, BLACK);

    // Pieces, gathering the king-attack units in the order the queens' halving relies on.
    KingAttackUnits attack{};
    score += EvaluateKnights(pos, WHITE, info, attack);
    score += EvaluateKnights(pos, BLACK, info, attack);
    score += BishopPair(pos, WHITE);
    score += EvaluateBishops(pos, WHITE, attack);
    score += BishopPair(pos, BLACK);
    score += EvaluateBishops(pos, BLACK, attack);
    score += EvaluateRooks(pos, WHITE, attack);
    score += EvaluateRooks(pos, BLACK, attack);
    score += EvaluateQueens(pos, WHITE, attack);
    score += EvaluateQueens(pos, BLACK, attack);

    // King attack.
    score += KingAttack(attack, whiteDanger, blackDanger);

    // Opposite-coloured bishops.
    if (OppositeBishopsOnly(pos)) score = score * 4 / 5;

    // Margin update.
    UpdatePositionalMargin(eval.positionalMargin, score, fast);

    // Quantisation.
    score = QuantiseScore(score);

    // Cache store.
    EvalCacheStore(eval.caches, pos.hashKey, score);
    return score;
}
