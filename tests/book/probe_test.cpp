/*
 * Tests the opening book from its random draws up to the counted probe that the search uses. The
 * early tests need no file: they compare the generator, the weights, the weighted draw and the
 * sort with values worked out by hand or by a second implementation. The later ones write a small
 * book to disk, then collect or probe moves from a real position. They share the global settings,
 * protocol and registered probe, so a test that switches one on affects what runs after it until
 * it is put back.
 */
#include "book/probe.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "board/movegen.h"
#include "book/book_fixture.h"
#include "search/play.h"

namespace {

// The handle the tests open and close.
BookFile bookFile;

using BookProbeTest = BookTest;

// The minimal standard generator computed directly in 64 bits, behind the same shuffle: an
// independent statement of the draws.
struct ReferenceRandom {
    std::int64_t seed;
    std::int64_t table[32];
    // The previous output, whose top five bits choose the slot the next draw takes.
    std::int64_t last;
    explicit ReferenceRandom(std::int64_t start) : seed(start) {
        // The first 8 values only warm the generator up. Steps 8 to 39 fill the table from slot 31
        // down to slot 0, so last starts as the newest value.
        for (int step = 0; step < 40; ++step) {
            seed = seed * 16807 % 2147483647;
            if (step >= 8) table[39 - step] = seed;
        }
        last = table[0];
    }
    double Next() {
        seed = seed * 16807 % 2147483647;
        // 67108864 is 2^26 and last stays below 2^31, so j lies in 0 to 31. The slot comes from
        // the previous output, so j must be computed before last is replaced, and the slot read
        // before the new seed overwrites it.
        const int j = static_cast<int>(last / 67108864);
        last = table[j];
        table[j] = seed;
        // The largest quotient, 2147483646 / 2147483647, is above the cap; without it the
        // reference would leave the range checked below.
        return std::fmin(static_cast<double>(last) / 2147483647.0, 0.99999988);
    }
};

TEST(BookRandom, IsTheShuffledMinimalStandardGenerator) {
    for (std::int64_t start : {1, 12345, 1700000000, 2147483646}) {
        // A negative seed asks for a restart from its absolute value; later draws continue from
        // the state written back.
        std::int64_t seed = -start;
        ReferenceRandom reference(start);
        for (int i = 0; i < 2000; ++i) {
            const double value = BookRandom(&seed);
            ASSERT_NEAR(value, reference.Next(), 1e-15) << "seed " << start << " draw " << i;
            ASSERT_GE(value, 0.0);
            ASSERT_LE(value, 0.99999988);
        }
    }
    // Park and Miller's check: from 1, the 10000th value is 1043618065. A restart takes 40
    // steps, and each draw one more.
    std::int64_t seed = 0;  // 0 restarts from 1
    for (int i = 0; i < 9960; ++i) BookRandom(&seed);
    // The seed holds the generator's raw state, not the shuffled output, so it can be compared
    // with the published value directly.
    EXPECT_EQ(seed, 1043618065);
}

TEST(BookRandom, ARestartFromTheSameSeedRepeatsTheDraws) {
    std::int64_t first = -987654;
    std::int64_t second = -987654;
    const double a = BookRandom(&first);
    // Moves the generator on, so the next line passes only if a restart rebuilds everything kept
    // outside the seed.
    BookRandom(&first);
    EXPECT_EQ(BookRandom(&second), a);
}

struct WeightCase {
    const char* name;
    bool useLearning;
    std::vector<BookRecord> records;
    std::vector<double> weights;
};

// Learn value 50 leaves a weight unchanged, so cases that don't concern learning can omit it.
BookRecord R(std::uint32_t wins, std::uint32_t losses, std::uint32_t draws, int learn = 50) {
    BookRecord record{};
    record.wins = wins;
    record.losses = losses;
    record.draws = draws;
    record.learn = static_cast<std::uint8_t>(learn);
    return record;
}

TEST(BookWeights, FollowTheResultsTheThresholdAndTheLearnValues) {
    const double big = 4294967295.0;
    // Expected weights are shares of 2 * wins + draws: 6-2-2 gives 14 and 3-3-4 gives 10, hence 28
    // to 20. The last case has both moves at 3 * big although their game counts differ, so points
    // count, not points per game. A move without a win gets 0 whatever its draws.
    const WeightCase cases[] = {
        {"one move with 10 wins", false, {R(10, 0, 0)}, {1.0}},
        // T = 21, threshold 2: 28000 and 20000 before normalising.
        {"three moves", false, {R(6, 2, 2), R(3, 3, 4), R(0, 1, 0)}, {28.0 / 48, 20.0 / 48, 0}},
        {"a tenth of the games is not enough", false, {R(9, 0, 0), R(1, 0, 0)}, {1.0, 0}},
        {"draws without a win", false, {R(0, 0, 5)}, {0}},
        {"all without a win", false, {R(0, 3, 5), R(0, 9, 0)}, {0, 0}},
        {"learn 20 is never chosen", true, {R(5, 0, 0, 20), R(5, 0, 0)}, {0, 1.0}},
        {"learn 100 doubles", true, {R(5, 0, 0, 100), R(5, 0, 0)}, {2.0 / 3, 1.0 / 3}},
        {"learn 25 and 50 keep the weight", true, {R(5, 0, 0, 25), R(5, 0, 0)}, {0.5, 0.5}},
        {"learn values unused when off", false, {R(5, 0, 0, 20), R(5, 0, 0, 100)}, {0.5, 0.5}},
        {"no moves", false, {}, {}},
        // Counters at their limit: no 32-bit product or sum overflows.
        {"counters at their limit",
         false,
         {R(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), R(0xFFFFFFFF, 0, 0xFFFFFFFF)},
         {3 * big / (6 * big), 3 * big / (6 * big)}},
    };
    for (const WeightCase& c : cases) {
        settings.useLearnBook = c.useLearning;
        double weights[MAX_BOOK_MOVES];
        BookWeights(static_cast<int>(c.records.size()), c.records.data(), weights);
        // The case without moves compares nothing; it only exercises a count of 0, where data()
        // may be null.
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-12) << c.name << ", move " << i;
    }
    // The expectations above don't end the test on failure, so this reset is reached and
    // useLearnBook doesn't leak into later tests.
    settings = Settings{};
}

TEST(BookWeights, TheDrawPicksTheFirstMoveWhoseWeightUsesItUp) {
    const Move moves[] = {101, 102, 103};
    const double weights[] = {28.0 / 48, 20.0 / 48, 0};
    struct {
        double r;
        // The first weight is about 0.583: 0.5 falls inside it, while 0.7 leaves about 0.117,
        // which the second weight of 0.417 uses up. The third move has weight 0 and is not drawn
        // even at the generator's maximum.
        Move expected;
    } const draws[] = {{0.5, 101}, {0.7, 102}, {0.0, 101}, {0.99999988, 102}};
    for (const auto& draw : draws)
        EXPECT_EQ(ChooseBookMove(3, moves, weights, draw.r), draw.expected) << draw.r;
    const double none[] = {0, 0, 0};
    // With no weight to use up the draw, the answer is 0, meaning no move.
    EXPECT_EQ(ChooseBookMove(3, moves, none, 0.1), 0u);
}

TEST(SortBookMoves, MostGamesFirstAndEqualCountsInTheirOrder) {
    Move moves[] = {1, 2, 3, 4, 5};
    // The game counts are 1, 3, 1, 3, 3, so moves 2, 4, 5 come first and 1, 3 follow, each group
    // in its old order.
    BookRecord records[] = {R(1, 0, 0), R(2, 1, 0), R(0, 1, 0), R(3, 0, 0), R(1, 1, 1)};
    SortBookMoves(5, moves, records);
    const Move expected[] = {2, 4, 5, 1, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(moves[i], expected[i]) << i;
    // Move 2's record came along with it; sorting the moves alone would leave 1 win here.
    EXPECT_EQ(records[0].wins, 2u);
}

TEST_F(BookProbeTest, APositionWithMoreThan32BookMovesKeepsTheFirst32) {
    // 48 legal moves; every one of them leads to a book position.
    Position* pos = NewPositionFromFen(
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", false);
    ASSERT_NE(pos, nullptr);
    Move legal[MAX_MOVES];
    const int count = GenerateLegalMoves(*pos, legal);
    ASSERT_GT(count, MAX_BOOK_MOVES);
    std::vector<BookRecord> records;
    for (int i = 0; i < count; ++i) {
        MakeMove(*pos, legal[i]);
        // The win count i + 1 marks which move a record belongs to. The moves kept are also those
        // with the fewest games, so a selection by popularity would fail.
        records.push_back(Record(pos->hashKey, static_cast<std::uint32_t>(i + 1), 0, 0));
        UnmakeMove(*pos, legal[i]);
    }
    WriteBook(records);
    ASSERT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "rb"), 1);
    Move moves[MAX_BOOK_MOVES];
    BookRecord found[MAX_BOOK_MOVES];
    int collected = 0;
    CollectBookMoves(bookFile, *pos, &collected, moves, found);
    CloseBook(bookFile);
    ASSERT_EQ(collected, MAX_BOOK_MOVES);
    for (int i = 0; i < MAX_BOOK_MOVES; ++i) {
        EXPECT_EQ(moves[i], legal[i]) << i;
        EXPECT_EQ(found[i].wins, static_cast<std::uint32_t>(i + 1));
    }
    FreePosition(pos);
}

TEST_F(BookProbeTest, TheProbePlaysOnlyQualifiedMovesAndOnlyWithTheBookOn) {
    Position* pos = NewGamePosition(false);
    const Move e4 = ParseSanMove(*pos, "e4");
    // Only e4 qualifies: d4 has no win, and c4's single game is not more than a tenth of the 16.
    // That makes the answer the same for every random draw.
    WriteBook({Record(KeyAfter({"e4"}), 10, 0, 0), Record(KeyAfter({"d4"}), 0, 0, 5),
               Record(KeyAfter({"c4"}), 1, 0, 0)});
    EXPECT_EQ(ProbeBook(*pos), 0u);  // the book is off
    settings.useBook = true;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ProbeBook(*pos), e4);
    // The book holds standard chess, even where a game of Fischer random chess starts alike. The
    // variant is the game's, whatever the protocol's switch says.
    Position* fischer = NewGamePosition(true);
    EXPECT_EQ(ProbeBook(*fischer), 0u);
    FreePosition(fischer);
    protocol.chess960 = true;
    EXPECT_EQ(ProbeBook(*pos), e4);
    protocol.chess960 = false;
    // The same clock second, the same move; a probe that crossed a second is tried again.
    WriteBook({Record(KeyAfter({"e4"}), 5, 0, 0), Record(KeyAfter({"d4"}), 5, 0, 0)});
    // Both moves weigh 0.5, so equal answers are not forced by a lone candidate. If all three
    // attempts cross a second, nothing is compared.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const Move first = ProbeBook(*pos);
        const Move second = ProbeBook(*pos);
        if (std::time(nullptr) != before) continue;
        EXPECT_NE(first, 0u);
        EXPECT_EQ(first, second);
        break;
    }
    // Positions without book moves, and no book at all.
    WriteBook({Record(KeyAfter({"e4"}), 0, 3, 0)});
    EXPECT_EQ(ProbeBook(*pos), 0u);
    std::remove(BOOK_FILE_NAME);
    EXPECT_EQ(ProbeBook(*pos), 0u);
    FreePosition(pos);
}

TEST_F(BookProbeTest, ASideStopsProbingAfterThreeMissesInARow) {
    settings.useBook = true;
    SetBookProbe(ProbeBook);
    Position* pos = NewGamePosition(false);
    WriteBook({Record(KeyAfter({"e4"}), 10, 0, 0)});
    // One below the limit, so the probe still runs and its hit can clear the count.
    pos->bookMisses[WHITE] = 2;
    EXPECT_NE(ProbeBookCounted(*pos), 0u);
    EXPECT_EQ(pos->bookMisses[WHITE], 0);  // a hit resets the count
    // With the file gone the same position must miss, so an answer kept from the earlier hit would
    // show here.
    std::remove(BOOK_FILE_NAME);
    for (int expected : {1, 2, 3}) {
        EXPECT_EQ(ProbeBookCounted(*pos), 0u);
        EXPECT_EQ(pos->bookMisses[WHITE], expected);
    }
    WriteBook({Record(KeyAfter({"e4"}), 10, 0, 0)});
    // The book could answer again, and a hit would reset the count; 0 with the count still at 3
    // shows that no probe was made.
    EXPECT_EQ(ProbeBookCounted(*pos), 0u);  // three misses: no more probes for White
    EXPECT_EQ(pos->bookMisses[WHITE], 3);
    EXPECT_EQ(pos->bookMisses[BLACK], 0);
    SetBookProbe(nullptr);
    EXPECT_EQ(ProbeBookCounted(*pos), 0u);  // without a book nothing is counted
    EXPECT_EQ(pos->bookMisses[BLACK], 0);
    FreePosition(pos);
}

}  // namespace
