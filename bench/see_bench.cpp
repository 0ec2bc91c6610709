// StaticExchange over every capture of a few middlegame positions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench_startup.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/see.h"

namespace {

// Captures() generates the legal moves of each position once and keeps the tactical ones, so the
// timed loop holds nothing but calls to StaticExchange. The benchmark's argument is the index into
// this array, and each position is measured and labelled on its own.
constexpr const char* benchFens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 b - - 0 8",
    "r1bq1rk1/pp3ppp/2nbpn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "2rq1rk1/pb1nbppp/1p2pn2/2ppN3/3P4/1P1BPN2/PB3PPP/R2Q1RK1 w - - 0 11",
};

// Each position with its legal captures (promotions and en passant included), built once.
std::vector<std::pair<Position*, std::vector<Move>>>& Captures() {
    static std::vector<std::pair<Position*, std::vector<Move>>> captures = [] {
        BuildStartUpTables();
        std::vector<std::pair<Position*, std::vector<Move>>> list;
        for (const char* fen : benchFens) {
            Position* pos = NewPositionFromFen(fen, false);
            Move moves[MAX_MOVES];
            const int count = GenerateLegalMoves(*pos, moves);
            // Filtering happens here, outside the timing, and the order of the generator is kept.
            std::vector<Move> tactical;
            for (int i = 0; i < count; ++i)
                if (moves[i] & MOVE_TACTICAL) tactical.push_back(moves[i]);
            // The list is moved, not copied, and the position is kept for the life of the program
            // because the benchmark uses it through this pointer.
            list.emplace_back(pos, std::move(tactical));
        }
        return list;
    }();
    return captures;
}

void BM_StaticExchange(benchmark::State& state) {
    const auto& [pos, moves] = Captures()[state.range(0)];
    for (auto _ : state)
        for (Move move : moves) benchmark::DoNotOptimize(StaticExchange(*pos, move));
    // An item is one exchange, which makes positions with different numbers of captures
    // comparable: 8 captures over 1,000 iterations count as 8,000.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(moves.size()));
    state.SetLabel(std::to_string(moves.size()) + " captures");
}
// The range includes its upper end, hence the size less one: four positions give the arguments 0
// to 3.
BENCHMARK(BM_StaticExchange)->DenseRange(0, std::size(benchFens) - 1);

}  // namespace
