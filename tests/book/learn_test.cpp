#include "book/learn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "book/book_fixture.h"

namespace {

class LearnTest : public BookTest {
  protected:
    // The position after the moves from the starting position; freed by the fixture.
    Position& Game(const std::vector<const char*>& moves) {
        game_ = NewGamePosition(false);
        for (const char* text : moves) {
            const Move move = ParseSanMove(*game_, text);
            EXPECT_NE(move, 0u) << text;
            if (move != 0) MakeMove(*game_, move);
        }
        return *game_;
    }
    void TearDown() override {
        if (game_ != nullptr) FreePosition(game_);
        BookTest::TearDown();
    }
    // The key after the first plies of the moves.
    static std::uint64_t KeyAfterPlies(const std::vector<const char*>& moves, int plies) {
        Position* pos = NewGamePosition(false);
        for (int i = 0; i < plies; ++i) MakeMove(*pos, ParseSanMove(*pos, moves[i]));
        const std::uint64_t key = pos->hashKey;
        FreePosition(pos);
        return key;
    }
    std::uint8_t LearnOf(std::uint64_t key) {
        for (const BookRecord& record : ReadBook())
            if (BookKey(record) == key) return record.learn;
        ADD_FAILURE() << "key not in the book";
        return 0;
    }

  private:
    Position* game_ = nullptr;
};

// 30 plies that shuffle the knights, so that no position repeats within them.
const std::vector<const char*> LONG_GAME = {"Nf3", "Nf6", "Nc3", "Nc6", "e3",  "e6",  "d3",  "d6",
                                            "Be2", "Be7", "O-O", "O-O", "a3",  "a6",  "b3",  "b6",
                                            "h3",  "h6",  "g3",  "g6",  "Kh2", "Kh7", "Kg2", "Kg7",
                                            "Rh1", "Rh8", "Rb1", "Rb8", "Ra1", "Ra8"};

TEST_F(LearnTest, AWinRaisesTheEnginesPliesThreeToTwenty) {
    settings.learningMode = true;
    std::vector<BookRecord> records;
    for (int ply = 1; ply <= 30; ++ply)
        records.push_back(Record(KeyAfterPlies(LONG_GAME, ply), 1, 0, 0));
    WriteBook(records);
    Position& game = Game(LONG_GAME);
    const std::uint64_t before = game.hashKey;
    LearnFromGame(game, WHITE, 1);
    EXPECT_EQ(game.hashKey, before);
    EXPECT_EQ(game.ply, 30);
    for (int ply = 1; ply <= 30; ++ply) {
        const bool raised = ply >= 3 && ply <= 20 && ply % 2 == 1;
        EXPECT_EQ(LearnOf(KeyAfterPlies(LONG_GAME, ply)), raised ? 55 : 50) << "ply " << ply;
    }
    // A loss as Black lowers Black's plies 4 to 20.
    LearnFromGame(game, BLACK, 0);
    for (int ply = 1; ply <= 30; ++ply) {
        const int expected = ply >= 3 && ply <= 20 ? (ply % 2 == 1 ? 55 : 45) : 50;
        EXPECT_EQ(LearnOf(KeyAfterPlies(LONG_GAME, ply)), expected) << "ply " << ply;
    }
    // Each run appends the game's first 20 plies to the learning file.
    const std::string learned = ReadFile(LEARN_FILE_NAME);
    const std::size_t moves = learned.find("\n\n");
    ASSERT_NE(moves, std::string::npos) << learned;
    std::istringstream words(learned.substr(moves, learned.find('*', moves) - moves));
    int count = 0;
    for (std::string word; words >> word;) ++count;
    EXPECT_EQ(count, 20) << learned;
    EXPECT_NE(learned.find("Nf3 Nf6 Nc3 Nc6"), std::string::npos) << learned;
    EXPECT_EQ(learned.find("Kh2"), std::string::npos) << learned;
}

struct LimitCase {
    int learn;
    int outcome;
    int expected;
};

TEST_F(LearnTest, LearnValuesStayWithinZeroAnd128) {
    settings.learningMode = true;
    const std::vector<const char*> moves = {"e4", "e5", "Nf3"};
    const LimitCase cases[] = {{126, 1, 128}, {128, 1, 128}, {3, 0, 0},
                               {0, 0, 0},     {60, 2, 60},   {60, -1, 60}};
    for (const LimitCase& c : cases) {
        WriteBook({Record(KeyAfterPlies(moves, 3), 1, 0, 0, c.learn)});
        Position* game = NewGamePosition(false);
        for (const char* text : moves) MakeMove(*game, ParseSanMove(*game, text));
        LearnFromGame(*game, WHITE, c.outcome);
        FreePosition(game);
        EXPECT_EQ(ReadBook()[0].learn, c.expected) << c.learn << " outcome " << c.outcome;
    }
}

TEST_F(LearnTest, ShortGamesAndTheSwitchesOff) {
    const std::vector<const char*> moves = {"e4", "e5"};
    WriteBook({Record(KeyAfterPlies(moves, 2), 1, 0, 0), Record(KeyAfterPlies(moves, 1), 1, 0, 0)});
    const std::string book = ReadFile(BOOK_FILE_NAME);
    Position& game = Game(moves);
    // Learning mode off: nothing changes and nothing is written.
    LearnFromGame(game, WHITE, 1);
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), book);
    EXPECT_EQ(ReadFile(LEARN_FILE_NAME), "");
    // Nor from a game of Fischer random chess, even one from the standard start.
    settings.learningMode = true;
    Position* fischer = NewGamePosition(true);
    for (const char* text : moves) MakeMove(*fischer, ParseSanMove(*fischer, text));
    LearnFromGame(*fischer, WHITE, 1);
    FreePosition(fischer);
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), book);
    EXPECT_EQ(ReadFile(LEARN_FILE_NAME), "");
    // Two plies: no record changes, but the game is logged. The variant is the game's, whatever
    // the protocol's switch says.
    protocol.chess960 = true;
    LearnFromGame(game, BLACK, 1);
    protocol.chess960 = false;
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), book);
    EXPECT_NE(ReadFile(LEARN_FILE_NAME), "");
}

TEST_F(LearnTest, AMissingOrReadOnlyBookIsReportedAndLeftAlone) {
    settings.learningMode = true;
    const std::vector<const char*> moves = {"e4", "e5", "Nf3"};
    Position& game = Game(moves);
    const int level = protocol.outputLevel;
    protocol.outputLevel = 2;  // the report is at level 1
    testing::internal::CaptureStdout();
    LearnFromGame(game, WHITE, 1);
    PreferBookLines("lines.txt");  // missing line file
    WriteFile("lines.txt", "e4 e5 Nf3!\n");
    PreferBookLines("lines.txt");  // missing book
    // A directory of that name.
    mkdir(BOOK_FILE_NAME, 0755);
    LearnFromGame(game, WHITE, 1);
    PreferBookLines("lines.txt");
    rmdir(BOOK_FILE_NAME);
    // A read-only book, where the test does not run with the rights to write it anyway.
    WriteBook({Record(KeyAfterPlies(moves, 3), 1, 0, 0)});
    const std::string book = ReadFile(BOOK_FILE_NAME);
    chmod(BOOK_FILE_NAME, 0444);
    std::FILE* probe = std::fopen(BOOK_FILE_NAME, "r+b");
    const bool readOnly = probe == nullptr;
    if (probe != nullptr) std::fclose(probe);
    if (readOnly) {
        LearnFromGame(game, WHITE, 1);
        PreferBookLines("lines.txt");
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    protocol.outputLevel = level;
    const std::string failed = "Open failed opening.dat.\n";
    EXPECT_EQ(printed, failed + "Open failed lines.txt.\n" + failed + failed + failed +
                           (readOnly ? failed + failed : ""));
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME), book);
    EXPECT_EQ(ReadFile(LEARN_FILE_NAME), "");
    chmod(BOOK_FILE_NAME, 0644);
}

TEST_F(LearnTest, PreferredLinesMarkTheBookPositionsAfterTheirMarkedMoves) {
    const std::vector<const char*> moves = {"e4", "e5", "Nf3", "Nc6"};
    std::vector<BookRecord> records;
    for (int ply = 1; ply <= 4; ++ply)
        records.push_back(Record(KeyAfterPlies(moves, ply), 1, 0, 0));
    records.push_back(Record(KeyAfter({"Nf3"}), 1, 0, 0));
    WriteBook(records);
    // A comment, a line with move numbers that stops at once, a marked move outside the book, and
    // a line longer than the limit, whose rest is not read as a line of its own.
    const std::string longLine = "e4" + std::string(1100, ' ') + "Nf3!";
    WriteFile("lines.txt",
              "# Nf3! in a comment\n1. e4 e5 Nf3?\ne4 e5 Nf3! Nc6?\nd4! d5\n" + longLine + "\n");
    testing::internal::CaptureStdout();
    PreferBookLines("lines.txt");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "Book learning running ...\nBook learning OK.\n"  // 1. e4 ...
              "\n.\n.\nBook learning OK.\n"                     // e4 e5 Nf3! Nc6?
              "\n\nBook learning OK.\n"                         // d4! d5
              "\nBook learning OK.\n");                         // e4 alone
    EXPECT_EQ(LearnOf(KeyAfterPlies(moves, 1)), 50);
    EXPECT_EQ(LearnOf(KeyAfterPlies(moves, 2)), 50);
    EXPECT_EQ(LearnOf(KeyAfterPlies(moves, 3)), 100);
    EXPECT_EQ(LearnOf(KeyAfterPlies(moves, 4)), 25);
    EXPECT_EQ(LearnOf(KeyAfter({"Nf3"})), 50);
}

TEST_F(LearnTest, ShowBookPrintsTheTable) {
    Position* pos = NewGamePosition(false);
    WriteBook({Record(KeyAfter({"e4"}), 6, 2, 2, 100), Record(KeyAfter({"d4"}), 1, 1, 1, 20),
               Record(KeyAfter({"c4"}), 20, 0, 0, 25), Record(KeyAfter({"Nf3"}), 0, 0, 0)});
    testing::internal::CaptureStdout();
    ShowBook(*pos);
    std::remove(BOOK_FILE_NAME);
    ShowBook(*pos);  // no book: nothing
    const std::string printed = testing::internal::GetCapturedStdout();
    // The move as the listing writes it.
    auto line = [pos](const char* san, const char* rest) {
        char text[64];
        std::snprintf(text, sizeof text, "%6s%s\n", MoveToText(*pos, ParseSanMove(*pos, san)),
                      rest);
        return std::string(text);
    };
    EXPECT_EQ(printed,
              "\n   Move    Freq  Win   Lost  Draw  Learn\n"
              "-----------------------------------------\n" +
                  line("c4", "      20  100%    0%    0%   25") +
                  line("e4", "!     10   60%   20%   20%  100") +
                  line("d4", "?      3   33%   33%   33%   20") +
                  line("Nf3", "       0    0%    0%    0%   50") +
                  "-----------------------------------------\n\n");
    FreePosition(pos);
}

}  // namespace
