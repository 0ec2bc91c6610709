// The board's inner loop: make and unmake, the generators the search's pickers call, and the
// bulk count that ends a perft.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench_startup.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/perft.h"

namespace {

// Four benchmarks share the positions and move lists that Positions() builds on first use, and
// state.range(0) picks one by its index in this array. The positions stay alive and are changed in
// place, so whatever makes a move has to take it back before the next move or benchmark uses the
// same board. The registrations take their upper bound from the array's size, so a new FEN here is
// measured by all of them.
constexpr const char* benchFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 b - - 0 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

// Each position with its legal moves, built once.
std::vector<std::pair<Position*, std::vector<Move>>>& Positions() {
    static std::vector<std::pair<Position*, std::vector<Move>>> positions = [] {
        // The tables must stand before the first position is set up and its moves are generated.
        BuildStartUpTables();
        std::vector<std::pair<Position*, std::vector<Move>>> list;
        for (const char* fen : benchFens) {
            Position* pos = NewPositionFromFen(fen, false);
            Move moves[MAX_MOVES];
            const int count = GenerateLegalMoves(*pos, moves);
            list.emplace_back(pos, std::vector<Move>(moves, moves + count));
        }
        return list;
    }();
    return positions;
}

void BM_MakeUnmake(benchmark::State& state) {
    auto& [pos, moves] = Positions()[state.range(0)];
    for (auto _ : state) {
        for (Move move : moves) {
            // The list was generated for this exact position, so each move is valid only because
            // the one before it has been unmade.
            MakeMove(*pos, move);
            UnmakeMove(*pos, move);
        }
        // Makes the compiler treat the board's memory as read here, so the writes of a make and
        // unmake that cancel out are not dropped.
        benchmark::ClobberMemory();
    }
    // Counts one make and unmake pair as an item: the starting position has 20 moves, so 1,000
    // iterations give 20,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(moves.size()));
    state.SetLabel(std::to_string(moves.size()) + " moves");
}
BENCHMARK(BM_MakeUnmake)->DenseRange(0, std::size(benchFens) - 1);

// What one node of the picker generates: the captures onto every victim, then every piece's
// non-captures.
void BM_GenerateByStages(benchmark::State& state) {
    const Position& pos = *Positions()[state.range(0)].first;
    const int side = static_cast<int>(pos.side);
    Move list[MAX_MOVES];
    for (auto _ : state) {
        int n = 0;
        // The loop works on a copy of the bitboard that loses one square per pass and ends at
        // zero. n is both the running count and the offset at which the next generator appends.
        for (Bitboard victims = pos.pieces[side ^ 1][0]; victims;)
            n += GenerateCapturesTo(pos, PopFirstSquare(victims), list + n);
        for (Bitboard own = pos.pieces[side][0]; own;)
            n += GenerateQuietFrom(pos, PopFirstSquare(own), list + n);
        // En passant needs its own call, since the pawn lands on an empty square and not on its
        // victim's.
        n += GenerateEnPassant(pos, list + n);
        benchmark::DoNotOptimize(list);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_GenerateByStages)->DenseRange(0, std::size(benchFens) - 1);

void BM_GenerateLegal(benchmark::State& state) {
    Position& pos = *Positions()[state.range(0)].first;
    Move list[MAX_MOVES];
    for (auto _ : state) benchmark::DoNotOptimize(GenerateLegalMoves(pos, list));
}
BENCHMARK(BM_GenerateLegal)->DenseRange(0, std::size(benchFens) - 1);

// One ply made, the next counted in bulk: the inner loop of perft.
void BM_PerftTwoPlies(benchmark::State& state) {
    Position& pos = *Positions()[state.range(0)].first;
    std::uint64_t leaves = 0;
    // Each iteration finds the same count, so the last one is enough for the total below: from the
    // starting position it is 20 * 20 = 400.
    for (auto _ : state) benchmark::DoNotOptimize(leaves = Perft(pos, 2));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(leaves));
}
BENCHMARK(BM_PerftTwoPlies)->DenseRange(0, std::size(benchFens) - 1);

}  // namespace
