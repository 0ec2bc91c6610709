// eval/king.h: king safety (the danger of an exposed king and the attack of the pieces around
// it) and king placement.
#pragma once
#include "board/position.h"
#include "eval/pawninfo.h"
#include "eval/pieces.h"

constexpr int KING_CURVE_SIZE = 64;  // danger indices and attack units both run 0 to 63

// The curves before the per-search scaling: the attack curve by attack units, scaled by the play
// style; the danger curve by danger index, scaled by a fixed 100 %.
inline constexpr int attackCurveBase[KING_CURVE_SIZE] = {
    0,    20,   40,   50,   60,   70,   100,  150,  250,  400,  550,  700,  850,  900,  1050, 1200,
    1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200,
    1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200,
    1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200,
};
inline constexpr int dangerCurveBase[KING_CURVE_SIZE] = {
    0,    40,   150,  240,  360,  420,  540,  720,  810,  840,  870,  900,  930,  960,  990,  1020,
    1050, 1080, 1110, 1140, 1170, 1200, 1240, 1270, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280,
    1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280,
    1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280, 1280,
};

// Every function answers from White's point of view. whiteIndex and blackIndex are the colours'
// material indices; a king's terms are weighted by the index of the side that attacks it.

// The danger of both kings from where they stand, their pawn shelters and the enemy queens;
// yields each king's danger index (0 to 63) for the attack score.
int KingDanger(const Position& pos, int blackIndex, int whiteIndex, const PawnInfo& info,
               int& whiteDanger, int& blackDanger);
// The units gathered by the piece walk, each side's through the attack curve, multiplied by a
// factor that grows with the danger index of the king under attack.
int KingAttack(const KingAttackUnits& attack, int whiteDanger, int blackDanger);
// How well colour's king stands for the wings holding pawns; it counts only as the opponent's
// pieces (opponentIndex) come off.
int KingPlacement(const Position& pos, int colour, const PawnInfo& info, int opponentIndex);
