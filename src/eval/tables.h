// eval/tables.h: the evaluation's per-search preparation at the root.
#pragma once
#include "board/position.h"

// State: set by PrepareEvaluation at every root, 0 before the first search. While it is 0 the
// development terms count for a side that has not castled.
extern int developmentTermsOff;

// Rebuilds what the evaluation derives from the root position, empties the pawn hash and the
// evaluation cache (their entries belong to the previous root) and resets the positional margin.
void PrepareEvaluation(const Position& root);
