// board/movegen.h: pseudo-legal and legal move generation for the side to move.
#pragma once
#include "board/move.h"
#include "board/position.h"

constexpr int MAX_MOVES = 256;  // callers of the complete generators supply at least this many

int GenerateCapturesTo(const Position& pos, int target, Move* list);
int GenerateEnPassant(const Position& pos, Move* list);
int GenerateQuietFrom(const Position& pos, int from, Move* list);
int GeneratePseudoLegalMoves(const Position& pos, Move* list);
// Legal moves in generation order; returns how many. With list == nullptr it returns 1 as soon
// as a legal move exists and 0 when there is none.
int GenerateLegalMoves(Position& pos, Move* list);
