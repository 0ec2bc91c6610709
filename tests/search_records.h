// tests/search_records.h: every record of the search's state back to its start-up defaults.
#pragma once
#include "eval_state.h"
#include "search/searchstate.h"
#include "search/strength.h"

inline void ResetSearchRecords() {
    searchLimits = {};
    searchControl = {};
    searchResult = {};
    BeginLevelSearch(SearchJob{});  // no playing level
    TestEval().stats = {};
}
