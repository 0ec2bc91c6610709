/*
 * Checks the board printout and the wording of game results against positions read from FEN or
 * reached by playing moves. The fixture first puts the global search result, settings and protocol
 * into a known state, since the tests share them. Results are then asked for on mates, stalemates
 * and running games, after repeated knight moves, with a full history and with a lost score. Some
 * tests write the fifty-move count straight into the current history entry, to reach one rule
 * without the others.
 */
#include "records/setup.h"

#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/settings.h"
#include "board/fen.h"
#include "board/notation.h"
#include "search/searchstate.h"
#include "test_positions.h"

namespace {

// ParseSanMove gives 0 for text that is no move here; the ASSERT then returns before MakeMove
// could play it.
void PlaySan(Position& pos, const char* san) {
    Move move = ParseSanMove(pos, san);
    ASSERT_NE(move, 0u) << san;
    MakeMove(pos, move);
}

class Setup : public ::testing::Test {
  protected:
    void SetUp() override {
        searchResult.lastScore = 0;
        settings.resignThreshold = 9000;
        searchResult.resignCountdown = 0;
        searchResult.rootSide = WHITE;
        protocol.outputLevel = 1;
    }
};

TEST_F(Setup, ShowBoardPrintsTheStartPosition) {
    Board board(START_FEN);
    testing::internal::CaptureStdout();
    ShowBoard(*board);
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string rule = "        +---+---+---+---+---+---+---+---+\n";
    // The X at index 6 is a placeholder that the loop overwrites with the rank digit, for the
    // empty ranks 6 down to 3.
    const std::string empty = "      X !   !   !   !   !   !   !   !   !\n";
    std::string expected = "\n" + rule;
    expected += "      8 !(r)!(n)!(b)!(q)!(k)!(b)!(n)!(r)!\n" + rule;
    expected += "      7 !(p)!(p)!(p)!(p)!(p)!(p)!(p)!(p)!\n" + rule;
    for (char rank = '6'; rank >= '3'; --rank) {
        std::string line = empty;
        line[6] = rank;
        expected += line + rule;
    }
    expected += "      2 ! P ! P ! P ! P ! P ! P ! P ! P !\n" + rule;
    expected += "      1 ! R ! N ! B ! Q ! K ! B ! N ! R !\n" + rule;
    expected += "          a   b   c   d   e   f   g   h\n";
    EXPECT_EQ(output, expected);
}

struct ResultCase {
    const char* fen;
    const char* result;  // nullptr: the game goes on
};

// Neighbouring cases differ by little: with the king on g6, a queen on f7 gives stalemate, on g7
// mate, and on f1 neither.
const ResultCase resultCases[] = {
    {"7k/5Q2/6K1/8/8/8/8/8 b - -", "1/2-1/2 {Draw stalemate}"},
    {"8/8/8/8/8/6k1/5q2/7K w - -", "1/2-1/2 {Draw stalemate}"},
    {"7k/6Q1/6K1/8/8/8/8/8 b - -", "1-0 {White mates}"},
    {"8/8/8/8/8/6k1/6q1/7K w - -", "0-1 {Black mates}"},
    {"7k/8/6K1/8/8/8/8/5Q2 b - -", nullptr},
    {START_FEN, nullptr},
    // No draw by insufficient material.
    {"7k/8/8/8/8/8/8/K7 w - -", nullptr},
};

TEST_F(Setup, GameResultOnTheBoard) {
    for (const ResultCase& c : resultCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const char* result = GameResultText(*board);
        if (c.result == nullptr) {
            EXPECT_EQ(result, nullptr) << c.fen;
        } else {
            EXPECT_STREQ(result, c.result) << c.fen;
        }
    }
}

TEST_F(Setup, GameResultByRepetitionAndFiftyMoves) {
    Board game(NewGamePosition(false));
    const char* cycle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (int round = 1; round <= 3; ++round) {
        // Four plies lead back to the starting position, so each round repeats it once more.
        for (const char* san : cycle) PlaySan(*game, san);
        if (round < 3) {
            EXPECT_EQ(GameResultText(*game), nullptr) << round;
        } else {
            EXPECT_STREQ(GameResultText(*game), "1/2-1/2 {Draw by repetition}");
        }
    }
    // The fifty-move count is tested first.
    game->history->fifty = 100;
    EXPECT_STREQ(GameResultText(*game), "1/2-1/2 {Draw fifty moves cnt}");
    // The count is in single moves of either side, so 100 is the limit. At 99 the repetition,
    // which held all along, is reported again.
    game->history->fifty = 99;
    EXPECT_STREQ(GameResultText(*game), "1/2-1/2 {Draw by repetition}");
}

TEST_F(Setup, GameResultWithAFullHistory) {
    Board game(NewGamePosition(false));
    const char* cycle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    // Shuffles the knights until no further move can be recorded. A legal move must still be found
    // then, which the nullptr below shows.
    for (int i = 0; HistoryHasRoom(*game); ++i) PlaySan(*game, cycle[i % 4]);
    // A count the rules would not reach, so that only the legal-move test is left.
    game->history->fifty = 0;
    EXPECT_EQ(GameResultText(*game), nullptr);
}

// The set-up knows nothing of resigning: a lost score leaves a game with legal moves running.
TEST_F(Setup, GameResultLeavesResigningToTheSearch) {
    Board white("4k3/8/8/8/8/8/8/4K3 w - -");
    // Exactly the negative of the threshold set in SetUp, with the countdown already run out.
    searchResult.lastScore = -9000;
    searchResult.resignCountdown = 0;
    searchResult.rootSide = WHITE;
    EXPECT_EQ(GameResultText(*white), nullptr);
}

}  // namespace
