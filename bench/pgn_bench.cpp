// Reading PGN as the book builder does: every game's tags, then its move words read with the
// algebraic-notation parser and played. A large file is made once from the test games, repeated.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_startup.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "records/pgn.h"

namespace {

// Both benchmarks read the same generated file from start to end in every iteration, one with
// parsing and play and one without, so the gap between them is the cost of the board work. The
// reader is driven in a fixed order: a header, then move words until it returns something other
// than zero, then the next header.
constexpr int REPEATS = 25;  // 200 test games, 5000 games in all

const std::string& LargePgnFile() {
    static const std::string path = [] {
        std::ifstream in(std::string(VARNOK_TEST_DATA) + "/games.pgn", std::ios::binary);
        std::stringstream games;
        games << in.rdbuf();
        std::string name = (std::filesystem::temp_directory_path() / "varnok-bench-games.pgn");
        // The stream is closed when the lambda returns, so all its data is written out before a
        // benchmark opens the file by name.
        std::ofstream out(name, std::ios::binary);
        // The newline keeps the last game of one copy apart from the first tag of the next.
        for (int i = 0; i < REPEATS; ++i) out << games.str() << "\n";
        return name;
    }();
    return path;
}

void BM_ReadAndPlayPgn(benchmark::State& state) {
    BuildStartUpTables();
    const std::string& name = LargePgnFile();
    std::int64_t games = 0;
    std::int64_t plies = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("no PGN file");
            return;
        }
        PgnHeader header;
        char word[PGN_MOVE_SIZE];
        while (ReadPgnHeader(file, header) == 0) {
            Position* pos = NewGamePosition(false);
            // The word is read before the room is tested, so a game that fills the history ends
            // there and that word is not played.
            while (ReadPgnMove(file, word) == 0 && HistoryHasRoom(*pos)) {
                // A word that gives no move is passed over without being counted, and the game
                // goes on from the same position.
                if (Move move = ParseSanMove(*pos, word); move != 0) {
                    MakeMove(*pos, move);
                    ++plies;
                }
            }
            // Each game has its own position, freed here so that thousands of them do not pile up
            // during a run.
            FreePosition(pos);
            ++games;
        }
        std::fclose(file);
    }
    // Games are summed over all iterations: 5 passes over 5,000 games in 2 seconds give 12,500 per
    // second.
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["plies/s"] =
        benchmark::Counter(static_cast<double>(plies), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndPlayPgn)->Unit(benchmark::kMillisecond);

// The reader alone: tags and move words, nothing parsed or played.
void BM_ReadPgnWords(benchmark::State& state) {
    const std::string& name = LargePgnFile();
    std::int64_t games = 0;
    for (auto _ : state) {
        // Opening the file anew starts each iteration at the first game, and that cost is part of
        // the time.
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("no PGN file");
            return;
        }
        PgnHeader header;
        char word[PGN_MOVE_SIZE];
        while (ReadPgnHeader(file, header) == 0) {
            while (ReadPgnMove(file, word) == 0) benchmark::DoNotOptimize(word);
            ++games;
        }
        std::fclose(file);
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPgnWords)->Unit(benchmark::kMillisecond);

}  // namespace
