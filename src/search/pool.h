// search/pool.h: the search workers, one per search thread. Worker 0 is the main thread's; the
// others are helpers that search beside it on threads of their own, sharing its transposition
// table.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "search/searchstate.h"
#include "search/worker.h"

// Provides count workers (1 to MAX_THREADS), each with caches of the size the hash tables ask
// for: the helpers' threads are started here and parked until a search needs them. Nothing
// when the pool already has them. Between searches only; the shell calls it when the settings
// change, so that the work is done before the clock of a search runs. A helper that cannot get
// memory is left out, and the searches go on with fewer.
void ProvideSearchWorkers(int count);
// Worker 0, the main thread's; ProvideSearchWorkers first.
SearchWorker& MainWorker();
// The number of workers the pool has (0 before the first ProvideSearchWorkers).
int SearchWorkerCount();
// Starts the helpers of a search on copies of root, with a copy of job; the main worker calls
// it after its own reset and before it searches root itself. False when there is no helper.
bool StartHelpers(const Position& root, const SearchJob& job);
// Tells the helpers to stop, without waiting for them: on a machine kept busy by other
// programs a helper beyond the processors may get its turn only seconds later, and the move
// must not wait for it. Only the main worker calls it: it alone raises the helpers' stop.
void RaiseHelpersStop();
// Waits until every helper has left its search; nothing when none runs. Whatever the helpers
// read (the tables, the evaluation, the workers) is changed only after it: the next search
// and the set-up between commands call it first.
void AwaitHelpers();
// nodes + qnodes of the running search's helpers, read while they search; 0 when none runs.
std::int64_t HelperNodes();
// Adds the counts of the helpers of the search that StartHelpers last started: all of them
// once they are out of their search, else the node counts they have so far.
void AddHelperTotals(SearchTotals& totals);
// Ends the helper threads and frees every worker. The pool's owner calls it at the end, and it
// may provide workers again afterwards.
void ShutDownSearchWorkers();
