// The book probe's cost: the file opened, one binary search per legal move, the file closed, on a
// book full to the builder's limit of 199,999 records. And the Polyglot book's: one binary search
// in the entries read into memory, and the entries found matched against the legal moves, on a
// book of 180,000 entries, the size of Debian's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/text.h"
#include "bench_startup.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "book/bookfile.h"
#include "book/makebook.h"
#include "book/polyglot.h"
#include "book/polyglotkey.h"
#include "book/probe.h"

namespace {

constexpr const char* MIDDLEGAME =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// The directory that holds the full book, made once.
const std::string& BookDirectory() {
    static const std::string path = [] {
        BuildStartUpTables();
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / "varnok-bench-book";
        std::filesystem::create_directories(directory);
        std::vector<BookRecord> records;
        // The positions after each first move, with wins, and random keys up to the limit.
        Position* pos = NewGamePosition(false);
        Move list[MAX_MOVES];
        const int count = GenerateLegalMoves(*pos, list);
        for (int i = 0; i < count; ++i) {
            MakeMove(*pos, list[i]);
            BookRecord record{};
            SetBookKey(record, pos->hashKey);
            record.learn = LEARN_NEUTRAL;
            record.wins = 10 + i;
            records.push_back(record);
            UnmakeMove(*pos, list[i]);
        }
        FreePosition(pos);
        std::uint64_t state = 88172645463325252ULL;
        while (records.size() < static_cast<std::size_t>(BOOK_TABLE_USABLE)) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            BookRecord record{};
            SetBookKey(record, state);
            record.wins = 1;
            records.push_back(record);
        }
        std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) {
            return BookKeyLess(BookKey(a), BookKey(b));
        });
        std::FILE* file = std::fopen((directory / BOOK_FILE_NAME).c_str(), "wb");
        for (const BookRecord& record : records) {
            unsigned char bytes[BOOK_RECORD_SIZE];
            EncodeBookRecord(record, bytes);
            std::fwrite(bytes, BOOK_RECORD_SIZE, 1, file);
        }
        std::fclose(file);
        return directory.string();
    }();
    return path;
}

void Probe(benchmark::State& state, const char* fen) {
    const std::string& directory = BookDirectory();
    const std::filesystem::path previous = std::filesystem::current_path();
    if (chdir(directory.c_str()) != 0) {
        state.SkipWithError("no book directory");
        return;
    }
    settings.useBook = true;
    Position* pos = fen != nullptr ? NewPositionFromFen(fen, false) : NewGamePosition(false);
    Move list[MAX_MOVES];
    const int legal = GenerateLegalMoves(*pos, list);
    for (auto _ : state) benchmark::DoNotOptimize(ProbeBook(*pos));
    FreePosition(pos);
    settings = Settings{};
    std::filesystem::current_path(previous);
    state.counters["legal moves"] = legal;
    state.counters["per move"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * legal,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The starting position: 20 searches, all found.
void BM_ProbeBookStart(benchmark::State& state) {
    Probe(state, nullptr);
}
BENCHMARK(BM_ProbeBookStart)->Unit(benchmark::kMicrosecond);

// A middlegame position: 48 searches, none found.
void BM_ProbeBookMiddlegame(benchmark::State& state) {
    Probe(state, MIDDLEGAME);
}
BENCHMARK(BM_ProbeBookMiddlegame)->Unit(benchmark::kMicrosecond);

constexpr int POLYGLOT_BENCH_ENTRIES = 180000;

// A Polyglot book made once: the starting position's twenty moves, each with a weight, and
// random keys up to the size.
const std::string& PolyglotBookPath() {
    static const std::string path = [] {
        BuildStartUpTables();
        std::vector<PolyglotEntry> entries;
        Position* pos = NewGamePosition(false);
        Move list[MAX_MOVES];
        const int count = GenerateLegalMoves(*pos, list);
        for (int i = 0; i < count; ++i) {
            const auto word = static_cast<std::uint16_t>(MoveTo(list[i]) | MoveFrom(list[i]) << 6);
            entries.push_back({PolyglotKey(*pos), word, static_cast<std::uint16_t>(1 + i), 0});
        }
        FreePosition(pos);
        std::uint64_t state = 88172645463325252ULL;
        while (entries.size() < static_cast<std::size_t>(POLYGLOT_BENCH_ENTRIES)) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            entries.push_back({state, 0, 1, 0});
        }
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "varnok-bench-book.bin";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        for (const PolyglotEntry& e : entries) {
            unsigned char bytes[POLYGLOT_ENTRY_SIZE];
            for (int i = 0; i < 8; ++i)
                bytes[i] = static_cast<unsigned char>(e.key >> (56 - 8 * i));
            bytes[8] = static_cast<unsigned char>(e.move >> 8);
            bytes[9] = static_cast<unsigned char>(e.move);
            bytes[10] = static_cast<unsigned char>(e.weight >> 8);
            bytes[11] = static_cast<unsigned char>(e.weight);
            for (int i = 12; i < 16; ++i) bytes[i] = 0;
            std::fwrite(bytes, POLYGLOT_ENTRY_SIZE, 1, out);
        }
        std::fclose(out);
        return file.string();
    }();
    return path;
}

void ProbePolyglot(benchmark::State& state, const char* fen) {
    settings.useBook = true;
    CopyCut(settings.bookFile, sizeof settings.bookFile, PolyglotBookPath().c_str());
    if (!LoadPolyglotBook(settings.bookFile)) {
        state.SkipWithError("no Polyglot book");
        return;
    }
    Position* pos = fen != nullptr ? NewPositionFromFen(fen, false) : NewGamePosition(false);
    for (auto _ : state) benchmark::DoNotOptimize(ProbeBook(*pos));
    FreePosition(pos);
    FreePolyglotBook();
    settings = Settings{};
}

// The starting position: twenty entries, each matched against the legal moves.
void BM_ProbePolyglotStart(benchmark::State& state) {
    ProbePolyglot(state, nullptr);
}
BENCHMARK(BM_ProbePolyglotStart)->Unit(benchmark::kMicrosecond);

// A middlegame position out of the book: the binary search alone.
void BM_ProbePolyglotMiddlegame(benchmark::State& state) {
    ProbePolyglot(state, MIDDLEGAME);
}
BENCHMARK(BM_ProbePolyglotMiddlegame)->Unit(benchmark::kMicrosecond);

}  // namespace
