// tests/search_records.h: every record of the search's state back to its start-up defaults.
#pragma once
#include "eval_state.h"
#include "search/searchstate.h"

inline void ResetSearchRecords() {
    searchLimits = {};
    searchControl = {};
    searchResult = {};
    TestEval().stats = {};
}
