#include "search/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "base/console.h"
#include "board/rules.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "shell/state.h"
#include "test_positions.h"

namespace {

struct ScoreCase {
    int score;
    const char* text;
};

constexpr ScoreCase scoreCases[] = {
    {327679, "+MATE1"},
    {327677, "+MATE2"},
    {-327678, "-MATE1"},
    {-327676, "-MATE2"},
    {163840, "+MATE"},
    {-163840, "-MATE"},
    {163841, "+MATE81920"},
    {-163841, "-MATE81919"},
    {-5, "-0"},
    {12345, "+1234"},
    {0, "+0"},
    {-12345, "-1234"},
    {163839, "+16383"},
    {-163839, "-16383"},
};

TEST(ScoreText, MatesInMovesAndCentipawnsTruncated) {
    for (const ScoreCase& c : scoreCases) EXPECT_STREQ(ScoreText(c.score), c.text) << c.score;
}

struct TimeCase {
    std::uint32_t centiseconds;
    const char* text;
};

constexpr TimeCase timeCases[] = {
    {0, "   0.0"},      {123, "   1.2"},    {5999, "  59.9"},
    {6000, "  1:00"},   {59999, "  9:59"},  {60000, " 10:00"},
    {599999, " 99:59"}, {600000, "100:00"}, {0xFFFFFFFFu, "715827:52"},  // taken as unsigned
};

TEST(TimeText, SecondsWithTenthsThenMinutes) {
    for (const TimeCase& c : timeCases)
        EXPECT_STREQ(TimeText(c.centiseconds), c.text) << c.centiseconds;
}

// Output tests: the flags and the level they set are put back afterwards.
class OutputTest : public ::testing::Test {
  protected:
    void TearDown() override {
        protocol.uciMode = true;
        protocol.post = false;
        protocol.outputLevel = 1;
    }
    static std::string Captured() { return testing::internal::GetCapturedStdout(); }
};

TEST_F(OutputTest, UciInfoLine) {
    protocol.uciMode = true;
    testing::internal::CaptureStdout();
    // The speed is that of the elapsed time, however short; the line ends with its last move.
    UciLineExtras extras;
    extras.selDepth = 14;
    extras.tbHits = 3;
    PrintPvLine(5, 150, 1234, "e2e4 e7e5 ", 300000, extras);
    extras.multiPv = 2;
    PrintPvLine(9, 250, 327679, "a1a8 ", 1000, extras);
    PrintPvLine(3, 1000, -327678, "h8g8 b1b8 ", 0);
    PrintPvLine(2, 0, -5, "e2e4 ", 7);
    EXPECT_EQ(Captured(),
              "info depth 5 seldepth 14 multipv 1 score cp 123 nodes 300000 nps 200000 hashfull 0 "
              "tbhits 3 time 1500 pv e2e4 e7e5\n"
              "info depth 9 seldepth 14 multipv 2 score mate 1 nodes 1000 nps 400 hashfull 0 "
              "tbhits 3 time 2500 pv a1a8\n"
              "info depth 3 seldepth 0 multipv 1 score mate -1 nodes 0 nps 0 hashfull 0 tbhits 0 "
              "time 10000 pv h8g8 b1b8\n"
              "info depth 2 seldepth 0 multipv 1 score cp 0 nodes 7 nps 700 hashfull 0 tbhits 0 "
              "time 0 pv e2e4\n");
}

// Mates in the protocol's form (100000 + N, -100000 - N), and a line too long for the thinking
// line shortened by whole moves: a cut word would read as a move the position may not have.
TEST_F(OutputTest, XboardThinkingLineOnlyWithPost) {
    protocol.uciMode = false;
    protocol.post = true;
    std::string longPv;
    for (int i = 0; i < 30; ++i) longPv += i % 2 == 0 ? "e2e4 " : "e7e5 ";  // 150 characters
    std::string exactPv;  // a move ends at the 127th character: the line is whole up to it
    for (int i = 0; i < 22; ++i) exactPv += "e2e4 ";
    exactPv += "a7a8q a7a8q a7a8q e7e5 ";
    testing::internal::CaptureStdout();
    PrintPvLine(7, 250, -1234, "e2e4 e7e5 ", 12345);
    PrintPvLine(12, 6000, MATE_SCORE - 1, longPv.c_str(), 123456789);  // mate in 1
    PrintPvLine(12, 6000, MATE_SCORE - 5, exactPv.c_str(), 1);         // mate in 3
    PrintPvLine(9, 100, -MATE_SCORE + 4, "h7h8q ", 1);                 // mated in 2
    PrintFailLine(9, 100, MATE_SCORE - 3, FailHigh, "d1h5", 1, 0);     // mate in 2
    protocol.post = false;
    PrintPvLine(7, 250, -1234, "e2e4 e7e5 ", 12345);
    EXPECT_EQ(Captured(),
              " 7    -123     250    12345 e2e4 e7e5\n"
              "12  100001    6000 123456789 " +
                  longPv.substr(0, 124) +
                  "\n"
                  "12  100003    6000        1 " +
                  exactPv.substr(0, 127) +
                  "\n"
                  " 9 -100002     100        1 h7h8q\n"
                  " 9  100002     100        1 d1h5:++\n");
}

TEST_F(OutputTest, FailLines) {
    protocol.uciMode = false;
    protocol.post = true;
    testing::internal::CaptureStdout();
    PrintFailLine(3, 5, 120, FailHigh, "g1f3", 100, 400);
    PrintFailLine(4, 15, -120, FailLow, "e2e4", 200, -400);
    // Under UCI the line shows the bound the move reached, marked as one, not the old score.
    protocol.uciMode = true;
    PrintFailLine(4, 15, -120, FailLow, "e2e4", 200, -400);
    PrintFailLine(4, 15, -120, FailHigh, "g1f3", 200, 400);
    EXPECT_EQ(Captured(),
              " 3      12       5      100 g1f3:++\n"
              " 4     -12      15      200 e2e4:--\n"
              "info depth 4 seldepth 0 multipv 1 score cp -40 upperbound nodes 200 nps 1333 "
              "hashfull 0 tbhits 0 time 150 pv e2e4\n"
              "info depth 4 seldepth 0 multipv 1 score cp 40 lowerbound nodes 200 nps 1333 "
              "hashfull 0 tbhits 0 time 150 pv g1f3\n");
}

TEST_F(OutputTest, ConsoleTableAtLevelOne) {
    protocol.uciMode = false;
    protocol.outputLevel = 2;
    testing::internal::CaptureStdout();
    PrintPvHeader();
    PrintPvLine(3, 5999, 12345, "e2e4 ", 1);
    PrintFailLine(4, 6000, -30, FailHigh, "d2d4", 1, 0);
    PrintFailLine(4, 6000, -30, FailLow, "d2d4", 1, 0);
    EXPECT_EQ(Captured(),
              "\nPly==Score======Time======PV===============================================\n"
              " 3   +1234    59.9      e2e4 \n"
              " 4      -3    1:00      d2d4(!)\n"
              " 4      -3    1:00      d2d4\n");
}

TEST_F(OutputTest, PvWordsWrapUnderThePvColumn) {
    protocol.outputLevel = 2;
    std::string pv;
    for (int i = 0; i < 10; ++i) pv += "e2e4 ";
    testing::internal::CaptureStdout();
    PrintPvWords(pv.c_str());
    PrintPvWords("");
    PrintPvWords("a1a8");
    // Words of four letters from column 28: the tenth would reach column 75.
    EXPECT_EQ(Captured(), pv.substr(0, 45) + "\n" + std::string(24, ' ') + "e2e4 \n\na1a8 \n");
}

// At most 511 characters of a line, ending with a whole move.
TEST_F(OutputTest, PvWordsShowAtMost511Characters) {
    protocol.outputLevel = 2;
    std::string pv;
    for (int i = 0; i < 120; ++i) pv += "e2e4 ";  // 600 characters; 102 moves fit in 511
    testing::internal::CaptureStdout();
    PrintPvWords(pv.c_str());
    std::istringstream shown(Captured());
    int moves = 0;
    for (std::string word; shown >> word; ++moves) EXPECT_EQ(word, "e2e4");
    EXPECT_EQ(moves, 102);
}

TEST_F(OutputTest, FinalStatistics) {
    protocol.outputLevel = 3;
    SearchTotals totals;
    SearchStats& searchStats = totals.search;
    EvalStats& evalStats = totals.eval;
    TbStats& tbStats = totals.tb;
    searchStats.nodes = 1000;
    searchStats.qnodes = 500;
    searchControl.searchStart = searchControl.lastPollTime =
        4000;  // the elapsed time counts as one centisecond
    searchStats.checkNodes = 1;
    searchStats.doubleChecks = 2;
    searchStats.discoveredChecks = 3;
    searchStats.singleReplies = 4;
    searchStats.recaptures = 5;
    searchStats.pawnPushExtensions = 6;
    searchStats.zugzwangs = 7;
    searchStats.threatExtensions = 8;
    searchStats.mateCount = 0;
    tbStats.tbProbeCount = 0;
    tbStats.tbHits = 0;
    searchStats.hashProbes = 30;
    searchStats.hashCuts = 10;
    evalStats.evalCount = 10;
    evalStats.evalCacheHits = 2;
    evalStats.pawnProbeCount = 0;
    evalStats.pawnHashHits = 0;
    testing::internal::CaptureStdout();
    PrintSearchStatistics(totals);
    EXPECT_EQ(Captured(),
              "==========================================================================\n\n"
              "Nodes = 1500, Time = 0.01 secs, Nds = 150.0 kn/s\n"
              "Chk: 6  Sing: 4 Rec: 5 Pawn: 6 Zug: 7 Thr: 8 Mat: 0 - Egtb: 0 %\n"
              "Hashtable: Pos: 30 %  Pawns: 0 %\n");
}

// BuildPvText walks hash moves that the test stores itself.
class PvTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        protocol.uciMode = false;
        SizeHashTables(1);
        AllocateHashTables();
        searchResult.ponderMove = 4321;  // a value no walk produces
    }
    void TearDown() override {
        FreeHashTables();
        protocol.uciMode = true;
        searchResult.ponderMove = 0;
    }
    // Stores the given coordinate moves as the hash moves along the line from pos.
    static void StoreLine(Position& pos, const char* const* moves, int count) {
        Move made[16];
        for (int i = 0; i < count; ++i) {
            made[i] = LegalMove(pos, moves[i]);
            ASSERT_NE(made[i], 0u) << moves[i];
            HashStore(pos.hashKey, 0, -1, 1, made[i], 16, 0, 0);
            MakeMove(pos, made[i]);
        }
        while (count > 0) UnmakeMove(pos, made[--count]);
    }
};

TEST_F(PvTextTest, RootMoveAndTheChainOfHashMoves) {
    Board board("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const char* const line[] = {"e2e4", "e8d7", "e1d2", "d7d6"};
    StoreLine(*board, line, 4);
    const Position before = *board;
    BuildPvText(*board, LegalMove(*board, "e2e4"));
    EXPECT_STREQ(searchResult.pvText, "e2e4 e8d7 e1d2 d7d6 ");
    EXPECT_EQ(MoveToText(*board, searchResult.ponderMove), std::string("e8d7"));
    EXPECT_EQ(std::memcmp(&before, board.get(), sizeof(Position)), 0);
}

TEST_F(PvTextTest, EmptyTableGivesTheRootMoveAndKeepsPonderMove) {
    Board board("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    BuildPvText(*board, LegalMove(*board, "e1f2"));
    EXPECT_STREQ(searchResult.pvText, "e1f2 ");
    EXPECT_EQ(searchResult.ponderMove, 4321u);
}

TEST_F(PvTextTest, InvalidOrIllegalHashMoveEndsTheLine) {
    Board board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Position& pos = *board;
    // After Ra7 Black's hash move walks along the rook's rank: valid in form, illegal in fact.
    const Move a7 = LegalMove(pos, "a1a7");
    MakeMove(pos, a7);
    HashStore(pos.hashKey, 0, -1, 1, MakeMoveWord(Square("e8"), Square("e7")), 16, 0, 0);
    UnmakeMove(pos, a7);
    BuildPvText(pos, a7);
    EXPECT_STREQ(searchResult.pvText, "a1a7 ");
    // After Ke2 the hash move is one of White's: not a move of the side to move.
    const Move e2 = LegalMove(pos, "e1e2");
    MakeMove(pos, e2);
    HashStore(pos.hashKey, 0, -1, 1, MakeMoveWord(Square("a1"), Square("a2")), 16, 0, 0);
    UnmakeMove(pos, e2);
    BuildPvText(pos, e2);
    EXPECT_STREQ(searchResult.pvText, "e1e2 ");
    EXPECT_EQ(searchResult.ponderMove, 4321u);
}

TEST_F(PvTextTest, CycleOfHashMovesEndsAtTheRepetition) {
    Board board("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    // Knight out and back, king out and back: the walk returns to where it started.
    const char* const cycle[] = {"g1f3", "e8d7", "f3g1", "d7e8"};
    StoreLine(*board, cycle, 4);
    const Position before = *board;
    BuildPvText(*board, LegalMove(*board, "g1f3"));
    // Stops when the position has three earlier occurrences: after three full cycles.
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += "g1f3 e8d7 f3g1 d7e8 ";
    EXPECT_EQ(searchResult.pvText, expected);
    EXPECT_EQ(std::memcmp(&before, board.get(), sizeof(Position)), 0);
}

TEST_F(PvTextTest, WalkNeverPassesTheHistory) {
    const char* fen = "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1";
    const char* const cycle[] = {"g1f3", "e8d7", "f3g1", "d7e8"};
    Board fresh(fen);
    StoreLine(*fresh, cycle, 4);  // the keys do not depend on how far into the game they occur
    Board board(fen);
    Position& pos = *board;
    for (int i = 0; i < (HISTORY_SIZE - 4) / 4; ++i)
        for (const char* text : cycle) MakeMove(pos, LegalMove(pos, text));
    ASSERT_EQ(pos.ply, HISTORY_SIZE - 4);
    // The fifty-move count would end the walk at once; reset it as a capture would have.
    pos.history->fifty = 0;
    const Position before = pos;
    BuildPvText(pos, LegalMove(pos, "g1f3"));
    EXPECT_STREQ(searchResult.pvText,
                 "g1f3 e8d7 f3g1 ");  // the root move and two more fill the record
    EXPECT_EQ(std::memcmp(&before, &pos, sizeof(Position)), 0);
}

}  // namespace
