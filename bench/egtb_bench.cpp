// Tablebase probes on the 3-man tables Debian installs (package gaviotatb): one probe with its
// block in the cache and one that decompresses it first, and the node search in 3-man endings
// with and without the tables.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "bench_startup.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/movegen.h"
#include "egtb/component.h"
#include "egtb/tablebase.h"
#include "eval/tables.h"
#include "search/hash.h"
#include "search/node.h"
#include "search/searchstate.h"
#include "search/worker.h"

namespace {

constexpr const char* TABLES_PATH = "/usr/share/gaviotatb/gtb4";
constexpr std::size_t CACHE_BYTES = 1 << 20;

constexpr const char* benchFens[] = {
    "8/8/8/8/8/2k5/1R6/K7 w - - 0 1",  // KRK, the longest mate
    "8/8/8/5k2/8/8/1Q6/K7 w - - 0 1",  // KQK, the longest mate
    "8/8/8/1k6/8/8/K5P1/8 w - - 0 1",  // KPK, the longest mate
};

const bool tablesReady = [] {
    BuildStartUpTables();
    SizeHashTables(8);
    AllocateHashTables();
    return true;
}();

// Registers the tables, or none; false when they are wanted and missing.
bool UseTables(benchmark::State& state, bool wanted) {
    benchmark::DoNotOptimize(tablesReady);
    TbInit(wanted ? TABLES_PATH : "", 1);
    if (wanted && TbMaxPieces() == 0) {
        state.SkipWithError("no tables: install gaviotatb and build with libgaviotatb-dev");
        return false;
    }
    return true;
}

void BM_TbProbeCached(benchmark::State& state) {
    if (!UseTables(state, true)) return;
    Position* pos = NewPositionFromFen(benchFens[state.range(0)], false);
    int score = 0;
    TbStats stats;
    TbProbe(*pos, score, 0, 0, stats);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TbProbe(*pos, score, 0, 0, stats));
        benchmark::DoNotOptimize(score);
    }
    FreePosition(pos);
    TbInit("", 1);
}
BENCHMARK(BM_TbProbeCached)->DenseRange(0, 2);

// A fresh cache before every probe: the probe reads and decompresses the block it needs.
void BM_TbProbeUncached(benchmark::State& state) {
    if (!UseTables(state, true)) return;
    Position* pos = NewPositionFromFen(benchFens[state.range(0)], false);
    int score = 0;
    TbStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        TbSetCacheBuffer(std::malloc(CACHE_BYTES), CACHE_BYTES);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TbProbe(*pos, score, 0, 0, stats));
        benchmark::DoNotOptimize(score);
    }
    FreePosition(pos);
    TbInit("", 1);
}
BENCHMARK(BM_TbProbeUncached)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The node search below every root move of a 3-man ending, at a fixed depth from a cleared hash
// table, as an iteration of the root search runs it; range(1) 1 probes the tables, 0 leaves the
// search to itself.
void BM_NodeSearch3Men(benchmark::State& state) {
    if (!UseTables(state, state.range(1) != 0)) return;
    Position* pos = NewPositionFromFen(benchFens[state.range(0)], false);
    Move moves[MAX_MOVES];
    const int count = GenerateLegalMoves(*pos, moves);
    std::int64_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AllocateHashTables();
        PrepareEvaluation(*pos, 1);  // the normal style
        SearchWorker* thread = AllocSearchWorker(pos);
        StartEvaluation(thread->eval);
        thread->iteration = 8;
        searchControl.searchMode = ModeAnalyse;
        searchControl = {};
        searchControl.nextPollAt = std::numeric_limits<std::int64_t>::max();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            MakeMove(*thread->position, moves[i]);
            benchmark::DoNotOptimize(
                NodeSearch(*thread, -MATE_SCORE, MATE_SCORE, 6 * ONE_PLY, NodePV));
            UnmakeMove(*thread->position, moves[i]);
        }
        total += thread->stats.nodes + thread->stats.qnodes;
        FreeSearchWorker(thread);
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    state.counters["nodes"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
    FreePosition(pos);
    TbInit("", 1);
}
BENCHMARK(BM_NodeSearch3Men)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
