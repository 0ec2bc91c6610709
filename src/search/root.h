// search/root.h: the root search with the iteration loop around it, and the start-of-search reset.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "search/thread.h"

// Aspiration: the first window of an iteration is this far either side of the last score; a
// re-search after a fail high or low widens it to this width.
constexpr int ROOT_WINDOW = 250;
constexpr int ROOT_RESEARCH_WINDOW = 1500;

// The start-of-search reset: counters, draw values, rootSide, showOutput, poll mark.
void ResetSearchStats(SearchThread& thread);
// Iterative deepening over the legal root moves; writes the thread's bestMove (0 only when the
// position has no legal move).
void RootSearch(SearchThread& thread);
// Orders entries 1 to count - 1 by node count, highest first (the first of equal counts first);
// entry 0 stays.
void SortRootMoves(int count, Move* moves, std::int64_t* nodeCounts);
