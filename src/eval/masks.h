// eval/masks.h: the square-set masks of the evaluation, built once at start-up.
#pragma once
#include "board/bitboard.h"

// State: filled once by InitEvalMasks(), read-only afterwards.
extern Bitboard lightSquares;  // b1, d1, ...: the squares of h1's colour
extern Bitboard darkSquares;   // a1, c1, ...: the squares of a1's colour

void InitEvalMasks();
