#include "eval/king.h"

#include <algorithm>

#include "eval/tables.h"

namespace {

// Square tables as printed from the owner's side: rank 8 first, files a to h. A White king on s
// reads entry s ^ 56, a Black king entry s (its mirrored square, printed the same way).
constexpr int kingDangerBase[64] = {
    8, 8, 8, 8, 8, 8, 8, 8,  //
    7, 7, 7, 7, 7, 7, 7, 7,  //
    6, 6, 6, 6, 6, 6, 6, 6,  //
    5, 5, 5, 5, 5, 5, 5, 5,  //
    4, 4, 4, 4, 4, 4, 4, 4,  //
    3, 3, 3, 3, 3, 3, 3, 3,  //
    1, 1, 2, 3, 3, 2, 1, 1,  //
    1, 0, 2, 3, 3, 2, 0, 1,
};
constexpr int kingTableCentral[64] = {
    -300, -300, -300, -300, -300, -300, -300, -300,  //
    -300, -100, -100, -100, -100, -100, -100, -300,  //
    -300, -100, 200,  300,  300,  200,  -100, -300,  //
    -300, -100, 200,  300,  300,  200,  -100, -300,  //
    -300, -100, 100,  200,  200,  100,  -100, -300,  //
    -300, -100, 0,    100,  100,  0,    -100, -300,  //
    -300, -200, -100, -100, -100, -100, -200, -300,  //
    -300, -300, -300, -300, -300, -300, -300, -300,
};
constexpr int kingTableQueenSide[64] = {
    -300, -300, -300, -300, -300, -400, -300, -600,  //
    -100, -100, -100, -100, -100, -200, -300, -600,  //
    200,  300,  300,  200,  -100, -200, -300, -600,  //
    200,  300,  300,  200,  -100, -200, -300, -600,  //
    100,  200,  200,  100,  -100, -200, -300, -600,  //
    0,    100,  100,  0,    -100, -200, -300, -600,  //
    -100, -100, -100, -100, -100, -200, -300, -600,  //
    -300, -300, -300, -300, -300, -400, -500, -600,
};
constexpr int kingTableKingSide[64] = {
    -600, -500, -400, -300, -300, -300, -300, -300,  //
    -600, -300, -200, -100, -100, -100, -100, -100,  //
    -600, -300, -200, -100, 200,  300,  300,  200,   //
    -600, -300, -200, -100, 200,  300,  300,  200,   //
    -600, -300, -200, -100, 100,  200,  200,  100,   //
    -600, -300, -200, -100, 0,    100,  100,  0,     //
    -600, -300, -200, -100, -100, -100, -100, -100,  //
    -600, -500, -400, -300, -300, -300, -300, -300,
};

// By the attacker's material index, in 1/16: a king is in no danger from fewer than ten pawns'
// worth of pieces.
constexpr int dangerScale[32] = {
    0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  5,  5,  6,  6,  7,  7,
    8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 14, 14, 15, 15, 16, 16,
};
// By the danger index of the king under attack, in 1/16.
constexpr int dangerMultiplier[KING_CURVE_SIZE] = {
    16, 16, 16, 20, 20, 24, 24, 28, 28, 32, 32, 32, 32, 32, 32, 32,  //
    32, 32, 32, 32, 32, 32, 32, 32, 30, 32, 32, 32, 32, 32, 32, 32,  //
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,  //
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
};
// By the opponent's material index, in 1/16: the king walks toward the pawns only once the
// opponent's pieces are mostly gone.
constexpr int kingPlacementScale[32] = {
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 15, 14,
    12, 10, 8,  6,  4,  2,  1,  0,  0,  0,  0,  0,  0,  0,  0,  0,
};

// The fianchetto flags per colour.
constexpr std::uint32_t kingSideFianchetto[2] = {FLAG_WHITE_KING_FIANCHETTO,
                                                 FLAG_BLACK_KING_FIANCHETTO};
constexpr std::uint32_t queenSideFianchetto[2] = {FLAG_WHITE_QUEEN_FIANCHETTO,
                                                  FLAG_BLACK_QUEEN_FIANCHETTO};
// Where the bishop of each fianchetto belongs: b2/g2 for White, b7/g7 for Black.
constexpr int queenSideBishopSquare[2] = {B1 + 8, (B1 + 8) ^ 56};
constexpr int kingSideBishopSquare[2] = {G1 + 8, (G1 + 8) ^ 56};

constexpr int MAX_DANGER_INDEX = KING_CURVE_SIZE - 1;
constexpr int MAX_ATTACK_UNITS = KING_CURVE_SIZE - 1;

// How exposed colour C's king is: its square, the shelter on its wing, a fianchetto without its
// bishop; halved while the enemy has no queen.
template <int C>
int DangerIndex(const Position& pos, const PawnInfo& info) {
    const int king = pos.kingSquare[C];
    const Bitboard bishops = pos.pieces[C][BISHOP];
    int index = TableEntry<C>(kingDangerBase, king);
    if (FileOf(king) <= 3) {
        index += info.shelter[2 + C];
        if ((info.flags & queenSideFianchetto[C]) &&
            (bishops & SquareBit(queenSideBishopSquare[C])) == 0)
            ++index;
    } else {
        index += info.shelter[C];
        if ((info.flags & kingSideFianchetto[C]) &&
            (bishops & SquareBit(kingSideBishopSquare[C])) == 0)
            ++index;
    }
    if (pos.pieces[C ^ 1][QUEEN] == 0) index >>= 1;
    return std::min(index, MAX_DANGER_INDEX);
}

// Pawns on one wing only draw the king there; pawns on both wings or none keep it central.
const int (&PlacementTable(std::uint32_t flags))[64] {
    switch (flags & (FLAG_KING_WING_PAWNS | FLAG_QUEEN_WING_PAWNS)) {
        case FLAG_KING_WING_PAWNS:
            return kingTableKingSide;
        case FLAG_QUEEN_WING_PAWNS:
            return kingTableQueenSide;
        default:
            return kingTableCentral;
    }
}

}  // namespace

int KingDanger(const Position& pos, int blackIndex, int whiteIndex, const PawnInfo& info,
               int& whiteDanger, int& blackDanger) {
    whiteDanger = DangerIndex<WHITE>(pos, info);
    blackDanger = DangerIndex<BLACK>(pos, info);
    return ((dangerScale[whiteIndex] * evalTables.dangerCurve[blackDanger]) >> 4) -
           ((dangerScale[blackIndex] * evalTables.dangerCurve[whiteDanger]) >> 4);
}

int KingAttack(const KingAttackUnits& attack, int whiteDanger, int blackDanger) {
    const int white = evalTables.attackCurve[std::min(attack.units[WHITE], MAX_ATTACK_UNITS)];
    const int black = evalTables.attackCurve[std::min(attack.units[BLACK], MAX_ATTACK_UNITS)];
    return ((white * dangerMultiplier[blackDanger]) >> 4) -
           ((black * dangerMultiplier[whiteDanger]) >> 4);
}

int KingPlacement(const Position& pos, int colour, const PawnInfo& info, int opponentIndex) {
    const int(&table)[64] = PlacementTable(info.flags);
    const int king = pos.kingSquare[colour];
    const int entry =
        colour == WHITE ? TableEntry<WHITE>(table, king) : TableEntry<BLACK>(table, king);
    const int value = (entry * kingPlacementScale[opponentIndex]) >> 4;
    return colour == WHITE ? value : -value;
}
