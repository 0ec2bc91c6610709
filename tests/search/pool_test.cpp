// The helper threads and the transposition table they share with the main thread.
#include "search/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "board/fen.h"
#include "board/notation.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search_records.h"
#include "test_positions.h"

namespace {

constexpr int INF = MATE_SCORE;

// Sixteen keys that all fall on the same two slots. What a store writes for a key is a function
// of its lock, so that any mix of two stores shows. A slot that two stores wrote at once holds
// a lock that is neither's: such a slot belongs to no key a probe asks for (the 28-bit check of
// IsRealLock stands for the key's other bits).
std::uint32_t Mix(std::uint32_t i) {
    return (i * 2654435761u) ^ 0x5bd1e995u;
}
std::uint32_t LockOf(std::uint32_t i) {
    return i << 28 | (Mix(i) & 0x0FFFFFFF);
}
bool IsRealLock(std::uint32_t lock) {
    return LockOf(lock >> 28) == lock;
}
std::uint64_t KeyOf(std::uint32_t lock) {
    return std::uint64_t{0x5A5A} << 32 | lock;
}
Move MoveOf(std::uint32_t lock) {
    return (lock * 40503u) & 0xFFFF;
}
int ScoreOf(std::uint32_t lock) {
    return static_cast<int>(lock % 20000) - 10000;
}

// A slot written by two stores at once, one's check word beside the other's data word, is no
// entry for either key.
TEST(SharedHashTable, AHalfWrittenSlotIsNoEntry) {
    SizeHashTables(1);
    AllocateHashTables();
    const std::uint32_t locks[2] = {LockOf(3), LockOf(7)};
    HashEntry& slot = hashTables.hashTable[KeyIndex(KeyOf(0)) & hashTables.hashMask];
    HashEntry written[2];
    for (int i = 0; i < 2; ++i) {
        ClearHashTables();
        HashStore(KeyOf(locks[i]), ScoreOf(locks[i]), -INF, INF, MoveOf(locks[i]), 16, 0, 0);
        std::memcpy(&written[i], &slot, sizeof slot);
    }
    for (int i = 0; i < 2; ++i) {
        slot.check = written[i].check;
        slot.data = written[1 - i].data;
        for (const std::uint32_t lock : locks) {
            int score = 0, threat = 0;
            Move move = 0;
            EXPECT_EQ(HashProbe(KeyOf(lock), score, 0, move, threat, 0), HashNoEntry) << i;
        }
    }
    FreeHashTables();
}

// Two threads store into the same slots as fast as they can while a third probes them: every
// entry a probe accepts is whole, never one store's check with another's data.
TEST(SharedHashTable, ConcurrentStoresNeverLeaveATornEntry) {
    SizeHashTables(1);
    AllocateHashTables();
    std::atomic<bool> done{false};
    std::atomic<int> started{0};
    auto writer = [&done, &started](std::uint32_t first) {
        ++started;
        for (std::uint32_t i = first; !done.load(); i += 2) {
            const std::uint32_t lock = LockOf(i % 16);
            HashStore(KeyOf(lock), ScoreOf(lock), -INF, INF, MoveOf(lock), 16, 0, 0);
        }
    };
    std::thread a(writer, 0), b(writer, 1);
    while (started.load() < 2) std::this_thread::yield();
    long hits = 0, torn = 0;
    for (int probe = 0; probe < 400000; ++probe) {
        const std::uint32_t lock = LockOf(static_cast<std::uint32_t>(probe % 16));
        int score = 0, threat = 0;
        Move move = 0;
        if (HashProbe(KeyOf(lock), score, 0, move, threat, 0) != HashExact) continue;
        ++hits;
        if (move != MoveOf(lock) || score != ScoreOf(lock)) ++torn;
    }
    // The slots themselves, as any probe would find them.
    const std::uint32_t first = KeyIndex(KeyOf(0)) & hashTables.hashMask;
    for (int look = 0; look < 400000; ++look) {
        for (std::uint32_t slot : {first, (first + 1) & hashTables.hashMask}) {
            const HashSlot entry = ReadHashEntry(hashTables.hashTable[slot]);
            if (!IsRealLock(entry.lock)) continue;
            ++hits;
            if (entry.move != MoveOf(entry.lock) || entry.score != ScoreOf(entry.lock)) ++torn;
        }
    }
    done = true;
    a.join();
    b.join();
    EXPECT_GT(hits, 0);
    EXPECT_EQ(torn, 0);
    FreeHashTables();
}

class HelperThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        SizeHashTables(4);
        AllocateHashTables();
        ResetSearchRecords();
        settings.threads = 2;
    }
    void TearDown() override {
        settings.threads = 1;
        ShutDownSearchWorkers();
        FreeHashTables();
        ResetSearchRecords();
    }
};

// The helpers count their nodes into the totals, and the move is the main thread's: legal, and
// the mate where there is one.
TEST_F(HelperThreads, SearchTogetherAndPlayTheMainThreadsMove) {
    Board board("2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1");
    ASSERT_NE(board.get(), nullptr);
    for (int threads : {2, 3, 1, 2}) {
        settings.threads = threads;
        searchControl.searchMode = ModeAnalyse;
        searchLimits.depthLimit = 7;
        const Move best = Think(*board);
        EXPECT_EQ(MoveToText(*board, best), std::string("e2e8")) << threads;
        EXPECT_GT(searchResult.nodeCount, 0) << threads;
        EXPECT_GT(searchResult.lastScore, MATE_BOUND) << threads;
    }
}

}  // namespace
