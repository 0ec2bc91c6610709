// The node search at a fixed depth from a cleared hash table, and the mate-threat detector alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

#include "base/settings.h"
#include "bench_startup.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "eval/masks.h"
#include "eval/matethreat.h"
#include "eval/recognizers.h"
#include "eval/tables.h"
#include "search/hash.h"
#include "search/node.h"
#include "search/searchstate.h"
#include "search/worker.h"

namespace {

// Each timed search gets fresh hash tables, a fresh worker and reset global search control, all
// prepared while the clock is stopped, so iterations do the same work. The nodes they visit are
// summed and reported as a rate. The mate-threat benchmark needs none of that and calls the
// detector on an unchanged position.
constexpr const char* benchFens[] = {
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

const bool tablesReady = [] {
    BuildStartUpTables();
    // The size has to be set before the allocation that uses it.
    SizeHashTables(8);
    AllocateHashTables();
    return true;
}();

void BM_NodeSearch(benchmark::State& state) {
    benchmark::DoNotOptimize(tablesReady);
    Position* pos = NewPositionFromFen(benchFens[state.range(0)], false);
    std::int64_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, a later iteration would find the results of the one before in the table
        // and search far fewer nodes.
        AllocateHashTables();
        PrepareEvaluation(*pos, settings.playStyle);
        SearchWorker* thread = AllocSearchWorker(pos);
        StartEvaluation(thread->eval);
        thread->iteration = 6;
        searchControl.searchMode = ModeAnalyse;
        // searchControl is global, so a stop left by an earlier search must be cleared, and the
        // poll is put out of reach so that it does not interrupt the measurement.
        searchControl.abortSearch = 0;
        searchControl.nextPollAt = std::numeric_limits<std::int64_t>::max();
        state.ResumeTiming();
        benchmark::DoNotOptimize(NodeSearch(*thread, -MATE_SCORE, MATE_SCORE, 80, NodePV));
        // The counts belong to the worker, so they are taken before it is freed.
        total += thread->stats.nodes + thread->stats.qnodes;
        FreeSearchWorker(thread);
    }
    // The sum covers all iterations and is divided by the timed seconds only: 3,000,000 nodes in 2
    // seconds show as 1,500,000.
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    FreePosition(pos);
}
BENCHMARK(BM_NodeSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_MateThreat(benchmark::State& state) {
    benchmark::DoNotOptimize(tablesReady);
    Position* pos = NewPositionFromFen(benchFens[state.range(0)], false);
    for (auto _ : state) {
        // One iteration asks for both sides, so the reported time is that of two calls.
        benchmark::DoNotOptimize(MateThreat(*pos, WHITE));
        benchmark::DoNotOptimize(MateThreat(*pos, BLACK));
    }
    FreePosition(pos);
}
BENCHMARK(BM_MateThreat)->DenseRange(0, 2);

}  // namespace
