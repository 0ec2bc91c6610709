// Evaluate on a few typical positions, once with every call a cache miss and once a hit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/settings.h"
#include "bench_startup.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "eval/evaluate.h"
#include "eval/masks.h"
#include "eval/tables.h"
#include "search/hash.h"
#include "search/searchstate.h"

namespace {

constexpr const char* benchFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 b - - 0 8",
    "4k3/2p2b2/1p6/8/8/1P6/P1P2B2/4K3 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
};

// The start-up work of main, done once for the whole benchmark binary.
std::vector<Position*>& Positions() {
    static std::vector<Position*> positions = [] {
        BuildStartUpTables();
        SizeHashTables(8);
        AllocateHashTables();
        std::vector<Position*> list;
        for (const char* fen : benchFens) list.push_back(NewPositionFromFen(fen, false));
        return list;
    }();
    return positions;
}

// A fresh key for every call makes every probe miss without the cost of emptying the cache.
void BM_EvaluateMiss(benchmark::State& state) {
    Position pos = *Positions()[state.range(0)];
    EvalState eval;
    AllocateEvalCaches(eval.caches, hashTables.pawnBits, hashTables.evalBits);
    const std::uint64_t baseKey = pos.hashKey;
    std::uint64_t n = 0;
    for (auto _ : state) {
        pos.hashKey = baseKey ^ (++n * 0x9E3779B97F4A7C15ULL);
        benchmark::DoNotOptimize(Evaluate(pos, eval));
    }
}

void BM_EvaluateHit(benchmark::State& state) {
    Position& pos = *Positions()[state.range(0)];
    PrepareEvaluation(pos, settings.playStyle);
    EvalState eval;
    AllocateEvalCaches(eval.caches, hashTables.pawnBits, hashTables.evalBits);
    StartEvaluation(eval);
    Evaluate(pos, eval);
    for (auto _ : state) benchmark::DoNotOptimize(Evaluate(pos, eval));
}

void BM_FastEstimate(benchmark::State& state) {
    Position& pos = *Positions()[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(FastEstimate(pos));
}

BENCHMARK(BM_EvaluateMiss)->DenseRange(0, 4);
BENCHMARK(BM_EvaluateHit)->DenseRange(0, 4);
BENCHMARK(BM_FastEstimate)->DenseRange(0, 4);

}  // namespace
