// The staged pickers over perft-like walks, beside the complete legal generator on the same walks.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_startup.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/rules.h"
#include "search/ordering.h"
#include "search/worker.h"

namespace {

// Two recursive walks go through the same positions to the same depths and count the leaves, so
// their rates can be set side by side. The picker walk draws moves one at a time from the worker's
// current frame and tests legality by playing them, while the other has a full legal list before
// it plays anything. Both take back every move, which lets one position serve all iterations.
const bool tablesReady = [] {
    BuildStartUpTables();
    return true;
}();

const char* const benchFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};
// Matched to benchFens by index, so the two arrays must grow together. The starting position at 4
// plies has 197,281 leaves.
constexpr int benchDepths[] = {4, 3, 5};

// Every move the picker hands out is tried; the legal ones are played and searched further,
// and the first legal quiet move of each node becomes its killer, as a cut-off would make it.
std::int64_t PickerWalk(SearchWorker& thread, int depth) {
    Position& pos = *thread.position;
    // The new frame must be in place before its hash move is cleared, and the PopPly at the end
    // gives the caller its own frame back.
    PushPly(thread);
    thread.frame->hashMove = 0;
    // Kept from before the move, because after MakeMove the other side is to move and the test
    // below is about the king of the side that moved.
    const int side = static_cast<int>(pos.side);
    const bool evasion = InCheck(pos, side);
    std::int64_t leaves = 0;
    bool killerSet = false;
    while (const Move m = evasion ? PickEvasion(thread) : PickMove(thread)) {
        // Castling is checked before it is played: the test afterwards sees only the king's final
        // square, not an attacked f1 on the way from e1 to g1.
        if ((m & MOVE_CASTLE_ANY) && !CastlingAllowed(pos, m)) continue;
        MakeMove(pos, m);
        // A move that leaves its own king in check is neither counted nor followed, but it still
        // has to be unmade.
        if (!InCheck(pos, side)) {
            leaves += depth > 1 ? PickerWalk(thread, depth - 1) : 1;
            if (!killerSet && !(m & MOVE_TACTICAL)) {
                // The child's walk has popped its frame by now, so the killer is recorded at this
                // node's ply.
                UpdateKillers(thread, m);
                killerSet = true;
            }
        }
        UnmakeMove(pos, m);
    }
    PopPly(thread);
    return leaves;
}

std::int64_t LegalWalk(Position& pos, int depth) {
    Move list[MAX_MOVES];
    const int count = GenerateLegalMoves(pos, list);
    // The list holds legal moves only, so its length is the leaf count and the last ply is never
    // played, unlike in PickerWalk. The depth must start at 1 or more, as nothing else ends the
    // recursion.
    if (depth == 1) return count;
    std::int64_t leaves = 0;
    for (int i = 0; i < count; ++i) {
        MakeMove(pos, list[i]);
        leaves += LegalWalk(pos, depth - 1);
        UnmakeMove(pos, list[i]);
    }
    return leaves;
}

void BM_PickerWalk(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    Position* pos = NewPositionFromFen(benchFens[c], false);
    SearchWorker* thread = AllocSearchWorker(pos);
    std::int64_t leaves = 0;
    for (auto _ : state) {
        leaves = PickerWalk(*thread, benchDepths[c]);
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["leaves"] = static_cast<double>(leaves);
    // leaves holds one iteration's count, so it is multiplied by the iterations first: 197,281
    // leaves, 10 times in one second, give 1,972,810.
    state.counters["leaves/s"] = benchmark::Counter(
        static_cast<double>(leaves) * state.iterations(), benchmark::Counter::kIsRate);
    FreeSearchWorker(thread);
    FreePosition(pos);
}

void BM_LegalGeneratorWalk(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    Position* pos = NewPositionFromFen(benchFens[c], false);
    std::int64_t leaves = 0;
    for (auto _ : state) {
        leaves = LegalWalk(*pos, benchDepths[c]);
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["leaves"] = static_cast<double>(leaves);
    state.counters["leaves/s"] = benchmark::Counter(
        static_cast<double>(leaves) * state.iterations(), benchmark::Counter::kIsRate);
    FreePosition(pos);
}

BENCHMARK(BM_PickerWalk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegalGeneratorWalk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
