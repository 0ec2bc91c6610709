// board/castling.h: what castling needs of a position, worked out once when it is set up.
#pragma once
#include "board/position.h"

// Fills castleMove, castleEmpty, castleSafe, castleScreened and castleMask from the king squares
// and castleRook, for both variants alike: make-move and the legality test then read tables
// instead of asking which variant they play. Called by the set-up after ComputeDerivedFields;
// a right not held gets entries too, which nothing reads while its bit is clear.
void SetUpCastling(Position& pos);
