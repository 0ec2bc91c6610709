// The pawn layer that the pawn hash saves, and the passed-pawn layer run at every evaluation.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/settings.h"
#include "bench_startup.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "eval/masks.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "search/hash.h"

namespace {

// The positions are built once, along with the hash and evaluation tables, and then only read.
// PawnStructure fills a PawnInfo that PassedPawns takes as input, so the two layers can be timed
// apart.
constexpr const char* benchFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/2P5/P7/6P1/5PK1/8 w - - 0 1",
};

std::vector<Position*>& Positions() {
    static std::vector<Position*> positions = [] {
        BuildStartUpTables();
        SizeHashTables(8);
        AllocateHashTables();
        std::vector<Position*> list;
        for (const char* fen : benchFens) list.push_back(NewPositionFromFen(fen, false));
        // One preparation, made from the first position and the current play style, serves all the
        // positions, and it comes before any pawn code runs.
        PrepareEvaluation(*list[0], settings.playStyle);
        return list;
    }();
    return positions;
}

void BM_PawnStructure(benchmark::State& state) {
    const Position& pos = *Positions()[state.range(0)];
    PawnInfo info;
    for (auto _ : state) benchmark::DoNotOptimize(PawnStructure(pos, info));
}

void BM_PassedPawns(benchmark::State& state) {
    const Position& pos = *Positions()[state.range(0)];
    PawnInfo info;
    // The info must be filled before PassedPawns reads it; doing so outside the loop keeps its
    // cost out of the timing.
    PawnStructure(pos, info);
    for (auto _ : state) benchmark::DoNotOptimize(PassedPawns(pos, info, 5, 5));
}

// The upper bound is written out, so a fifth FEN would need 4 here and below.
BENCHMARK(BM_PawnStructure)->DenseRange(0, 3);
BENCHMARK(BM_PassedPawns)->DenseRange(0, 3);

}  // namespace
