// search/root.h: the root search with the iteration loop around it, and the start-of-search reset.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "search/thread.h"

// Aspiration: the first window of an iteration is this far either side of the last score; a
// re-search after a fail high or low widens it to this width.
constexpr int ROOT_WINDOW = 250;
constexpr int ROOT_RESEARCH_WINDOW = 1500;

// The start-of-search reset of the main thread: its counters, draw values, rootSide,
// showOutput, poll mark. Before the helpers start: they read the draw values.
void ResetSearchStats(SearchThread& thread);
// The main thread's iterative deepening over the legal root moves; writes the thread's bestMove
// (0 only when the position has no legal move). False, with nothing searched, when there was
// nothing to search.
bool IterateRoot(SearchThread& thread);
// A single-threaded search: ResetSearchStats, IterateRoot and the statistics.
void RootSearch(SearchThread& thread);
// A helper's iterative deepening of its copy of the root, without output, up to the iteration
// before depthLimit or until its stop is raised; helper counts from 1.
void HelperRootSearch(SearchThread& thread, int helper, int depthLimit);
// The counts of one thread, and the sum with another's.
SearchTotals SearchTotalsOf(const SearchThread& thread);
void AddSearchTotals(SearchTotals& totals, const SearchThread& thread);
// Orders entries 1 to count - 1 by node count, highest first (the first of equal counts first);
// entry 0 stays.
void SortRootMoves(int count, Move* moves, std::int64_t* nodeCounts);
