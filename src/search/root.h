// search/root.h: the root search with the iteration loop around it, and the start-of-search reset.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "search/worker.h"

// Aspiration: the first window of an iteration is this far either side of the last score; a
// re-search after a fail high or low widens it to this width.
constexpr int ROOT_WINDOW = 250;
constexpr int ROOT_RESEARCH_WINDOW = 1500;

// The start-of-search reset of the main worker: its counters, rootSide, showOutput, poll mark.
// Its draw values and job are set by the caller first.
void ResetSearchStats(SearchWorker& worker);
// The iterative deepening of a worker over its root moves (worker.job's, or all legal moves
// without a job); writes the worker's bestMove (0 only when the position has no legal move).
// The main worker runs it with its main part attached (see MainSearch), which prints, keeps the
// clock and decides when to stop; a helper skips iterations by its pattern and runs until its
// stop is raised or the depth limit is reached. False, with nothing searched, when there was
// nothing to search.
bool IterateRoot(SearchWorker& worker);
// IterateRoot of the main worker, with its main part attached for the search.
bool MainRootSearch(SearchWorker& worker);
// A single-threaded search of the main worker's kind: ResetSearchStats, IterateRoot with a main
// part, and the statistics.
void RootSearch(SearchWorker& worker);
// The counts of one worker, and the sum with another's.
SearchTotals SearchTotalsOf(const SearchWorker& worker);
void AddSearchTotals(SearchTotals& totals, const SearchWorker& worker);
// Orders entries 1 to count - 1 by node count, highest first (the first of equal counts first);
// entry 0 stays.
void SortRootMoves(int count, Move* moves, std::int64_t* nodeCounts);
