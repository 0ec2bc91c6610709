#include "shell/uci.h"

#include <string>

#include "shell/console.h"
#include "shell/shell_fixture.h"

namespace {

constexpr int A2 = 8, E4 = 28, E5 = 36, E2 = 12;

class UciTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        outputLevel = 0;
    }
};

TEST_F(UciTest, SetOptionSetsTheKnownOptions) {
    Run("setoption name Hash value 64");
    EXPECT_STREQ(settings.hashSize, "64");
    Run("SETOPTION NAME hash VALUE 1234567890123456789012345678901234567890");
    EXPECT_STREQ(settings.hashSize, "1234567890123456789012345678901");  // cut to fit
    Run("setoption name DrawScore value 25");
    EXPECT_EQ(settings.drawScore, 25);
    Run("setoption name NalimovCache value 16");
    EXPECT_EQ(settings.tbCache, 16);
    Run("setoption name NalimovPath value /tb/five men");
    EXPECT_STREQ(settings.tbPath, "/tb/five");
    Run("setoption name PlayStyle value solid");
    EXPECT_EQ(settings.playStyle, 0);
    Run("setoption name PlayStyle value Wild");
    EXPECT_EQ(settings.playStyle, 0);
    Run("setoption name PlayStyle value ACTIVE");
    EXPECT_EQ(settings.playStyle, 2);
    Run("setoption name Ponder value false");
    for (const char* option : {"UseBook", "UseLearnBook", "LearningMode"}) {
        Run(std::string("setoption name ") + option + " value True");
        Run(std::string("setoption name ") + option + " value false");
    }
    EXPECT_TRUE(settings.useBook);  // false never switches the book back off
    EXPECT_TRUE(settings.useLearnBook);
    EXPECT_TRUE(settings.learningMode);
}

TEST_F(UciTest, MalformedSetOptionChangesNothing) {
    for (const char* line : {"setoption", "setoption nam Hash value 64", "setoption name Hash 64",
                             "setoption name Hash value", "setoption name",
                             "setoption name Clear Hash", "setoption name Unknown value 64"}) {
        ASSERT_TRUE(Run(line)) << line;
        EXPECT_STREQ(settings.hashSize, "8") << line;
    }
}

TEST_F(UciTest, PositionSetsUpAndPlaysTheMoves) {
    struct {
        const char* line;
        int ply;
        int square;
        int code;
    } cases[] = {
        {"position fen 8/8/8/8/8/8/8/K6k w - - moves a1a2", 1, A2, KING},
        {"position fen 8/8/8/8/8/8/8/K6k w - - 0 1 moves a1a2", 1, A2, KING},
        {"position startpos moves e2e4 xyz e7e5", 2, E5, -PAWN},
        {"position startpos", 0, E2, PAWN},
        {"POSITION STARTPOS Moves e2e4", 1, E4, PAWN},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(c.line)) << c.line;
        EXPECT_EQ(Game().ply, c.ply) << c.line;
        EXPECT_EQ(Game().board[c.square], c.code) << c.line;
    }
    EXPECT_EQ(Game().bookMisses[WHITE], 0);  // only startpos allows the book
    Run("position fen 8/8/8/8/8/8/8/K6k w - -");
    EXPECT_EQ(Game().bookMisses[WHITE], 3);
}

TEST_F(UciTest, PositionKeepsTheGameWhenItNamesNoPlayablePosition) {
    Run("position startpos moves e2e4");
    for (const char* line :
         {"position fen 8/8/8/8 w moves", "position fen 8/8/8/8/8/8/8/8 w - - moves a1a2",
          "position fen k7/8/8/8/8/8/8/K6q b - - moves a8a7", "position", "position xyz moves e7e5",
          "position moves e7e5"}) {
        ASSERT_TRUE(Run(line)) << line;
        EXPECT_EQ(Game().ply, 1) << line;
        EXPECT_EQ(Game().board[E4], PAWN) << line;
    }
}

TEST_F(UciTest, PositionCutsAMoveListLongerThanTheHistory) {
    std::string line = "position startpos moves";
    const char* shuffle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    for (int i = 0; i < HISTORY_SIZE + 200; ++i) line += shuffle[i % 4];
    ASSERT_TRUE(Run(line));
    EXPECT_EQ(Game().ply, HISTORY_SIZE - 1);
    EXPECT_FALSE(HistoryHasRoom(Game()));
}

TEST_F(UciTest, UciCommandSelectsUciAndForceMode) {
    shell.uciMode = false;
    shell.forceMode = false;
    std::string line = "uci";
    const ParsedLine* parsed = ParseUciLine(line.data());
    ASSERT_NE(parsed, nullptr);
    ExecuteLine(*parsed);
    EXPECT_TRUE(shell.uciMode);
    EXPECT_TRUE(shell.forceMode);
}

}  // namespace
