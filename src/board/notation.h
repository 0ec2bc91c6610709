// board/notation.h: moves as text, in and out.
#pragma once
#include "board/move.h"
#include "board/position.h"

// The texts below live in static buffers that the next call overwrites.

// Coordinate text for the active protocol: UciMoveText in UCI mode, else XboardMoveText.
const char* MoveToText(const Position& pos, Move move);
const char* XboardMoveText(Move move);  // e7e8q
const char* UciMoveText(Move move);     // e7e8q, the same text
// Standard algebraic notation of a legal move, for the position before it; pos is left as it was.
const char* MoveToSan(Position& pos, Move move);

// The legal move the text names, or 0.
Move ParseCoordinateMove(Position& pos, const char* text);
Move ParseSanMove(Position& pos, const char* text);
