// board/castling.h: what castling needs of a position, worked out once when it is set up.
#pragma once
#include "board/position.h"

// Fills castleMove, castleMask and the record's castling set-up (pos.castleSetUp, which must exist)
// from the king squares and castleRook. Called by the set-up after ComputeDerivedFields; a right
// not held gets entries too, which nothing reads while its bit is clear.
void SetUpCastling(Position& pos);
