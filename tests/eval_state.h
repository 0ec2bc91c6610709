// tests/eval_state.h: an evaluation state for the tests that evaluate outside a search, with
// small caches of its own, emptied as every search empties its worker's.
#pragma once
#include "eval/cache.h"
#include "eval/evaluate.h"

inline EvalState& TestEval() {
    static EvalState state = [] {
        EvalState fresh;
        AllocateEvalCaches(fresh.caches, 13, 15);
        return fresh;
    }();
    return state;
}
