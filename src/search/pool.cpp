#include "search/pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/settings.h"
#include "eval/cache.h"
#include "search/hash.h"
#include "search/root.h"

namespace {

// A helper's caches are at most this large (2 MB each): every thread has its own, and the Hash
// setting, which sizes the main worker's, stays the memory of the shared table rather than
// being multiplied by the thread count. Past a few helpers they share a budget of their own, so
// that hundreds of threads neither take gigabytes nor spend a search's clock emptying them.
constexpr int HELPER_PAWN_BITS = 16;
constexpr int HELPER_EVAL_BITS = 18;
constexpr std::int64_t HELPERS_CACHE_BUDGET = std::int64_t{64} << 20;

struct Helper {
    SearchWorker* worker = nullptr;
    Position* root = nullptr;  // the copy of the root it searches, while it searches
    std::thread thread;
};

// State: the workers and the hand-over between the main worker and the helpers. The main
// thread provides and ends them, starts and stops every search; under the mutex it publishes
// searchId and the job, and the helpers count themselves in and out of running. The root copies are
// written before the start, under the mutex, and read by the helpers after it.
struct WorkerPool {
    SearchWorker* main = nullptr;
    int mainPawnBits = 0;  // the cache sizes the workers have
    int mainEvalBits = 0;
    int pawnBits = 0;
    int evalBits = 0;
    std::vector<Helper> helpers;
    std::mutex mutex;
    std::condition_variable wake;  // a new search, or the end
    std::condition_variable done;  // the last helper left its search
    unsigned searchId = 0;
    // Whether the search of searchId still takes helpers: a helper that wakes after its stop
    // (one beyond the processors, on a machine kept busy) does not begin it, and the main worker
    // waits only for those that did.
    bool searchOpen = false;
    int running = 0;
    bool quit = false;
    SearchJob job;
    Relaxed<int> stop = 0;  // the helpers' stop: raised by the main worker when it is done
    bool active = false;    // a search with helpers is running
};

// Never destroyed: a program that ends through exit (memory short, say) must not have the
// helpers' thread objects torn down under them.
WorkerPool& pool = *new WorkerPool;

// A helper beyond the processors the machine has cannot search beside the others, only take
// turns with them: the main worker among them would get its turn, and see its clock and its
// input, a few times a second at most, and every limit would be overrun. Such a helper runs at
// the lowest priority, on the time the others leave; it still stops at once when told.
void LowerPriorityBeyondTheProcessors(int index) {
#if defined(__linux__)
    if (static_cast<unsigned>(index) + 1 < std::max(1u, std::thread::hardware_concurrency()))
        return;
    sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
#else
    (void)index;
#endif
}

// seen is the search the helper was created after: it waits for the next one.
void HelperLoop(int index, unsigned seen) {
    Helper& helper = pool.helpers[static_cast<std::size_t>(index)];
    LowerPriorityBeyondTheProcessors(index + 1);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.wake.wait(lock, [&] { return pool.quit || pool.searchId != seen; });
            if (pool.quit) return;
            seen = pool.searchId;
            if (!pool.searchOpen) continue;
            ++pool.running;
        }
        SearchWorker& worker = *helper.worker;
        ResetSearchWorker(worker);  // its counts were zeroed by the start already
        StartEvaluation(worker.eval);
        worker.position = helper.root;
        worker.job = &pool.job;
        std::copy(pool.job.drawValue, pool.job.drawValue + 2, worker.drawValue);
        worker.noTablebases = pool.job.levelActive;
        IterateRoot(worker);
        {
            std::lock_guard<std::mutex> lock(pool.mutex);
            if (--pool.running == 0) pool.done.notify_one();
        }
    }
}

void FreeHelper(Helper& helper) {
    FreeSearchWorker(helper.worker);
    FreePosition(helper.root);
    helper = Helper{};
}

void EndHelpers() {
    RaiseHelpersStop();
    AwaitHelpers();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.quit = true;
        pool.wake.notify_all();
    }
    for (Helper& helper : pool.helpers)
        if (helper.thread.joinable()) helper.thread.join();
    for (Helper& helper : pool.helpers) FreeHelper(helper);
    pool.helpers.clear();
    pool.quit = false;
}

// The main worker with caches of the sizes the hash tables ask for.
void ProvideMainWorker() {
    if (pool.main != nullptr && pool.mainPawnBits == hashTables.pawnBits &&
        pool.mainEvalBits == hashTables.evalBits)
        return;
    FreeSearchWorker(pool.main);
    pool.main = AllocSearchWorker(nullptr);
    pool.mainPawnBits = hashTables.pawnBits;
    pool.mainEvalBits = hashTables.evalBits;
}

}  // namespace

void ProvideSearchWorkers(int count) {
    AwaitHelpers();
    ProvideMainWorker();
    const auto helperCount = static_cast<std::size_t>(std::clamp(count, 1, MAX_THREADS) - 1);
    int pawnBits = std::min(hashTables.pawnBits, HELPER_PAWN_BITS);
    int evalBits = std::min(hashTables.evalBits, HELPER_EVAL_BITS);
    const auto cacheBytes = [&] {
        return static_cast<std::int64_t>(helperCount) *
               ((std::int64_t{sizeof(PawnHashEntry)} << pawnBits) +
                (std::int64_t{sizeof(EvalCacheEntry)} << evalBits));
    };
    while (cacheBytes() > HELPERS_CACHE_BUDGET && pawnBits > 10) {
        --pawnBits;
        --evalBits;
    }
    if (pool.helpers.size() == helperCount && pawnBits == pool.pawnBits &&
        evalBits == pool.evalBits)
        return;
    EndHelpers();
    pool.pawnBits = pawnBits;
    pool.evalBits = evalBits;
    // Every record first: the threads index the vector, which must not move under them.
    pool.helpers.reserve(helperCount);
    for (std::size_t i = 0; i < helperCount; ++i) {
        Helper helper;
        helper.worker = AllocSearchWorker(nullptr, pawnBits, evalBits);
        if (helper.worker == nullptr) {
            Print(0, "Not enough memory for search thread %zu: searching with %zu threads\n", i + 2,
                  i + 1);
            break;
        }
        helper.worker->index = static_cast<int>(i) + 1;
        helper.worker->abort = &pool.stop;
        pool.helpers.push_back(std::move(helper));
    }
    for (std::size_t i = 0; i < pool.helpers.size(); ++i)
        pool.helpers[i].thread = std::thread(HelperLoop, static_cast<int>(i), pool.searchId);
}

SearchWorker& MainWorker() {
    return *pool.main;
}

int SearchWorkerCount() {
    return pool.main == nullptr ? 0 : 1 + static_cast<int>(pool.helpers.size());
}

bool StartHelpers(const Position& root, const SearchJob& job) {
    if (pool.helpers.empty()) return false;
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (Helper& helper : pool.helpers) {
        FreePosition(helper.root);
        helper.root = ClonePosition(root);
        // Zeroed here, not only by the helper: the main worker adds them up from the start.
        helper.worker->stats = {};
    }
    pool.job = job;
    pool.stop = 0;
    pool.searchOpen = true;
    pool.active = true;
    ++pool.searchId;
    pool.wake.notify_all();
    return true;
}

void RaiseHelpersStop() {
    if (!pool.active) return;
    pool.stop = 1;
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.searchOpen = false;
}

void AwaitHelpers() {
    if (!pool.active) return;
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.done.wait(lock, [] { return pool.running == 0; });
    pool.active = false;
}

std::int64_t HelperNodes() {
    std::int64_t total = 0;
    if (!pool.active) return 0;
    for (const Helper& helper : pool.helpers)
        total += helper.worker->stats.nodes + helper.worker->stats.qnodes;
    return total;
}

void AddHelperTotals(SearchTotals& totals) {
    bool stopped = true;
    if (pool.active) {
        std::lock_guard<std::mutex> lock(pool.mutex);
        stopped = pool.running == 0;
    }
    for (const Helper& helper : pool.helpers) {
        if (stopped) {
            AddSearchTotals(totals, *helper.worker);
        } else {
            totals.search.nodes += helper.worker->stats.nodes;
            totals.search.qnodes += helper.worker->stats.qnodes;
        }
    }
}

void ShutDownSearchWorkers() {
    EndHelpers();
    pool.pawnBits = pool.evalBits = 0;
    FreeSearchWorker(pool.main);
    pool.main = nullptr;
    pool.mainPawnBits = pool.mainEvalBits = 0;
}
