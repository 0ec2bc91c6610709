// board/see.h: static exchange evaluation of the captures on one square.
#pragma once
#include "board/move.h"
#include "board/position.h"

// Piece values of the exchange, in hundredths of a pawn, by piece type.
constexpr int seeValue[7] = {0, 100, 300, 300, 500, 900, 10000};

// The material the side making the move can expect to win on its to-square, in seeValue units,
// when both sides recapture with their least valuable attacker and may stop when continuing
// would lose. Pins are not considered. A quiet move gives 0 or a loss. Nothing is made or
// allocated.
int StaticExchange(const Position& pos, Move move);

// Takes the piece on sq out of attackers[colour] and occupancy, and adds the bishop, rook or
// queen that its leaving uncovers on the line from to through sq, of either colour.
void SeeRemoveAttacker(const Position& pos, int colour, Bitboard attackers[2], int sq, int to,
                       Bitboard& occupancy);
