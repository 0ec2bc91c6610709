#include "search/timecontrol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "base/console.h"
#include "board/fen.h"
#include "input_pipe.h"
#include "search/searchstate.h"
#include "search/worker.h"
#include "shell/loop.h"
#include "shell/shell_fixture.h"
#include "shell/state.h"
#include "test_positions.h"

namespace {

constexpr const char* BLACK_TO_MOVE = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";

struct AllocationCase {
    int movesPerPeriod;
    int movesToGo;
    int periodTime;
    int timeLeft;
    int increment;
    int fixedMoveTime;
    int target;
    int maximum;
};

constexpr AllocationCase allocations[] = {
    {40, 40, 30000, 30000, 0, 0, 656, 2624},    // the defaults: 7/8 of an even share of the clock
    {40, 10, 30000, 30000, 0, 0, 1218, 4872},   // 13/8 of an even share of the period
    {40, 1, 30000, 1000, 0, 0, 333, 500},       // capped at half the clock, target 2/3 of that
    {40, 0, 30000, 30000, 0, 0, 750, 3000},     // no reload: the smaller of 1/30 and 1/40
    {0, 0, 30000, 60000, 200, 0, 1650, 6600},   // sudden death with increment
    {0, 0, 0, 50, 100, 0, 10, 16},              // an increment never buys more than the clock
    {0, 0, 30000, 1800, 0, 0, 30, 90},          // below 50: a short search all the same
    {0, 0, 30000, 1000, 0, 0, 25, 90},          // but not above the clock's share
    {0, 0, 30000, 100, 1, 0, 2, 33},            // a one-second game: the share, not a third
    {40, 40, 500, 500, 0, 0, 10, 90},           // but a period's clock must last to its reload
    {40, 3, 500, 60, 0, 0, 13, 20},             // near the reload: a third of what is left at most
    {0, 0, 0, 94, 0, 0, 2, 31},                 // under a second left: a third of it at most
    {40, 40, 30000, -500, 0, 0, 0, 1},          // an overdrawn clock: iterations 1 and 2 only
    {40, 40, 30000, 30000, 0, 500, 500, 500},   // a fixed time, whatever the clocks say
    {0, 0, 30000, 100, 0, 700, 700, 700},       // a fixed time also beats the short-search rule
    {40, 40, 30000, 30000, 400, 0, 956, 3824},  // three quarters of the increment on top
    {40, 40, INT_MAX, INT_MAX, 0, 0, 8640000, 8640000},  // no overflow: a day at most
    {40, 40, 30000, 30000, 0, INT_MAX, 8640000, 8640000},
};

// The allocation rule itself, without the overhead of the link to the interface.
class ClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        searchLimits = {};
        settings.moveOverhead = 0;
    }
    void TearDown() override {
        searchLimits = {};
        settings.moveOverhead = Settings{}.moveOverhead;
    }
};

// The overhead comes off the clock before the rule shares it out, in every kind of time control;
// a fixed time a move keeps its own margin.
TEST_F(ClockTest, TheMoveOverheadComesOffTheClock) {
    Board black(BLACK_TO_MOVE);
    struct Case {
        int movesPerPeriod, timeLeft, increment, overheadMs, target, maximum;
    };
    const Case cases[] = {
        {0, 300, 0, 0, 7, 90},       // 3 s sudden death
        {0, 300, 0, 1000, 5, 66},    // with 1 s of overhead the rule sees 2 s
        {0, 300, 0, 5000, 0, 1},     // an overhead past the clock leaves nothing
        {40, 6000, 0, 0, 131, 524},  // 40 moves in 5 minutes, 60 s left
        {40, 6000, 0, 1000, 129, 516},
    };
    for (const Case& c : cases) {
        searchLimits.movesPerPeriod = c.movesPerPeriod;
        searchLimits.movesToGo[BLACK] = c.movesPerPeriod;
        searchLimits.timeLeft[BLACK] = c.timeLeft;
        searchLimits.increment = c.increment;
        settings.moveOverhead = c.overheadMs;
        int target = 0, maximum = 0;
        AllocateTime(*black, target, maximum);
        EXPECT_EQ(target, c.target) << c.timeLeft << " " << c.overheadMs;
        EXPECT_EQ(maximum, c.maximum) << c.timeLeft << " " << c.overheadMs;
    }
}

TEST_F(ClockTest, AllocateTimeFollowsTheClockOfTheSideToMove) {
    Board black(BLACK_TO_MOVE);
    for (const AllocationCase& c : allocations) {
        searchLimits.movesPerPeriod = c.movesPerPeriod;
        searchLimits.movesToGo[WHITE] = 40;
        searchLimits.movesToGo[BLACK] = c.movesToGo;
        searchLimits.periodTime = c.periodTime;
        searchLimits.timeLeft[WHITE] = 30000;
        searchLimits.timeLeft[BLACK] = c.timeLeft;
        searchLimits.increment = c.increment;
        searchLimits.fixedMoveTime = c.fixedMoveTime;
        int target = 0;
        int maximum = 0;
        AllocateTime(*black, target, maximum);
        EXPECT_EQ(target, c.target) << c.movesToGo << " " << c.timeLeft << " " << c.increment;
        EXPECT_EQ(maximum, c.maximum) << c.movesToGo << " " << c.timeLeft << " " << c.increment;
    }
}

struct ClockCase {
    int movesToGo;
    int timeLeft;
    int increment;
    int used;
    int movesToGoAfter;
    int timeLeftAfter;
};

constexpr ClockCase clockCases[] = {
    {40, 30000, 0, 700, 39, 29300},
    {1, 500, 0, 300, 40, 30200},    // the 40th move: the clock is reloaded with the period
    {0, 9000, 200, 500, 0, 8700},   // no period: only the increment and the time used
    {2, 1000, 100, 1200, 1, -100},  // overdrawn, still charged
};

TEST_F(ClockTest, UpdateClockChargesTheSideToMoveAndReloadsAtThePeriodEnd) {
    Board white(START_FEN);
    for (const ClockCase& c : clockCases) {
        searchLimits.movesToGo[WHITE] = c.movesToGo;
        searchLimits.timeLeft[WHITE] = c.timeLeft;
        searchLimits.increment = c.increment;
        UpdateClock(*white, c.used);
        EXPECT_EQ(searchLimits.movesToGo[WHITE], c.movesToGoAfter) << c.movesToGo << " " << c.used;
        EXPECT_EQ(searchLimits.timeLeft[WHITE], c.timeLeftAfter) << c.movesToGo << " " << c.used;
        EXPECT_EQ(searchLimits.movesToGo[BLACK], 40);
        EXPECT_EQ(searchLimits.timeLeft[BLACK], 30000);
    }
}

// A search in iteration 3 whose clock marks lie far from now: the time rules give the same
// answer however long the test takes.
class PollTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        protocol.uciMode = false;
        protocol.xboardMode = true;
        savedLevel_ = protocol.outputLevel;
        protocol.outputLevel =
            0;  // the handlers run from the poll print nothing into the test's output
        thread_ = AllocSearchWorker(shell.gamePosition);
        thread_->iteration = 3;
        thread_->stats.nodes = 1;
        searchControl.pollInterval = 500;
        searchControl.firstMovePending = 0;
        MarkTimes(500, 1000, 5000);
    }
    void TearDown() override {
        FreeSearchWorker(thread_);
        protocol.outputLevel = savedLevel_;
        ResetSearchRecords();
        ShellTest::TearDown();
    }
    // The search started ago centiseconds before now, with these target and maximum times.
    static void MarkTimes(int ago, int target, int maximum) {
        searchControl.searchStart = TickCount() - static_cast<std::uint32_t>(ago);
        searchControl.targetEnd = searchControl.searchStart + static_cast<std::uint32_t>(target);
        searchControl.softEnd =
            searchControl.searchStart + static_cast<std::uint32_t>(target * 90 / 100);
        searchControl.hardEnd = searchControl.searchStart + static_cast<std::uint32_t>(maximum);
    }
    // A poll of a search that has not stopped yet: a poll that decides to stop raises the
    // search's stop, as the searches see it.
    int Poll(const std::string& text) {
        input_.Write(text);
        return PollQuietly();
    }
    int PollQuietly() {
        searchControl.nextPollAt = 0;
        searchControl.abortSearch = 0;
        const int stop = PollInput(*thread_);
        EXPECT_EQ(searchControl.abortSearch != 0, stop != 0);
        return stop;
    }

    InputPipe input_;
    SearchWorker* thread_ = nullptr;
    int savedLevel_ = 1;
};

TEST_F(PollTest, ReadsTheClockAndInputOnlyAfterPollIntervalNodes) {
    input_.Write("post\n");
    thread_->stats.nodes = 100;
    thread_->stats.qnodes = 20;
    searchControl.nextPollAt = 120;
    EXPECT_EQ(PollInput(*thread_), 0);
    EXPECT_FALSE(protocol.post);
    EXPECT_NE(InputWaiting(), 0);
    thread_->stats.nodes = 101;
    EXPECT_EQ(PollInput(*thread_), 0);
    EXPECT_TRUE(protocol.post);
    EXPECT_EQ(searchControl.nextPollAt, 500 + 101 + 20);
    EXPECT_EQ(searchControl.showOutput, 1);
}

TEST_F(PollTest, AnAbortedSearchStopsWithoutReadingInput) {
    input_.Write("post\n");
    searchControl.abortSearch = 1;
    searchControl.nextPollAt = 0;
    EXPECT_EQ(PollInput(*thread_), 1);
    EXPECT_FALSE(protocol.post);
    EXPECT_NE(InputWaiting(), 0);
}

TEST_F(PollTest, CommandsThatRunWhileSearchingRunAndOthersAreDropped) {
    shell.loopState = LoopThink;          // the engine thinks on its own move
    EXPECT_EQ(Poll("level 0 1 0\n"), 0);  // not while searching: dropped, not queued
    EXPECT_EQ(searchLimits.movesPerPeriod, 40);
    EXPECT_EQ(Poll("easy\n"), 0);
    EXPECT_FALSE(settings.ponder);
    EXPECT_EQ(Poll("time 4321\n"), 0);  // the engine's own clock: White's, White thinking
    EXPECT_EQ(searchLimits.timeLeft[WHITE], 4321);
    EXPECT_EQ(Poll("otim 1234\n"), 0);
    EXPECT_EQ(searchLimits.timeLeft[BLACK], 1234);
    EXPECT_EQ(Poll("ping 7\n"), 0);
    EXPECT_EQ(shell.pendingPing, 7);
    EXPECT_EQ(Poll("e2e4\n"), 0);  // a move while thinking on the engine's own move
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(Poll("setboard 8/8/8/8/8/8/8/K6k w - -\n"), 0);
    EXPECT_EQ(Game().pieces[WHITE][PAWN], Board(START_FEN)->pieces[WHITE][PAWN]);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    EXPECT_EQ(searchControl.abortSearch, 0);
}

TEST_F(PollTest, MoveNowAndForceStopTheSearchWhichStillMoves) {
    EXPECT_EQ(Poll("?\n"), 1);
    EXPECT_EQ(searchControl.abortSearch, 1);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    searchControl.abortSearch = 0;
    shell.forceMode = false;
    EXPECT_EQ(Poll("force\n"), 1);
    EXPECT_TRUE(shell.forceMode);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
}

TEST_F(PollTest, CommandsThatEndTheSearchLeaveItStopped) {
    struct EndCase {
        const char* line;
        int plyAfter;
        int loopStateAfter;
    };
    constexpr EndCase endCases[] = {
        {"new\n", 0, LoopIdle},
        {"undo\n", 1, LoopThink},
        {"exit\n", 2, LoopIdle},
    };
    for (const EndCase& c : endCases) {
        FreePosition(shell.gamePosition);
        shell.gamePosition = NewGamePosition(false);
        ASSERT_TRUE(Run("e2e4"));
        ASSERT_TRUE(Run("e7e5"));
        shell.loopState = LoopThink;
        searchControl.searchMode = ModeThink;
        EXPECT_EQ(Poll(c.line), 1) << c.line;
        EXPECT_EQ(searchControl.searchMode, ModeStopped) << c.line;
        EXPECT_EQ(Game().ply, c.plyAfter) << c.line;
        EXPECT_EQ(shell.loopState, c.loopStateAfter) << c.line;
    }
}

TEST_F(PollTest, TheExpectedMoveTurnsPonderingIntoATimedSearch) {
    searchControl.searchMode = ModePonder;
    searchControl.ponder.expectedMove = LegalMove(Game(), "e2e4");
    searchControl.hardEnd = UINT32_MAX;
    EXPECT_EQ(Poll("e4\n"), 0);  // the hit in algebraic notation, before the time is up
    EXPECT_EQ(searchControl.ponder.ponderHit, 1);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    EXPECT_EQ(searchControl.ponderHitTime, searchControl.lastPollTime);
    EXPECT_EQ(searchControl.ponder.receivedMove, 0u);
    EXPECT_EQ(Game().ply, 0);  // Ponder plays it, not the poll

    searchControl.searchMode = ModePonder;
    searchControl.stopAtPonderHit = 1;
    EXPECT_EQ(Poll("e2e4\n"), 1);  // the pondering has used up the time already
    EXPECT_EQ(searchControl.searchMode, ModeThink);

    searchControl.searchMode = ModePonder;
    searchControl.stopAtPonderHit = 0;
    MarkTimes(1500, 1000, 1200);
    EXPECT_EQ(Poll("e2e4\n"), 1);  // past the maximum
}

TEST_F(PollTest, AnotherMoveEndsPonderingAndPredictingAndIsRemembered) {
    const Move d4 = LegalMove(Game(), "d2d4");
    searchControl.searchMode = ModePonder;
    searchControl.ponder.expectedMove = LegalMove(Game(), "e2e4");
    searchControl.ponder.ponderHit = 1;
    EXPECT_EQ(Poll("d2d4\n"), 1);
    EXPECT_EQ(searchControl.ponder.ponderHit, 0);
    EXPECT_EQ(searchControl.ponder.receivedMove, d4);
    EXPECT_EQ(searchControl.searchMode, ModePonder);

    searchControl.ponder.receivedMove = 0;
    searchControl.searchMode = ModePredict;
    EXPECT_EQ(Poll("d4\n"), 1);
    EXPECT_EQ(searchControl.ponder.receivedMove, d4);
    EXPECT_EQ(Game().ply, 0);
}

TEST_F(PollTest, AMoveInAnalysisIsPlayedOnTheGamePositionExceptUnderUci) {
    searchControl.searchMode = ModeAnalyse;
    EXPECT_EQ(Poll("e2e4\n"), 1);
    EXPECT_EQ(Game().ply, 1);
    protocol.uciMode = true;
    protocol.xboardMode = false;
    EXPECT_EQ(Poll("e7e5\n"), 0);  // the infinite go searches the game position itself
    EXPECT_EQ(Game().ply, 1);
}

// An option sent during a search is taken (the search goes on with what it started with).
TEST_F(PollTest, UnderUciOnlyStopPonderhitAndQuitAreActedOn) {
    protocol.uciMode = true;
    protocol.xboardMode = false;
    searchControl.searchMode = ModeAnalyse;
    EXPECT_EQ(Poll("setoption name DrawScore value 50\n"), 0);
    EXPECT_EQ(settings.drawScore, 50);
    EXPECT_EQ(Poll("position startpos moves e2e4\n"), 0);
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(Poll("stop\n"), 1);
    EXPECT_EQ(searchControl.searchMode, ModeStopped);
}

TEST_F(PollTest, TheEndOfInputStopsTheSearchAndEndsTheLoop) {
    searchControl.searchMode = ModeAnalyse;
    shell.loopState = LoopAnalyse;
    input_.CloseWriter();
    EXPECT_EQ(PollQuietly(), 1);
    EXPECT_EQ(searchControl.searchMode, ModeStopped);
    EXPECT_EQ(shell.loopState, LoopQuit);
}

TEST_F(PollTest, TheEndOfInputLetsATimedSearchRunToItsEnd) {
    shell.loopState = LoopThink;
    input_.CloseWriter();
    EXPECT_EQ(PollQuietly(), 0);  // before the target
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    EXPECT_EQ(shell.loopState, LoopQuit);  // the loop ends after the move
    MarkTimes(1500, 1000, 5000);
    EXPECT_EQ(PollQuietly(), 1);
}

TEST_F(PollTest, ALongLineIsReadWhole) {
    EXPECT_EQ(Poll(std::string(3000, ' ') + "post\n"), 0);
    EXPECT_TRUE(protocol.post);
    EXPECT_EQ(InputWaiting(), 0);
}

// What the user does while the engine ponders or analyses stops that search and is done when it
// has ended; while the engine thinks on its own move (and under UCI) it is dropped.
TEST_F(PollTest, CommandsThatCannotRunDuringPonderOrAnalysisStopItAndWait) {
    const std::string setboard = "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n";
    for (int mode : {ModePonder, ModePredict, ModeAnalyse}) {
        searchControl.searchMode = mode;
        EXPECT_EQ(Poll(setboard), 1) << mode;
        EXPECT_EQ(searchControl.searchMode, ModeStopped) << mode;
        EXPECT_EQ(Game().pieces[WHITE][PAWN], Board(START_FEN)->pieces[WHITE][PAWN]) << mode;
    }
    searchControl.searchMode = ModeThink;
    EXPECT_EQ(Poll(setboard), 0);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    protocol.uciMode = true;
    protocol.xboardMode = false;
    searchControl.searchMode = ModeAnalyse;
    EXPECT_EQ(Poll("position startpos moves e2e4\n"), 0);
    EXPECT_EQ(searchControl.searchMode, ModeAnalyse);
}

struct StopCase {
    const char* name;
    int mode;
    int iteration;
    int ago;  // centiseconds since the search start; the target is 1000 and the maximum 5000
    int maximum;
    int firstPending;
    int failLow;
    int scoreDrop;
    int stop;
};

constexpr StopCase clockStopCases[] = {
    {"before the target", ModeThink, 3, 500, 5000, 0, 0, 0, 0},
    {"past the target", ModeThink, 3, 1500, 5000, 0, 0, 0, 1},
    {"past 90% with the first move pending", ModeThink, 3, 950, 5000, 1, 0, 0, 1},
    {"before 90% with the first move pending", ModeThink, 3, 850, 5000, 1, 0, 0, 0},
    {"iterations 1 and 2 run past the target", ModeThink, 2, 4000, 5000, 0, 0, 0, 0},
    {"but not past the maximum", ModeThink, 1, 6000, 5000, 0, 0, 0, 1},
    {"past the maximum", ModeThink, 3, 6000, 5000, 0, 0, 0, 1},
    {"a score drop allows twice the target", ModeThink, 3, 1500, 5000, 0, 0, 1, 0},
    {"a score drop ends at twice the target", ModeThink, 3, 2500, 5000, 0, 0, 1, 1},
    {"a fail low allows three times the target", ModeThink, 3, 2500, 5000, 0, 1, 0, 0},
    {"a fail low ends at three times the target", ModeThink, 3, 3500, 5000, 0, 1, 0, 1},
    {"a fail low never passes the maximum", ModeThink, 3, 2500, 2000, 0, 1, 0, 1},
    {"pondering has no time limit", ModePonder, 5, 6000, 5000, 0, 0, 0, 0},
    {"predicting has no time limit", ModePredict, 5, 6000, 5000, 0, 0, 0, 0},
    {"analysing has no time limit", ModeAnalyse, 5, 6000, 5000, 0, 0, 0, 0},
};

TEST_F(PollTest, TheClockRulesOfATimedSearch) {
    for (const StopCase& c : clockStopCases) {
        searchControl.searchMode = c.mode;
        thread_->iteration = c.iteration;
        MarkTimes(c.ago, 1000, c.maximum);
        searchControl.firstMovePending = c.firstPending;
        searchControl.rootFailLow = c.failLow;
        searchResult.lastScore = c.scoreDrop != 0 ? 100 : 0;
        searchResult.currentScore = 0;
        EXPECT_EQ(PollQuietly(), c.stop) << c.name;
    }
}

}  // namespace
