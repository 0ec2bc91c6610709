// tests/eval_state.h: an evaluation state for the tests that evaluate outside a search, on the
// main thread's caches that AllocateHashTables provides.
#pragma once
#include "eval/evaluate.h"
#include "search/hash.h"

inline EvalState& TestEval() {
    static EvalState state;
    state.caches = hashTables.evalCaches;  // the tables may have been allocated again since
    return state;
}
