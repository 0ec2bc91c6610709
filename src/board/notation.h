// board/notation.h: moves as text, in and out.
#pragma once
#include "board/move.h"
#include "board/position.h"

// The texts below live in static buffers that the next call overwrites.

// Coordinate text, the same for both protocols: e2e4, e1g1, e7e8q.
const char* MoveToText(Move move);
// Standard algebraic notation of a legal move, for the position before it; pos is left as it was.
const char* MoveToSan(Position& pos, Move move);

// The legal move the text names, or 0.
Move ParseCoordinateMove(Position& pos, const char* text);
Move ParseSanMove(Position& pos, const char* text);
