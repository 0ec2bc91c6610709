// The transposition table, pawn hash and evaluation cache: sizing, slots, replacement, scores.
#include "search/hash.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine_process.h"
#include "search/searchstate.h"
#include "shell/resources.h"
#include "shell/shell_fixture.h"
#include "shell/uci.h"
#include "temp_directory.h"

namespace {

struct SizeCase {
    int megabytes;
    std::size_t ttCount;
    int pawnBits, evalBits, kilobytes;
};

constexpr SizeCase sizeCases[] = {
    // A budget of a power of two: the caches a quarter each, the table the half.
    {8, 1 << 18, 16, 18, 8192},
    {4, 1 << 17, 15, 17, 4096},
    {1, 1 << 15, 13, 15, 1024},
    {16, 1 << 19, 17, 19, 16384},
    // The pawn hash and the evaluation cache stop at 4 MB each: every search empties them. The
    // transposition table takes all the rest, a power of two or not.
    {512, (512 - 8) << 16, 17, 19, 512 * 1024},
    {4096, std::size_t{4096 - 8} << 16, 17, 19, 4096 * 1024},
    {12, (12 - 4) << 16, 16, 18, 12 * 1024},
    {1536, (1536 - 8) << 16, 17, 19, 1536 * 1024},
    // Nothing, or less than 64 KB, gives 64 KB in all.
    {0, 1 << 11, 9, 11, 64},
    {-5, 1 << 11, 9, 11, 64},
    {INT_MIN, 1 << 11, 9, 11, 64},
    // No table grows past the 2^32 entries a slot's index reaches.
    {INT_MAX, std::size_t{1} << 32, 17, 19, 64 * 1024 * 1024 + 8 * 1024},
};

TEST(SizeHashTables, GivesTheCachesTheirShareAndTheTableTheRest) {
    for (const SizeCase& c : sizeCases) {
        SizeHashTables(c.megabytes);
        EXPECT_EQ(hashTables.ttCount, c.ttCount) << c.megabytes;
        EXPECT_EQ(hashTables.pawnBits, c.pawnBits) << c.megabytes;
        EXPECT_EQ(hashTables.evalBits, c.evalBits) << c.megabytes;
        EXPECT_EQ(HashTablesKB(), c.kilobytes) << c.megabytes;
    }
}

std::uint64_t Key(std::uint32_t index, std::uint32_t lock) {
    return (std::uint64_t{index} << 32) | lock;
}

// Small tables of a fresh run: 2048 transposition entries, 512 pawn and 2048 cache entries
// (the main worker's caches, which the pool sizes from the bits).
class HashTables : public ::testing::Test {
  protected:
    void SetUp() override {
        SizeHashTables(0);
        AllocateHashTables();
        ResetHashGeneration();
    }
    // The generation a test starts from.
    static void SetGeneration(int generation) {
        ResetHashGeneration();
        for (int i = 0; i < generation; ++i) NewHashGeneration();
    }
};

TEST_F(HashTables, AreAllocatedZeroFilledAtTheSizedCounts) {
    ASSERT_EQ(hashTables.hashCount, 2048u);
    EXPECT_EQ(hashTables.hashMask, 2047u);
    EXPECT_EQ(hashTables.pawnBits, 9);
    EXPECT_EQ(hashTables.evalBits, 11);
    const HashEntry zero{};
    for (std::size_t i = 0; i < hashTables.hashCount; ++i)
        ASSERT_EQ(std::memcmp(&hashTables.hashTable[i], &zero, sizeof zero), 0) << i;
    // Allocating again replaces the tables by ones of the new size.
    SizeHashTables(1);
    AllocateHashTables();
    EXPECT_EQ(hashTables.hashCount, std::size_t{1} << 15);
    EXPECT_EQ(HashTablesKB(), 1024);
}

// Both ways of having the memory give the same table: committing keeps what it holds, a lazy
// clear empties it as a committed one does. A table large enough for a mapping of its own.
TEST_F(HashTables, LazyAndCommittedTablesHoldTheSame) {
    SizeHashTables(64);
    for (TablePages pages : {TablePages::Committed, TablePages::Lazy}) {
        AllocateHashTables(pages);
        const std::uint64_t key = Key(0x2468ace0, 0x13579bdf);
        HashStore(key, 77, 0, 100, 0x2A1C, 48, 0, 0);
        CommitHashTables();
        int score = 0, threat = 0;
        Move move = 0;
        EXPECT_EQ(HashProbe(key, score, 48, move, threat, 0), HashExact);
        EXPECT_EQ(score, 77);
        ClearHashTables(pages);
        EXPECT_EQ(HashProbe(key, score, 0, move, threat, 0), HashNoEntry);
        const HashEntry zero{};
        for (std::size_t i = 0; i < hashTables.hashCount; i += 4099)
            ASSERT_EQ(std::memcmp(&hashTables.hashTable[i], &zero, sizeof zero), 0) << i;
    }
}

TEST_F(HashTables, StoreThenProbeGivesScoreMoveBoundAndFlags) {
    struct BoundCase {
        int score, alpha, beta, answer;
        std::uint16_t bound;
    };
    constexpr BoundCase boundCases[] = {
        {50, 0, 100, HashExact, HASH_EXACT},        // strictly inside the window
        {0, 0, 100, HashUpperBound, HASH_UPPER},    // at alpha
        {-30, 0, 100, HashUpperBound, HASH_UPPER},  // below alpha
        {100, 0, 100, HashLowerBound, HASH_LOWER},  // at beta
        {400, 0, 100, HashLowerBound, HASH_LOWER},  // above beta
    };
    SetGeneration(5);
    for (const BoundCase& c : boundCases) {
        const std::uint64_t key = Key(0x12345678, 0x9abcdef0);
        HashStore(key, c.score, c.alpha, c.beta, 0x2A1C, 48, 0, 0);
        int score = 0, threat = -1;
        Move move = 0;
        EXPECT_EQ(HashProbe(key, score, 48, move, threat, 0), c.answer) << c.score;
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(move, 0x2A1Cu);
        EXPECT_EQ(threat, 0);
        const HashSlot entry =
            ReadHashEntry(hashTables.hashTable[0x12345678 & hashTables.hashMask]);
        EXPECT_EQ(entry.lock, 0x9abcdef0u);
        EXPECT_EQ(entry.depth, 48);
        EXPECT_EQ(entry.flags, 5 | c.bound);
    }
}

TEST_F(HashTables, AShallowEntryStillGivesMoveAndThreat) {
    const std::uint64_t key = Key(77, 1234);
    HashStore(key, 250, 0, 100, 0x1111, 32, 1, 0);
    EXPECT_EQ(ReadHashEntry(hashTables.hashTable[77]).flags, HASH_LOWER | HASH_THREAT);
    int score = -7, threat = 0;
    Move move = 0;
    EXPECT_EQ(HashProbe(key, score, 48, move, threat, 0), HashTooShallow);
    EXPECT_EQ(score, -7);  // not written
    EXPECT_EQ(move, 0x1111u);
    EXPECT_NE(threat, 0);
    EXPECT_EQ(HashProbe(key, score, 32, move, threat, 0), HashLowerBound);
    EXPECT_EQ(score, 250);
    // Another lock at the same index is no entry, and writes nothing.
    move = 0;
    EXPECT_EQ(HashProbe(Key(77, 4321), score, 0, move, threat, 0), HashNoEntry);
    EXPECT_EQ(move, 0u);
}

TEST_F(HashTables, TheSamePositionIsAlwaysOverwritten) {
    const std::uint64_t key = Key(9, 99);
    HashStore(key, 10, 0, 100, 0x0101, 160, 0, 0);
    HashStore(key, 20, 0, 100, 0x0202, 16, 0, 0);
    int score = 0, threat = 0;
    Move move = 0;
    EXPECT_EQ(HashProbe(key, score, 0, move, threat, 0), HashExact);
    EXPECT_EQ(score, 20);
    EXPECT_EQ(move, 0x0202u);
    EXPECT_EQ(ReadHashEntry(hashTables.hashTable[10]).lock, 0u);  // the neighbour stayed empty
}

// Which of the keys can be found with any depth.
std::vector<bool> Found(const std::vector<std::uint64_t>& keys) {
    std::vector<bool> found;
    for (std::uint64_t key : keys) {
        int score = 0, threat = 0;
        Move move = 0;
        found.push_back(HashProbe(key, score, 0, move, threat, 0) != HashNoEntry);
    }
    return found;
}

TEST_F(HashTables, ReplacesTheShallowerSlotThenOlderGenerations) {
    const std::uint64_t k1 = Key(100, 1), k2 = Key(100, 2), k3 = Key(100, 3), k4 = Key(100, 4);
    HashStore(k1, 0, 0, 0, 1, 32, 0, 0);  // slot A: both empty, A on a tie
    HashStore(k2, 0, 0, 0, 2, 48, 0, 0);  // slot B, the shallower
    EXPECT_EQ(ReadHashEntry(hashTables.hashTable[100]).lock, 1u);
    EXPECT_EQ(ReadHashEntry(hashTables.hashTable[101]).lock, 2u);
    // Both slots deeper and of this search: dropped.
    HashStore(k3, 0, 0, 0, 3, 16, 0, 0);
    EXPECT_EQ(Found({k1, k2, k3}), (std::vector<bool>{true, true, false}));
    // At least as deep as the shallower slot: that one goes.
    HashStore(k4, 0, 0, 0, 4, 32, 0, 0);
    EXPECT_EQ(Found({k1, k2, k4}), (std::vector<bool>{false, true, true}));
    // A new search: an older entry gives way to any store, A before B.
    NewHashGeneration();
    HashStore(k3, 0, 0, 0, 3, 16, 0, 0);
    EXPECT_EQ(Found({k2, k3, k4}), (std::vector<bool>{true, true, false}));
    HashStore(k1, 0, 0, 0, 1, 0, 0, 0);  // A is current now, B (k2) is older
    EXPECT_EQ(Found({k1, k2, k3}), (std::vector<bool>{true, false, true}));
}

TEST_F(HashTables, TheNeighbourOfTheLastSlotIsTheFirst) {
    const std::uint64_t k1 = Key(0xFFFFFFFF, 1), k2 = Key(0xFFFFFFFF, 2);
    HashStore(k1, 0, 0, 0, 1, 32, 0, 0);
    HashStore(k2, 0, 0, 0, 2, 48, 0, 0);
    EXPECT_EQ(ReadHashEntry(hashTables.hashTable[hashTables.hashMask]).lock, 1u);
    EXPECT_EQ(ReadHashEntry(hashTables.hashTable[0]).lock, 2u);
    EXPECT_EQ(Found({k1, k2}), (std::vector<bool>{true, true}));
}

TEST_F(HashTables, GenerationsWrapAfterSixtyFour) {
    const std::uint64_t k1 = Key(5, 1), k2 = Key(5, 2), k3 = Key(5, 3);
    SetGeneration(62);
    HashStore(k1, 0, 0, 0, 1, 32, 0, 0);
    HashStore(k2, 0, 0, 0, 2, 48, 0, 0);
    for (int i = 0; i < 64; ++i) NewHashGeneration();
    EXPECT_EQ(hashTables.tableGeneration, 62);
    HashStore(k3, 0, 0, 0, 3, 16, 0, 0);  // both entries count as current again
    EXPECT_EQ(Found({k1, k2, k3}), (std::vector<bool>{true, true, false}));
    NewHashGeneration();
    NewHashGeneration();
    EXPECT_EQ(hashTables.tableGeneration, 0);
}

TEST_F(HashTables, MateScoresCountFromTheNode) {
    struct MateCase {
        int score, storePly, stored, probePly, probed;
    };
    constexpr MateCase mateScoreCases[] = {
        {MATE_SCORE - 9, 5, MATE_SCORE - 4, 3, MATE_SCORE - 7},
        {-(MATE_SCORE - 9), 5, -(MATE_SCORE - 4), 3, -(MATE_SCORE - 7)},
        {MATE_SCORE - 4, 2, MATE_SCORE - 2, 9, MATE_SCORE - 11},
        {MATE_BOUND, 5, MATE_BOUND, 3, MATE_BOUND},  // the bound itself is no mate score
        {-MATE_BOUND, 5, -MATE_BOUND, 3, -MATE_BOUND},
        {MATE_BOUND + 1, 5, MATE_BOUND + 6, 3, MATE_BOUND + 3},
    };
    for (const MateCase& c : mateScoreCases) {
        const std::uint64_t key = Key(300, 42);
        // The window holds the unadjusted score, so the bound must be exact.
        HashStore(key, c.score, c.score - 1, c.score + 1, 0, 16, 0, c.storePly);
        EXPECT_EQ(ReadHashEntry(hashTables.hashTable[300]).score, c.stored) << c.score;
        int score = 0, threat = 0;
        Move move = 0;
        EXPECT_EQ(HashProbe(key, score, 16, move, threat, c.probePly), HashExact) << c.score;
        EXPECT_EQ(score, c.probed) << c.score;
    }
}

TEST_F(HashTables, PawnHashMissesWhenEmptyOrOverwritten) {
    ClearEvalTables(TestEval().caches);
    int score = 0;
    PawnInfo info{};
    // A zero key would match a zero-filled entry if the table were not emptied.
    EXPECT_FALSE(PawnHashProbe(TestEval().caches, 0, score, info));
    const PawnInfo stored{{0x0000FF0000000000ULL, 0x00000000FF000000ULL}, 0x41, {1, 2, 3, 4}};
    const std::uint64_t key = Key(0xABCD0017, 0x5555);
    PawnHashStore(TestEval().caches, key, -345, stored);
    ASSERT_TRUE(PawnHashProbe(TestEval().caches, key, score, info));
    EXPECT_EQ(score, -345);
    EXPECT_EQ(std::memcmp(&info, &stored, sizeof info), 0);
    // Another pawn key at the same index takes the slot over.
    const std::uint64_t other = Key(0x17, 0x6666);
    PawnHashStore(TestEval().caches, other, 12, PawnInfo{});
    EXPECT_FALSE(PawnHashProbe(TestEval().caches, key, score, info));
    EXPECT_TRUE(PawnHashProbe(TestEval().caches, other, score, info));
    EXPECT_EQ(score, 12);
    // The empty marker stored as a score reads as empty, and emptying clears every entry.
    PawnHashStore(TestEval().caches, key, HASH_EMPTY_SCORE, stored);
    EXPECT_FALSE(PawnHashProbe(TestEval().caches, key, score, info));
    PawnHashStore(TestEval().caches, key, 7, stored);
    ClearEvalTables(TestEval().caches);
    EXPECT_FALSE(PawnHashProbe(TestEval().caches, key, score, info));
}

TEST_F(HashTables, EvalCacheMissesWhenEmptyOrOverwritten) {
    // A cache of 2048 entries, where the two keys below share a slot.
    EvalCaches caches;
    ASSERT_TRUE(AllocateEvalCaches(caches, 9, 11));
    ClearEvalTables(caches);
    int score = 0;
    EXPECT_FALSE(EvalCacheProbe(caches, 0, score));
    const std::uint64_t key = Key(0x800007FF, 0x1234), other = Key(0x7FF, 0x4321);
    EvalCacheStore(caches, key, 1008);
    ASSERT_TRUE(EvalCacheProbe(caches, key, score));
    EXPECT_EQ(score, 1008);
    EXPECT_EQ(caches.evalCache[caches.evalCacheMask].lock, 0x1234u);
    EvalCacheStore(caches, other, -16);
    EXPECT_FALSE(EvalCacheProbe(caches, key, score));
    ASSERT_TRUE(EvalCacheProbe(caches, other, score));
    EXPECT_EQ(score, -16);
    EvalCacheStore(caches, other, HASH_EMPTY_SCORE);
    EXPECT_FALSE(EvalCacheProbe(caches, other, score));
    EvalCacheStore(caches, key, 0);
    ClearEvalTables(caches);
    EXPECT_FALSE(EvalCacheProbe(caches, key, score));
    FreeEvalCaches(caches);
}

// The xboard banner reports the tables sized from the configuration file at start-up.
TEST(HashTablesAtStartUp, TheXboardBannerShowsTheirSize) {
    struct BannerCase {
        const char* config;
        const char* line;
    };
    constexpr BannerCase banners[] = {
        {"", " HT = 8192 KB"},
        {"HASHSIZE=1\n", " HT = 4096 KB"},  // held to the announced minimum
        {"HASHSIZE=letters\n", " HT = 8192 KB"},
    };
    for (const BannerCase& c : banners) {
        TempDirectory directory;
        directory.Write("varnok.cfg", c.config);
        EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
        EXPECT_TRUE(engine.ReadUntil(c.line)) << c.config;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
}

using UciReadiness = ShellTest;

// The first isready sizes the tables; a Hash sent later is in force at the next isready or go,
// never in the middle of a search.
TEST_F(UciReadiness, IsReadyAndGoSizeTheTablesAsTheOptionsAsk) {
    ReleaseResources();
    ASSERT_TRUE(Run("setoption name Hash value 4"));
    EXPECT_EQ(hashTables.hashTable, nullptr);
    ASSERT_TRUE(Run("isready"));
    EXPECT_TRUE(ResourcesBuilt());
    EXPECT_EQ(hashTables.hashCount, std::size_t{1} << 17);
    ASSERT_TRUE(Run("setoption name Hash value 8"));
    EXPECT_EQ(hashTables.hashCount, std::size_t{1} << 17);
    ASSERT_TRUE(Run("isready"));
    EXPECT_EQ(hashTables.hashCount, std::size_t{1} << 18);
    ReleaseResources();
}

}  // namespace
