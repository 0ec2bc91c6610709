// tests/search_records.h: every record of the search's state back to its start-up defaults.
#pragma once
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "search/searchstate.h"

inline void ResetSearchRecords() {
    searchLimits = {};
    searchControl = {};
    searchStats = {};
    searchResult = {};
    ponderState = {};
    evalStats = {};
    tbStats = {};
}
