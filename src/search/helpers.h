// search/helpers.h: the helper threads that search beside the main thread, sharing its
// transposition table.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "search/thread.h"

// Starts the helpers of a search on copies of root, up to the iteration before depthLimit:
// settings.threads - 1 of them. The main thread calls it after its own reset and before it
// searches root itself; the helpers are created, or their caches sized again, here when the
// setting or the hash size changed since the last search (a change during a search counts from
// the next one). A
// helper that cannot get memory is left out, and the search goes on with fewer. False when no
// helper started.
bool StartHelpers(const Position& root, int depthLimit);
// Stops the helpers and waits until all have left their search; nothing when none runs.
void StopHelpers();
// nodes + qnodes of the running search's helpers, read while they search; 0 when none runs.
std::int64_t HelperNodes();
// Adds the counts of the helpers of the search that StartHelpers last started; after
// StopHelpers.
void AddHelperTotals(SearchTotals& totals);
// Ends the helper threads and frees their records: at exit, and before the number changes.
void ShutDownHelpers();
