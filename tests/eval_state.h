// tests/eval_state.h: an evaluation state for the tests that evaluate outside a search, with
// small caches of its own, emptied as every search empties its worker's.
#pragma once
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "eval/tables.h"

inline EvalState& TestEval() {
    static EvalState state = [] {
        EvalState fresh;
        AllocateEvalCaches(fresh.caches, 13, 15);
        return fresh;
    }();
    return state;
}

// The evaluation tables for the tests that set terms of their own: only PrepareEvaluation
// writes them in the engine.
inline EvalTables& TestEvalTables() {
    return const_cast<EvalTables&>(evalTables);
}
