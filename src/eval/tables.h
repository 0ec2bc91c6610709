// eval/tables.h: the evaluation's per-search preparation at the root.
#pragma once
#include "board/position.h"

// What the evaluation derives from the root position and the play style: rebuilt by
// PrepareEvaluation at every root, all 0 before the first search.
struct EvalTables {
    // While 0 the development terms count for a side that has not castled.
    int developmentTermsOff = 0;
    // pawnSquareValue[c][s]: what a pawn of colour c on s is worth to its owner (Black's values
    // are stored under the real square and subtracted).
    int pawnSquareValue[2][64] = {};
    // attackWeight[c][s][t]: the king-attack units a piece of colour c and type t (KNIGHT to
    // QUEEN) on s adds against the enemy king of the root position.
    int attackWeight[2][64][QUEEN + 1] = {};
    // The king-safety curves of this search: attackCurve by attack units, scaled by the play
    // style (Solid 40 %, Normal 70 %, Active 100 %), and dangerCurve by danger index.
    int attackCurve[64] = {};
    int dangerCurve[64] = {};
};

// State: written by PrepareEvaluation only.
extern const EvalTables& evalTables;

// The entry for a piece of colour C on sq of a square table printed from White's side, rank 8
// first: White reads the mirrored square, Black the square itself.
template <int C>
constexpr int TableEntry(const int (&table)[64], int sq) {
    return table[C == WHITE ? sq ^ 56 : sq];
}
// An amount of colour C's term in White's point of view.
template <int C>
constexpr int ForWhite(int amount) {
    return C == WHITE ? amount : -amount;
}

// Rebuilds what the evaluation derives from the root position and the play style. Called before
// the search threads start; they only read the tables. Each thread then empties its caches with
// StartEvaluation.
void PrepareEvaluation(const Position& root, int style);
