#include "search/helpers.h"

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
// setting, which sizes the main thread's, stays the memory of the shared table rather than
// being multiplied by the thread count.
constexpr int HELPER_PAWN_BITS = 16;
constexpr int HELPER_EVAL_BITS = 18;

struct Helper {
    SearchThread* record = nullptr;
    Position* root = nullptr;  // the copy of the root it searches, while it searches
    std::thread thread;
};

// State: the helpers and their hand-over with the main thread. The main thread creates and ends
// them, starts and stops every search; under the mutex it publishes searchId and the helpers
// count running down. The root copies and depthLimit are written before the start, under the
// mutex, and read by the helpers after it.
struct HelperPool {
    std::vector<Helper> helpers;
    int pawnBits = 0;  // the cache sizes the helpers have
    int evalBits = 0;
    std::mutex mutex;
    std::condition_variable wake;  // a new search, or the end
    std::condition_variable done;  // the last helper left its search
    unsigned searchId = 0;
    int running = 0;
    bool quit = false;
    int depthLimit = 0;
    Relaxed<int> stop = 0;  // the helpers' stop: raised when the main thread is done
    bool active = false;    // a search with helpers is running
};

HelperPool pool;

void HelperLoop(int index) {
    Helper& helper = pool.helpers[static_cast<std::size_t>(index)];
    unsigned seen = 0;
    for (;;) {
        int depthLimit = 0;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.wake.wait(lock, [&] { return pool.quit || pool.searchId != seen; });
            if (pool.quit) return;
            seen = pool.searchId;
            depthLimit = pool.depthLimit;
        }
        SearchThread& record = *helper.record;
        ResetSearchThread(record);  // its counts were zeroed by the start already
        StartEvaluation(record.eval);
        record.position = helper.root;
        HelperRootSearch(record, index + 1, depthLimit);
        {
            std::lock_guard<std::mutex> lock(pool.mutex);
            if (--pool.running == 0) pool.done.notify_one();
        }
    }
}

void FreeHelper(Helper& helper) {
    if (helper.record != nullptr) {
        FreeEvalCaches(helper.record->eval.caches);
        FreeSearchThread(helper.record);
    }
    FreePosition(helper.root);
    helper = Helper{};
}

// The helpers the setting asks for, with caches of the size the hash tables ask for. Between
// searches only.
void ProvideHelpers() {
    const int pawnBits = std::min(hashTables.pawnBits, HELPER_PAWN_BITS);
    const int evalBits = std::min(hashTables.evalBits, HELPER_EVAL_BITS);
    const auto count = static_cast<std::size_t>(std::clamp(settings.threads, 1, MAX_THREADS) - 1);
    if (pool.helpers.size() == count && pawnBits == pool.pawnBits && evalBits == pool.evalBits)
        return;
    ShutDownHelpers();
    pool.quit = false;
    pool.pawnBits = pawnBits;
    pool.evalBits = evalBits;
    // Every record first: the threads index the vector, which must not move under them.
    pool.helpers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Helper helper;
        helper.record = AllocSearchThread(nullptr);
        helper.record->eval.caches = {};
        if (!AllocateEvalCaches(helper.record->eval.caches, pawnBits, evalBits)) {
            FreeHelper(helper);
            Print(0, "Not enough memory for search thread %zu: searching with %zu threads\n", i + 2,
                  i + 1);
            break;
        }
        helper.record->helper = true;
        helper.record->abort = &pool.stop;
        pool.helpers.push_back(std::move(helper));
    }
    for (std::size_t i = 0; i < pool.helpers.size(); ++i)
        pool.helpers[i].thread = std::thread(HelperLoop, static_cast<int>(i));
}

}  // namespace

bool StartHelpers(const Position& root, int depthLimit) {
    ProvideHelpers();
    if (pool.helpers.empty()) return false;
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (Helper& helper : pool.helpers) {
        FreePosition(helper.root);
        helper.root = ClonePosition(root);
        // Zeroed here, not only by the helper: the main thread adds them up from the start.
        helper.record->stats = {};
    }
    pool.depthLimit = depthLimit;
    pool.stop = 0;
    pool.running = static_cast<int>(pool.helpers.size());
    pool.active = true;
    ++pool.searchId;
    pool.wake.notify_all();
    return true;
}

void StopHelpers() {
    if (!pool.active) return;
    pool.stop = 1;
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.done.wait(lock, [] { return pool.running == 0; });
    pool.active = false;
}

std::int64_t HelperNodes() {
    std::int64_t total = 0;
    if (!pool.active) return 0;
    for (const Helper& helper : pool.helpers)
        total += helper.record->stats.nodes + helper.record->stats.qnodes;
    return total;
}

void AddHelperTotals(SearchTotals& totals) {
    for (const Helper& helper : pool.helpers) AddSearchTotals(totals, *helper.record);
}

void ShutDownHelpers() {
    StopHelpers();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.quit = true;
        pool.wake.notify_all();
    }
    for (Helper& helper : pool.helpers)
        if (helper.thread.joinable()) helper.thread.join();
    for (Helper& helper : pool.helpers) FreeHelper(helper);
    pool.helpers.clear();
    pool.pawnBits = pool.evalBits = 0;
}
