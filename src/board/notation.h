// board/notation.h: moves as text, in and out.
#pragma once
#include "board/move.h"
#include "board/position.h"

// The texts below live in static buffers that the next call overwrites.

// Coordinate text of a move of pos, the same for both protocols: e2e4, e1g1, e7e8q. Castling in
// a position of Fischer random chess (pos.chess960) is the king taking its rook under UCI (e1h1,
// b1a1), O-O or O-O-O under xboard.
const char* MoveToText(const Position& pos, Move move);
// Standard algebraic notation of a legal move, for the position before it; pos is left as it was.
const char* MoveToSan(Position& pos, Move move);

// The legal move the text names, or 0. Castling reads as O-O and O-O-O, as the king's move to
// the g- or c-file and, in a position of Fischer random chess, as the king taking its own rook.
Move ParseCoordinateMove(Position& pos, const char* text);
Move ParseSanMove(Position& pos, const char* text);
