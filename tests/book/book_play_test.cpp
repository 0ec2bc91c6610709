// The book inside the engine: the command handlers on the game position, and playing and
// pondering from the book.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "board/notation.h"
#include "book/bookfile.h"
#include "book/learn.h"
#include "book/polyglot.h"
#include "book/polyglot_reader.h"
#include "book/probe.h"
#include "search/output.h"
#include "search/play.h"
#include "search/searchstate.h"
#include "shell/shell_fixture.h"
#include "temp_directory.h"

namespace {

class BookPlayTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        previous_ = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(directory_.Path().c_str()), 0);
        SetBookProbe(ProbeBook);
        protocol.uciMode = false;  // the book commands are xboard and console commands
        protocol.xboardMode = true;
        // Every book position has a win for the side that moved into it.
        directory_.Write("games.pgn",
                         "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n"
                         "[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 0-1\n");
        testing::internal::CaptureStdout();
        const bool ran = Run("makebook games.pgn");
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ran);
    }
    void TearDown() override {
        SetBookProbe(nullptr);
        FreePolyglotBook();
        ShellTest::TearDown();
        ASSERT_EQ(chdir(previous_.c_str()), 0);
    }
    static void Play(const char* moves) {
        for (const char* move = moves; *move != '\0';) {
            std::string word;
            while (*move != '\0' && *move != ' ') word += *move++;
            while (*move == ' ') ++move;
            ASSERT_TRUE(Run(word)) << word;
        }
    }
    std::string Book() const { return directory_.Read("opening.dat"); }
    void WritePolyglotBook(const std::string& bytes) const { directory_.Write("book.bin", bytes); }
    void ResetBook(const std::string& bytes) const { directory_.Write("opening.dat", bytes); }
    int LearnValues(int value) const {
        const std::string book = Book();
        int count = 0;
        for (std::size_t i = 8; i < book.size(); i += BOOK_RECORD_SIZE) count += book[i] == value;
        return count;
    }

  private:
    TempDirectory directory_;
    std::string previous_;
};

TEST_F(BookPlayTest, ShowbookAndBkSwitchTheBook) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Run("showbook"));
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_NE(listing.find("\n  e2e4       2   50%   50%    0%   50\n"), std::string::npos)
        << listing;
    EXPECT_TRUE(settings.useBook);
    EXPECT_TRUE(Run("showbook"));
    EXPECT_TRUE(settings.useBook);  // showbook always leaves it on
    EXPECT_TRUE(Run("bk"));
    EXPECT_FALSE(settings.useBook);
}

struct ResultCase {
    const char* result;
    int engineSide;
    int learned;  // the learn value of the position after Nf3, White's third ply
};

TEST_F(BookPlayTest, ResultLearnsForTheEnginesColourWhenLearningModeIsOn) {
    const ResultCase cases[] = {{"1-0", WHITE, 55},
                                {"0-1", WHITE, 45},
                                {"1/2-1/2", WHITE, 50},
                                {"*", WHITE, 50},
                                {"0-1", BLACK, 50}};
    Play("e4 e5 Nf3");
    const std::string book = Book();
    EXPECT_TRUE(Run("result 1-0"));
    EXPECT_TRUE(Book() == book) << "learning mode is off";
    settings.learningMode = true;
    for (const ResultCase& c : cases) {
        ResetBook(book);
        searchResult.rootSide = c.engineSide;
        EXPECT_TRUE(Run(std::string("result ") + c.result + " {comment}"));
        EXPECT_EQ(LearnValues(c.learned), c.learned == 50 ? 3 : 1) << c.result;
    }
    // Missing or unreadable numbers: nothing happens.
    ResetBook(book);
    for (const char* line : {"learnopening", "learnopening 0", "learnopening x 1", "result"})
        EXPECT_TRUE(Run(line)) << line;
    EXPECT_TRUE(Book() == book);
    EXPECT_TRUE(Run("learnopening 0 1"));
    EXPECT_EQ(LearnValues(55), 1);
}

TEST_F(BookPlayTest, TheEnginePlaysAndPondersFromTheBookWithoutSearching) {
    settings.useBook = true;
    Game().bookMisses[WHITE] = 2;
    searchResult.nodeCount = 12345;  // a search would start its count afresh
    testing::internal::CaptureStdout();
    PlayMove(Game(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e2e4\n");
    EXPECT_EQ(Game().ply, 1);
    EXPECT_EQ(Game().bookMisses[WHITE], 0);
    // The book answers the expected reply: nothing to ponder, nothing played.
    searchResult.ponderMove = ParseCoordinateMove(Game(), "e7e5");
    ASSERT_NE(searchResult.ponderMove, 0u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Ponder(Game()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Game().ply, 1);
    EXPECT_EQ(searchResult.nodeCount, 12345);
    // The opponent's move, then the book's answer to it.
    Play("e5");
    testing::internal::CaptureStdout();
    PlayMove(Game(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "move g1f3\n");
    EXPECT_EQ(searchResult.nodeCount, 12345);
}

// A Polyglot book takes the place of "opening.dat" wherever the book is probed, with the misses
// counted the same way; bookfile without a name goes back to "opening.dat".
TEST_F(BookPlayTest, APolyglotBookIsPlayedAndPonderedFromInPlaceOfOpeningDat) {
    // opening.dat answers e4 e5 Nf3, the Polyglot book d4 d5 c4.
    std::vector<ReaderEntry> entries = {
        {FenKey("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), MoveWord("d2d4"), 1, 0},
        {FenKey("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -"), MoveWord("d7d5"), 1, 0},
        {FenKey("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq -"), MoveWord("c2c4"), 1,
         0},
    };
    std::sort(entries.begin(), entries.end(),
              [](const ReaderEntry& a, const ReaderEntry& b) { return a.key < b.key; });
    WritePolyglotBook(PolyglotBytes(entries));
    settings.useBook = true;
    ASSERT_TRUE(Run("bookfile book.bin"));
    searchResult.nodeCount = 12345;  // a search would start its count afresh
    testing::internal::CaptureStdout();
    PlayMove(Game(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "move d2d4\n");
    searchResult.ponderMove = ParseCoordinateMove(Game(), "d7d5");
    ASSERT_NE(searchResult.ponderMove, 0u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Ponder(Game()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Play("d5");
    testing::internal::CaptureStdout();
    PlayMove(Game(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "move c2c4\n");
    EXPECT_EQ(searchResult.nodeCount, 12345);
    // Out of the book: each probe is a miss, and after three the side probes no more.
    Play("e6");
    for (int miss = 1; miss <= 3; ++miss) {
        EXPECT_EQ(ProbeBookCounted(Game()), 0u);
        EXPECT_EQ(Game().bookMisses[WHITE], miss);
    }
    ASSERT_TRUE(Run("bookfile"));
    ASSERT_TRUE(Run("new"));
    testing::internal::CaptureStdout();
    PlayMove(Game(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e2e4\n");
}

}  // namespace
