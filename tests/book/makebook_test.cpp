#include "book/makebook.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "book/book_fixture.h"
#include "records/pgn.h"

namespace {

class MakeBookTest : public BookTest {
  protected:
    // Builds the book from the PGN text; returns what the build printed.
    std::string Build(const std::string& pgn) {
        WriteFile("games.pgn", pgn);
        testing::internal::CaptureStdout();
        MakeBook("games.pgn");
        return testing::internal::GetCapturedStdout();
    }
};

struct Expected {
    std::uint64_t key;
    std::uint32_t wins, losses, draws;
    int learn;
};

// The book's records, sorted as the file is, must be exactly these.
void ExpectBook(const std::vector<BookRecord>& book, std::vector<Expected> expected) {
    std::sort(expected.begin(), expected.end(),
              [](const Expected& a, const Expected& b) { return BookKeyLess(a.key, b.key); });
    ASSERT_EQ(book.size(), expected.size());
    for (std::size_t i = 0; i < book.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(BookKey(book[i]), expected[i].key);
        EXPECT_EQ(book[i].wins, expected[i].wins);
        EXPECT_EQ(book[i].losses, expected[i].losses);
        EXPECT_EQ(book[i].draws, expected[i].draws);
        EXPECT_EQ(book[i].learn, expected[i].learn);
        EXPECT_EQ(book[i].padding[0] | book[i].padding[1] | book[i].padding[2], 0);
    }
}

TEST_F(MakeBookTest, OneGameGivesOneRecordPerPly) {
    const std::string printed = Build("[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n");
    EXPECT_EQ(printed, "\nWriting book...\nBook completed 1 games added\n");
    ExpectBook(ReadBook(), {{KeyAfter({"e4"}), 1, 0, 0, 50},
                            {KeyAfter({"e4", "e5"}), 0, 1, 0, 50},
                            {KeyAfter({"e4", "e5", "Nf3"}), 1, 0, 0, 50}});
}

TEST_F(MakeBookTest, ResultsCountForTheSideThatMoved) {
    const std::string printed = Build(
        "[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
        "[Result \"0-1\"]\n\n1. e4 e5 0-1\n\n"
        "[Result \"*\"]\n\n1. d4 d5 *\n\n"
        "[Result \"1/2-1/2\"]\n\n1. e4 c5 1/2-1/2\n");
    EXPECT_EQ(printed, "\nWriting book...\nBook completed 4 games added\n");
    ExpectBook(ReadBook(), {{KeyAfter({"e4"}), 1, 1, 1, 50},
                            {KeyAfter({"e4", "e5"}), 1, 1, 0, 50},
                            {KeyAfter({"e4", "c5"}), 0, 0, 1, 50}});
}

TEST_F(MakeBookTest, MarksSetTheLearnValueAndTheLastOccurrenceDecides) {
    Build(
        "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3! Nc6? 3. Bb5!? a3 1-0\n\n"
        "[Result \"1-0\"]\n\n1. d4! d5 1-0\n\n"
        "[Result \"0-1\"]\n\n1. d4? 0-1\n");
    // Bb5!? keeps one mark after the removal: not a move, so a3 is tried on the same position.
    ExpectBook(ReadBook(), {{KeyAfter({"e4"}), 1, 0, 0, 50},
                            {KeyAfter({"e4", "e5"}), 0, 1, 0, 50},
                            {KeyAfter({"e4", "e5", "Nf3"}), 1, 0, 0, 100},
                            {KeyAfter({"e4", "e5", "Nf3", "Nc6"}), 0, 1, 0, 25},
                            {KeyAfter({"e4", "e5", "Nf3", "Nc6", "a3"}), 1, 0, 0, 50},
                            {KeyAfter({"d4"}), 1, 1, 0, 25},
                            {KeyAfter({"d4", "d5"}), 0, 1, 0, 50}});
}

TEST_F(MakeBookTest, OnlyTheFirstTwentyLegalPliesAreRecorded) {
    // 60 plies of knight moves back and forth, with a word that is no move in between.
    std::string moves;
    for (int i = 0; i < 15; ++i) moves += "Nf3 Nf6 Ng1 xx9 Ng8 ";
    Build("[Result \"1/2-1/2\"]\n\n" + moves + "1/2-1/2\n");
    // Four positions repeat over the 20 recorded plies, each reached five times.
    ExpectBook(ReadBook(), {{KeyAfter({"Nf3"}), 0, 0, 5, 50},
                            {KeyAfter({"Nf3", "Nf6"}), 0, 0, 5, 50},
                            {KeyAfter({"Nf3", "Nf6", "Ng1"}), 0, 0, 5, 50},
                            {KeyAfter({}), 0, 0, 5, 50}});
}

TEST_F(MakeBookTest, BadInputNeverLosesTheOldBookOrStopsTheBuild) {
    WriteBook({Record(KeyAfter({"e4"}), 3, 2, 1)});
    const std::string old = ReadFile(BOOK_FILE_NAME);
    testing::internal::CaptureStdout();
    EXPECT_EQ(MakeBook("no such file.pgn"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Open failed no such file.pgn.\n");
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), old);

    // No decisive or drawn game: an empty book.
    EXPECT_EQ(Build("[Result \"*\"]\n\n1. e4 *\n\n[Result \"1-0\"]\n\nzz Qh5xx7 e9 1-0\n"),
              "Book completed 2 games added\n");
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), "");
    // A game set up from another position does not enter a book of the starting position.
    Build("[Result \"1-0\"]\n[FEN \"8/8/8/8/8/8/4P3/K6k w - - 0 1\"]\n\n1. e4 1-0\n");
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), "");
    // Nor does a game of Fischer random chess, even one from the standard start.
    Build("[Result \"1-0\"]\n[Variant \"Chess960\"]\n\n1. e4 1-0\n");
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), "");

    // Binary garbage, then a good game: the build ends, and whatever it read is a sorted book.
    std::string garbage;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245 + 12345;
        garbage += static_cast<char>(state >> 24);
    }
    garbage += "\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n";
    Build(garbage);
    const std::vector<BookRecord> book = ReadBook();
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME).size() % BOOK_RECORD_SIZE, 0u);
    for (std::size_t i = 1; i < book.size(); ++i)
        EXPECT_TRUE(BookKeyLess(BookKey(book[i - 1]), BookKey(book[i])));
}

// The plain build: the table searched from its front for the key or the first empty record, the
// last record taking whatever finds the table full.
std::string ReferenceBook(const char* pgnName) {
    std::vector<BookRecord> table(BOOK_TABLE_SIZE);
    std::vector<std::uint64_t> keys(BOOK_TABLE_SIZE);
    int used = 0;
    std::FILE* pgn = std::fopen(pgnName, "rb");
    if (pgn == nullptr) return "";
    PgnHeader header;
    while (ReadPgnHeader(pgn, header) == 0) {
        int result = 2;
        if (std::strcmp(header.result, "1-0") == 0) result = 1;
        if (std::strcmp(header.result, "0-1") == 0) result = -1;
        if (std::strcmp(header.result, "1/2-1/2") == 0) result = 0;
        if (result == 2) continue;
        Position* pos = NewGamePosition(false);
        int recorded = 0;
        char word[PGN_MOVE_SIZE];
        while (ReadPgnMove(pgn, word) == 0) {
            char move[PGN_MOVE_SIZE];
            std::strcpy(move, word);
            const std::size_t length = std::strlen(move);
            if (length > 0 && (move[length - 1] == '!' || move[length - 1] == '?'))
                move[length - 1] = '\0';
            const Move m = ParseSanMove(*pos, move);
            if (m == 0) continue;
            MakeMove(*pos, m);
            if (recorded >= BOOK_MAX_PLIES) continue;
            ++recorded;
            // The used records come first, without gaps: the first empty one is at used. The
            // keys alone, side by side, keep the scan within the processor's caches.
            int i = static_cast<int>(std::find(keys.begin(), keys.begin() + used, pos->hashKey) -
                                     keys.begin());
            if (i == used && used < BOOK_TABLE_SIZE - 1) keys[used++] = pos->hashKey;
            const int outcome = pos->side == BLACK ? result : -result;
            table[i].wins += outcome > 0;
            table[i].losses += outcome < 0;
            table[i].draws += outcome == 0;
            SetBookKey(table[i], pos->hashKey);
            table[i].learn = std::strchr(word, '!') ? 100 : std::strchr(word, '?') ? 25 : 50;
        }
        FreePosition(pos);
    }
    std::fclose(pgn);
    std::sort(table.begin(), table.begin() + used, [](const BookRecord& a, const BookRecord& b) {
        return BookKeyLess(BookKey(a), BookKey(b));
    });
    std::string bytes;
    for (int i = 0; i < used; ++i) {
        unsigned char buffer[BOOK_RECORD_SIZE];
        EncodeBookRecord(table[i], buffer);
        bytes.append(reinterpret_cast<const char*>(buffer), BOOK_RECORD_SIZE);
    }
    return bytes;
}

// Random games fill the table past its limit; the indexed build must write exactly the plain
// build's file, and the same file every time.
TEST_F(MakeBookTest, TheIndexedBuildWritesThePlainBuildsFileEvenPastTheTableLimit) {
    const std::string command = std::string(VARNOK_TOOL) + " randomgames 13000 26 7 random.pgn";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const int level = protocol.outputLevel;
    protocol.outputLevel = 0;
    MakeBook("random.pgn");
    const std::string built = ReadFile(BOOK_FILE_NAME);
    MakeBook("random.pgn");
    protocol.outputLevel = level;
    EXPECT_TRUE(ReadFile(BOOK_FILE_NAME) == built) << "two builds differ";
    ASSERT_EQ(built.size(), static_cast<std::size_t>(BOOK_TABLE_USABLE) * BOOK_RECORD_SIZE)
        << "the games must overflow the table";
    EXPECT_TRUE(ReferenceBook("random.pgn") == built) << "the indexed build differs";
}

}  // namespace
