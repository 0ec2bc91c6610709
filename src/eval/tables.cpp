#include "eval/tables.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/settings.h"
#include "board/geometry.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "eval/king.h"
#include "eval/masks.h"

namespace {

// State: rebuilt by PrepareEvaluation only; read by the evaluation through tables.
EvalTables tables;

}  // namespace

const EvalTables& evalTables = tables;

namespace {

constexpr int DEVELOPMENT_THRESHOLD = 35;  // non-pawn material of both sides, in pawns
constexpr int ENDING_THRESHOLD = 12000;    // the opponent's pieces below a queen and a bishop
constexpr int DANGER_PERCENT = 100;
constexpr int STORM_PERCENT = 100;
constexpr int STORM_PER_RANK = 10;
constexpr int UNMOVED_CENTRE_PAWN = -160;

// Indexed by a file index that puts the own king's wing on 5, 6 and 7.
constexpr int pawnAdvanceWithRights[8] = {-10, -10, 5, 10, 10, -20, -50, -50};
constexpr int pawnAdvanceCastled[8] = {-10, -10, 5, 10, 10, -5, -15, -20};
constexpr int pawnAdvanceEnding[8] = {10, 10, 10, 10, 10, 10, 10, 10};

// How much the king attack counts in each play style.
int AttackPercent(int style) {
    switch (style) {
        case StyleSolid:
            return 40;
        case StyleActive:
            return 100;
        default:
            return 70;
    }
}

// Opposite wings: White's king on files a-c and Black's on f-h (1) or the other way round (2).
constexpr int WING_WHITE_QUEEN_SIDE = 1;
constexpr int WING_WHITE_KING_SIDE = 2;

// Development still matters while some side is uncastled or a minor piece sits on its back rank.
bool DevelopmentPending(const Position& root) {
    if ((root.castling & (CASTLED_WHITE | CASTLED_BLACK)) != (CASTLED_WHITE | CASTLED_BLACK))
        return true;
    const Bitboard whiteMinors = root.pieces[WHITE][KNIGHT] | root.pieces[WHITE][BISHOP];
    const Bitboard blackMinors = root.pieces[BLACK][KNIGHT] | root.pieces[BLACK][BISHOP];
    return (whiteMinors & rankMask[0]) != 0 || (blackMinors & rankMask[7]) != 0;
}

// The weights of colour's pieces against the enemy king of the root.
void FillAttackWeights(const Position& root, int colour) {
    const int king = root.kingSquare[colour ^ 1];
    const Bitboard ownPawns = root.pieces[colour][PAWN];
    for (int sq = 0; sq < 64; ++sq) {
        int* weight = tables.attackWeight[colour][sq];
        const int distance = Distance(sq, king);
        if (distance <= 3) weight[KNIGHT] = weight[BISHOP] = 2;
        if (distance <= 2) weight[QUEEN] = 6;
        if (std::abs(FileOf(sq) - FileOf(king)) <= 1 && (ownPawns & aheadMask[colour][sq]) == 0) {
            weight[ROOK] = 4;
            weight[QUEEN] = 6;
        }
    }
}

int WingFlag(const Position& root) {
    const int whiteFile = FileOf(root.kingSquare[WHITE]);
    const int blackFile = FileOf(root.kingSquare[BLACK]);
    if (whiteFile <= 2 && blackFile >= 5) return WING_WHITE_QUEEN_SIDE;
    if (whiteFile >= 5 && blackFile <= 2) return WING_WHITE_KING_SIDE;
    return 0;
}

// The values of colour's pawns on ranks 2 to 7; the storm bonus goes to the files of the enemy
// king's wing when the kings stand on opposite wings.
void FillPawnSquareValues(const Position& root, int colour, int wing) {
    const bool kingSide = FileOf(root.kingSquare[colour]) >= 4;
    const bool ending = root.pieceMaterial[colour ^ 1] < ENDING_THRESHOLD;
    const bool rights = (root.castling & (castleShortRight[colour] | castleLongRight[colour])) != 0;
    // The enemy king's wing: files f-h when it sits there, a-c otherwise.
    const bool stormKingSide = (wing == WING_WHITE_QUEEN_SIDE) == (colour == WHITE);
    for (int rank = 1; rank <= 6; ++rank) {
        const int advance = colour == WHITE ? rank - 1 : 6 - rank;
        for (int file = 0; file < 8; ++file) {
            const int i = kingSide ? file : 7 - file;
            int value;
            if (ending) {
                value = pawnAdvanceEnding[i] * advance;
            } else if (rights) {
                value = pawnAdvanceWithRights[i] * advance;
            } else {
                value = pawnAdvanceCastled[i] * advance;
                const bool stormFile = stormKingSide ? file >= 5 : file <= 2;
                if (wing != 0 && stormFile) value += STORM_PER_RANK * STORM_PERCENT / 100 * advance;
            }
            tables.pawnSquareValue[colour][8 * rank + file] = value;
        }
    }
}

}  // namespace

void PrepareEvaluation(const Position& root, int style) {
    // The king-safety curves at this search's percentages.
    const int attackPercent = AttackPercent(style);
    for (int i = 0; i < KING_CURVE_SIZE; ++i) {
        tables.attackCurve[i] = attackCurveBase[i] * attackPercent / 100;
        tables.dangerCurve[i] = dangerCurveBase[i] * DANGER_PERCENT / 100;
    }

    // Attack weights from the root kings' squares.
    std::memset(tables.attackWeight, 0, sizeof tables.attackWeight);
    FillAttackWeights(root, WHITE);
    FillAttackWeights(root, BLACK);

    // Opposite wings.
    const int wing = WingFlag(root);

    // Pawn square values; ranks 1 and 8 stay 0.
    std::memset(tables.pawnSquareValue, 0, sizeof tables.pawnSquareValue);
    FillPawnSquareValues(root, WHITE, wing);
    FillPawnSquareValues(root, BLACK, wing);

    // Unmoved centre pawns.
    for (const int file : {3, 4}) {
        tables.pawnSquareValue[WHITE][8 + file] += UNMOVED_CENTRE_PAWN;
        tables.pawnSquareValue[BLACK][48 + file] += UNMOVED_CENTRE_PAWN;
    }

    // Development terms only with most pieces still on the board.
    tables.developmentTermsOff = 1;
    const int pieceMaterial = (root.pieceMaterial[WHITE] + root.pieceMaterial[BLACK]) / 1000;
    if (pieceMaterial >= DEVELOPMENT_THRESHOLD && DevelopmentPending(root))
        tables.developmentTermsOff = 0;
}
