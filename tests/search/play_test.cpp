#include "search/play.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/console.h"
#include "board/fen.h"
#include "input_pipe.h"
#include "search/hash.h"
#include "search/output.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"
#include "shell/shell_fixture.h"
#include "shell/state.h"
#include "test_positions.h"

namespace {

constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
constexpr const char* WHITE_MATED = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -";

// The game position in xboard mode, a quiet console and an input pipe the test fills before
// the search starts, so that the first poll (at the first node) reads it. A depth limit keeps a
// search that missed its input from running on.
class PlayTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        protocol.uciMode = false;
        protocol.xboardMode = true;
        shell.forceMode = false;
        savedLevel_ = protocol.outputLevel;
        protocol.outputLevel = 0;
        SizeHashTables(1);
        AllocateHashTables();
        input_ = std::make_unique<InputPipe>();
        searchLimits.depthLimit = 7;
        searchLimits.fixedMoveTime = 5;
        searchResult.resignCountdown = RESIGN_COUNTDOWN;
    }
    void TearDown() override {
        input_.reset();
        FreeHashTables();
        protocol.outputLevel = savedLevel_;
        ResetSearchRecords();
        ShellTest::TearDown();
    }
    void SetGame(const char* fen) {
        FreePosition(shell.gamePosition);
        shell.gamePosition = NewPositionFromFen(fen, false);
        ASSERT_NE(shell.gamePosition, nullptr);
    }
    void Input(const std::string& text) { input_->Write(text); }
    // The coordinate text of the last move made on the game position.
    static std::string LastMove() {
        const Position& pos = Game();
        return pos.history > pos.historyBase ? MoveToText(pos, (pos.history - 1)->move) : "";
    }

    std::unique_ptr<InputPipe> input_;
    int savedLevel_ = 1;
};

TEST_F(PlayTest, PlayMovePlaysTheSearchedMoveAndChargesTheClock) {
    SetGame(AFTER_E4);
    PlayMove(Game(), 0);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    EXPECT_EQ(Game().ply, 1);
    EXPECT_EQ(Game().side, static_cast<std::uint32_t>(WHITE));
    EXPECT_EQ(searchLimits.movesToGo[BLACK], 39);
    EXPECT_EQ(searchLimits.timeLeft[BLACK],
              30000 - static_cast<int>(searchControl.lastPollTime - searchControl.searchStart));
    EXPECT_EQ(searchLimits.movesToGo[WHITE], 40);
}

TEST_F(PlayTest, PlayMovePlaysNothingWithoutAMoveOrAfterAStoppingCommand) {
    SetGame(WHITE_MATED);
    PlayMove(Game(), 0);
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(searchLimits.movesToGo[WHITE], 40);

    SetGame(AFTER_E4);
    Input("undo\n");  // nothing to take back: only the stop remains
    PlayMove(Game(), 0);
    EXPECT_EQ(searchControl.searchMode, ModeStopped);
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(searchLimits.movesToGo[BLACK], 40);
}

TEST_F(PlayTest, APonderHitPlaysTheExpectedMoveAndTheAnswer) {
    ASSERT_TRUE(Run("e2e4"));
    searchResult.ponderMove = LegalMove(Game(), "e7e5");
    Input("e7e5\n");
    EXPECT_EQ(Ponder(Game()), 2);
    EXPECT_EQ(searchControl.ponder.ponderHit, 1);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    EXPECT_EQ(Game().ply, 3);
    EXPECT_EQ(Game().side, static_cast<std::uint32_t>(BLACK));
    EXPECT_EQ(MoveToText(Game(), (Game().history - 2)->move), std::string("e7e5"));
    EXPECT_EQ(searchLimits.movesToGo[WHITE], 39);  // the engine's clock is charged
    EXPECT_EQ(searchLimits.movesToGo[BLACK], 40);
}

TEST_F(PlayTest, AnotherMoveEndsPonderingWithThatMoveOnTheBoard) {
    ASSERT_TRUE(Run("e2e4"));
    searchResult.ponderMove = LegalMove(Game(), "e7e5");
    Input("c7c5\n");
    EXPECT_EQ(Ponder(Game()), 1);
    EXPECT_EQ(Game().ply, 2);
    EXPECT_EQ(LastMove(), "c7c5");
    EXPECT_EQ(searchLimits.movesToGo[WHITE], 40);
}

TEST_F(PlayTest, WithoutAValidPonderMoveAPredictionSearchRunsFirst) {
    ASSERT_TRUE(Run("e2e4"));
    searchResult.ponderMove = LegalMove(Game(), "e7e5");
    ASSERT_TRUE(Run("e7e5"));  // the stale prediction is White's move no longer
    Input("g1f3\n");
    EXPECT_EQ(Ponder(Game()), 1);
    EXPECT_EQ(searchControl.searchMode, ModePredict);
    EXPECT_EQ(LastMove(), "g1f3");

    // A pinned bishop's move is pseudo-legal but no move to ponder on.
    SetGame("4k3/4r3/8/8/8/8/4B3/4K3 w - -");
    searchResult.ponderMove = MakeMoveWord(Square("e2"), Square("d3"));
    Input("e1d1\n");
    EXPECT_EQ(Ponder(Game()), 1);
    EXPECT_EQ(searchControl.searchMode, ModePredict);
    EXPECT_EQ(LastMove(), "e1d1");
}

TEST_F(PlayTest, PonderPlaysNothingWhenStoppedOrWhenTheGameIsOver) {
    ASSERT_TRUE(Run("e2e4"));
    searchResult.ponderMove = LegalMove(Game(), "e7e5");
    Input("new\n");
    EXPECT_EQ(Ponder(Game()), 0);
    EXPECT_EQ(Game().ply, 0);  // the new game

    SetGame(WHITE_MATED);
    searchResult.ponderMove = 0;
    EXPECT_EQ(Ponder(Game()), 0);
    EXPECT_EQ(Game().ply, 0);
}

TEST_F(PlayTest, AnalyseSearchesACopyAndAMoveTypedMeanwhileIsPlayed) {
    SetGame(AFTER_E4);
    Input("e7e5\n");
    EXPECT_NE(Analyse(Game()), 0u);
    EXPECT_EQ(searchControl.searchMode, ModeAnalyse);
    EXPECT_EQ(LastMove(), "e7e5");

    SetGame(WHITE_MATED);
    EXPECT_EQ(Analyse(Game()), 0u);  // nothing to search: the loop then waits for input
}

}  // namespace
