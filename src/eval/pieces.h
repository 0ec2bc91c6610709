// eval/pieces.h: the terms of knights, bishops, rooks and queens, trapped pieces and development.
#pragma once
#include "board/position.h"
#include "eval/pawninfo.h"

// King-attack units gathered while the pieces are walked: units[c] are colour c's units against
// the enemy king. Zeroed at every full evaluation; the king-attack score reads them afterwards.
struct KingAttackUnits {
    int units[2];
};

// Every function answers from White's point of view: a Black term counts negative. The piece
// walks take one colour and add that colour's units for the pieces they visit.

// Bishops shut in on a7/h7 (a2/h2 for Black) by a defended enemy pawn.
int TrappedBishops(const Position& pos);
// The opening penalties of a side that has not castled: blocked centre pawns, castling rights,
// an early queen. Black's term counts positive.
int WhiteDevelopment(const Position& pos);
int BlackDevelopment(const Position& pos);
// A rook of colour on its own wing's corner squares behind its king.
int RookShutIn(const Position& pos, int colour);
int EvaluateKnights(const Position& pos, int colour, const PawnInfo& info, KingAttackUnits& attack);
// The bishop pair, or a lone-bishop army against knights with pawns on both wings.
int BishopPair(const Position& pos, int colour);
int EvaluateBishops(const Position& pos, int colour, KingAttackUnits& attack);
int EvaluateRooks(const Position& pos, int colour, KingAttackUnits& attack);
int EvaluateQueens(const Position& pos, int colour, KingAttackUnits& attack);
