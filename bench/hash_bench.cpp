// Transposition-table probes and stores over a table larger than the caches, as in a search.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_startup.h"
#include "board/keys.h"
#include "search/hash.h"

namespace {

constexpr int KEY_COUNT = 1 << 16;

// Keys from the engine's own generator, each stored once at a depth of four plies.
const std::uint64_t* StoredKeys() {
    static std::uint64_t* keys = [] {
        BuildStartUpTables();
        SizeHashTables(64);
        AllocateHashTables();
        static std::uint64_t list[KEY_COUNT];
        SeedRandom64(12345);
        for (std::uint64_t& key : list) {
            key = Random64();
            HashStore(key, 100, -50, 50, 0x1234, 64, 0, 0);
        }
        return list;
    }();
    return keys;
}

void BM_HashProbeHit(benchmark::State& state) {
    const std::uint64_t* keys = StoredKeys();
    int i = 0;
    for (auto _ : state) {
        int score = 0, threat = 0;
        Move move = 0;
        benchmark::DoNotOptimize(HashProbe(keys[i], score, 32, move, threat, 3));
        benchmark::DoNotOptimize(score);
        i = (i + 1) & (KEY_COUNT - 1);
    }
}
BENCHMARK(BM_HashProbeHit);

void BM_HashProbeMiss(benchmark::State& state) {
    StoredKeys();
    std::uint64_t key = 0x9E3779B97F4A7C15ULL;
    for (auto _ : state) {
        int score = 0, threat = 0;
        Move move = 0;
        key = key * 6364136223846793005ULL + 1442695040888963407ULL;
        benchmark::DoNotOptimize(HashProbe(key, score, 32, move, threat, 3));
    }
}
BENCHMARK(BM_HashProbeMiss);

// The same probes with the slot fetched one probe ahead, as the search does before a move.
void BM_HashProbePrefetched(benchmark::State& state) {
    const std::uint64_t* keys = StoredKeys();
    int i = 0;
    for (auto _ : state) {
        const int next = (i + 1) & (KEY_COUNT - 1);
        PrefetchHashEntry(keys[next]);
        int score = 0, threat = 0;
        Move move = 0;
        benchmark::DoNotOptimize(HashProbe(keys[i], score, 32, move, threat, 3));
        i = next;
    }
}
BENCHMARK(BM_HashProbePrefetched);

void BM_HashStore(benchmark::State& state) {
    StoredKeys();
    std::uint64_t key = 0x2545F4914F6CDD1DULL;
    for (auto _ : state) {
        key = key * 6364136223846793005ULL + 1442695040888963407ULL;
        HashStore(key, 10, -50, 50, 0x1234, 48, 0, 2);
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_HashStore);

}  // namespace
