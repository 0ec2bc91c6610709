#include "shell/xboard.h"

#include <climits>

#include "base/console.h"
#include "board/keys.h"
#include "records/setup.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"
#include "shell/shell_fixture.h"

namespace {

constexpr int E2 = 12, E7 = 52, G7 = 54;

class XboardTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        protocol.uciMode = false;
        protocol.xboardMode = true;
        protocol.outputLevel =
            0;  // the board displays and messages of the handlers stay off the console
        searchLimits.movesPerPeriod = searchLimits.periodTime = searchLimits.increment = -1;
        searchLimits.movesToGo[WHITE] = searchLimits.movesToGo[BLACK] =
            searchLimits.timeLeft[WHITE] = searchLimits.timeLeft[BLACK] = -1;
    }
};

TEST_F(XboardTest, LevelSetsTheTimeControl) {
    struct {
        const char* line;
        int moves, period, increment;
    } cases[] = {
        {"level 40 5 0", 40, 30000, 0},
        {"level 0 2 12", 0, 12000, 1200},
        {"level 0 5:30 3", 0, 33000, 300},  // minutes and seconds, as XBoard writes them
        {"level 0 0:10 0.1", 0, 1000, 10},  // a fraction of a second of increment
        {"level 40 0:30 1.25", 40, 3000, 125},
        {"level\t30  1", 30, 6000, 0},                       // a missing increment counts as 0
        {"level 1 99999999 99999999", 1, INT_MAX, INT_MAX},  // clamped, never overflowing
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(c.line)) << c.line;
        EXPECT_EQ(searchLimits.movesPerPeriod, c.moves) << c.line;
        EXPECT_EQ(searchLimits.movesToGo[WHITE], c.moves) << c.line;
        EXPECT_EQ(searchLimits.movesToGo[BLACK], c.moves) << c.line;
        EXPECT_EQ(searchLimits.periodTime, c.period) << c.line;
        EXPECT_EQ(searchLimits.timeLeft[WHITE], c.period) << c.line;
        EXPECT_EQ(searchLimits.timeLeft[BLACK], c.period) << c.line;
        EXPECT_EQ(searchLimits.increment, c.increment) << c.line;
    }
}

TEST_F(XboardTest, LevelWithoutMovesAndBaseChangesNothing) {
    for (const char* line : {"level", "level 40", "level x 5 0", "level 40 y 0", "level   "}) {
        ASSERT_TRUE(Run(line)) << line;
        EXPECT_EQ(searchLimits.movesPerPeriod, -1) << line;
        EXPECT_EQ(searchLimits.periodTime, -1) << line;
    }
}

// time is the engine's clock and otim its opponent's, whichever colour the engine turns out to
// play: while idle they wait until it thinks; while it thinks or ponders they count at once.
TEST_F(XboardTest, TimeAndOtimSetTheEnginesAndTheOpponentsClock) {
    Run("time 6000");
    Run("otim 4500");
    for (const char* line : {"time", "time ", "time abc", "otim x"}) Run(line);
    EXPECT_EQ(searchLimits.timeLeft[WHITE], -1);
    EXPECT_EQ(searchLimits.timeLeft[BLACK], -1);
    ApplyEngineClocks(WHITE);  // the engine thinks for White
    EXPECT_EQ(searchLimits.timeLeft[WHITE], 6000);
    EXPECT_EQ(searchLimits.timeLeft[BLACK], 4500);
    ApplyEngineClocks(BLACK);  // used once: the engine's own count goes on from there
    EXPECT_EQ(searchLimits.timeLeft[WHITE], 6000);
    EXPECT_EQ(searchLimits.timeLeft[BLACK], 4500);

    shell.loopState = LoopPonder;  // White to move: the engine ponders for Black
    Run("time 300");
    EXPECT_EQ(searchLimits.timeLeft[BLACK], 300);
    shell.loopState = LoopThink;
    Run("otim 200");
    EXPECT_EQ(searchLimits.timeLeft[BLACK], 200);
    EXPECT_EQ(searchLimits.timeLeft[WHITE], 6000);
}

TEST_F(XboardTest, StAndSdSetAFixedTimeAndADepth) {
    struct {
        const char* line;
        int fixedMoveTime;
        int depthLimit;
    } cases[] = {
        {"st 1", 90, MAX_PLY},  // a margin for sending the move in time
        {"st 30", 2850, MAX_PLY}, {"st 0", 0, MAX_PLY},
        {"st -5", 0, MAX_PLY},    {"st 99999999", 8208000, 63},
        {"st x", 0, MAX_PLY},     {"sd 6", 0, 7},  // iterations 1 to 6
        {"sd 1", 0, 2},           {"sd 999", 0, MAX_PLY + 1},
        {"sd -3", 0, 2},          {"sd", 0, MAX_PLY},
    };
    for (const auto& c : cases) {
        searchLimits.fixedMoveTime = 0;
        searchLimits.depthLimit = MAX_PLY;
        ASSERT_TRUE(Run(c.line)) << c.line;
        EXPECT_EQ(searchLimits.fixedMoveTime, c.fixedMoveTime) << c.line;
        EXPECT_EQ(searchLimits.depthLimit, c.depthLimit) << c.line;
    }
    Run("st 5");
    Run("level 40 5 0");  // a time control replaces the fixed time
    EXPECT_EQ(searchLimits.fixedMoveTime, 0);
    Run("sd 5");
    Run("new");  // and a depth limit holds for one game
    EXPECT_EQ(searchLimits.depthLimit, MAX_PLY);
    searchLimits.fixedMoveTime = 0;
}

TEST_F(XboardTest, WhiteAndBlackSwitchOnlyTheSideToMove) {
    const std::uint64_t key = Game().hashKey;
    Run("white");
    EXPECT_EQ(Game().side, static_cast<std::uint32_t>(WHITE));
    EXPECT_EQ(Game().hashKey, key);
    Run("black");
    EXPECT_EQ(Game().side, static_cast<std::uint32_t>(BLACK));
    EXPECT_EQ(Game().hashKey, key ^ sideKey);
    Run("black");
    EXPECT_EQ(Game().hashKey, key ^ sideKey);
    Run("white");
    EXPECT_EQ(Game().hashKey, key);
    EXPECT_TRUE(shell.forceMode);
}

// The variant names the game on the board too: an interface that plays on from the start new
// set up, without a setboard, gets castling written as that variant writes it.
TEST_F(XboardTest, VariantAppliesToTheGameOnTheBoard) {
    Run("variant fischerandom");
    EXPECT_TRUE(Game().chess960);
    Run("variant crazyhouse");
    EXPECT_TRUE(Game().chess960);
    Run("variant normal");
    EXPECT_FALSE(Game().chess960);
}

// A flip sets the position up anew: the rights keep their rooks, the inner one on its wing too.
TEST_F(XboardTest, WhiteAndBlackKeepTheRooksOfFischerRandomRights) {
    Run("variant fischerandom");
    ASSERT_TRUE(Run("setboard rr2k3/8/8/8/8/8/8/RR2K2R w HBb - 0 1"));
    const std::uint64_t key = Game().hashKey;
    Run("black");
    EXPECT_EQ(Game().hashKey, key ^ sideKey);
    EXPECT_EQ(Game().castling, CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG | CASTLE_BLACK_LONG);
    EXPECT_EQ(Game().castleRook[castleLongIndex[WHITE]], 1);       // b1
    EXPECT_EQ(Game().castleRook[castleLongIndex[BLACK]], 56 + 1);  // b8
}

TEST_F(XboardTest, UndoAndRemoveNeverGoPastTheStart) {
    const std::uint64_t start = Game().hashKey;
    Run("undo");
    Run("remove");
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(Game().hashKey, start);
    EXPECT_EQ(Game().board[E2], PAWN);

    for (const char* move : {"e4", "e5", "Nf3"}) ASSERT_TRUE(Run(move)) << move;
    Run("remove");
    EXPECT_EQ(Game().ply, 1);
    EXPECT_EQ(Game().board[E7], -PAWN);
    EXPECT_EQ(Game().board[G1], KNIGHT);
    Run("undo");
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(Game().hashKey, start);
    Run("e4");
    Run("remove");  // one move to take back: the second take-back is refused
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(Game().hashKey, start);
}

TEST_F(XboardTest, BkTogglesTheBook) {
    Run("bk");
    EXPECT_TRUE(settings.useBook);
    Run("bk");
    EXPECT_FALSE(settings.useBook);
}

TEST_F(XboardTest, NewKeepsAnalysisAndClearsForceMode) {
    Run("e4");
    Run("analyze");
    EXPECT_EQ(shell.loopState, LoopAnalyse);
    Run("new");
    EXPECT_EQ(shell.loopState, LoopAnalyse);
    EXPECT_FALSE(shell.forceMode);
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(Game().bookMisses[WHITE], 0);
    Run("exit");
    EXPECT_EQ(shell.loopState, LoopIdle);
    shell.loopState = LoopPonder;
    Run("new");
    EXPECT_EQ(shell.loopState, LoopIdle);
}

TEST_F(XboardTest, FlagSettersAndSearchControls) {
    searchControl.abortSearch = 0;
    Run("go");
    EXPECT_FALSE(shell.forceMode);
    EXPECT_EQ(shell.loopState, LoopThink);
    Run("force");
    EXPECT_TRUE(shell.forceMode);
    EXPECT_EQ(searchControl.abortSearch, 1);
    searchControl.abortSearch = 0;
    Run("?");
    EXPECT_EQ(searchControl.abortSearch, 1);
    searchControl.abortSearch = 0;
    Run("easy");
    EXPECT_FALSE(settings.ponder);
    Run("hard");
    EXPECT_TRUE(settings.ponder);
    Run("post");
    EXPECT_TRUE(protocol.post);
    Run("nopost");
    EXPECT_FALSE(protocol.post);
    Run("ping 17");
    EXPECT_EQ(shell.pendingPing, 17);
    Run("ping");
    EXPECT_EQ(shell.pendingPing, 17);
}

// The protocol has no rating command: the playing level comes as the options its features
// announce, the switch as 1 or 0, the rating within the levels' range.
TEST_F(XboardTest, OptionsSetThePlayingLevel) {
    Run("option UCI_LimitStrength=1");
    EXPECT_TRUE(settings.limitStrength);
    Run("option UCI_Elo=1600");
    EXPECT_EQ(settings.uciElo, 1600);
    Run("option UCI_Elo=99999");
    EXPECT_EQ(settings.uciElo, LEVEL_ELO_MAX);
    Run("option UCI_Elo=-5");
    EXPECT_EQ(settings.uciElo, LEVEL_ELO_MIN);
    Run("option UCI_Elo=");
    Run("option UCI_Elo");
    EXPECT_EQ(settings.uciElo, LEVEL_ELO_MIN);
    Run("option UCI_LimitStrength=0");
    EXPECT_FALSE(settings.limitStrength);
}

TEST_F(XboardTest, SetboardReplacesOnlyByAPlayablePosition) {
    Run("setboard 7k/6Q1/6K1/8/8/8/8/8 b - -");
    EXPECT_EQ(Game().board[G7], QUEEN);
    EXPECT_EQ(Game().side, static_cast<std::uint32_t>(BLACK));
    EXPECT_STREQ(GameResultText(Game()), "1-0 {White mates}");
    for (const char* line : {"setboard 8/8/8/8/8/8/8/8 w - -", "setboard", "setboard \x01\xff",
                             "setboard k7/8/8/8/8/8/8/K6q b - -"}) {
        Run(line);
        EXPECT_EQ(Game().board[G7], QUEEN) << line;
    }
}

}  // namespace
