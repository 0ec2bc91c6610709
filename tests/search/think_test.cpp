#include "search/think.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/console.h"
#include "board/movegen.h"
#include "board/rules.h"
#include "eval/tables.h"
#include "eval_state.h"
#include "search/hash.h"
#include "search/output.h"
#include "search/pool.h"
#include "search/root.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"
#include "search/worker.h"
#include "search_records.h"
#include "shell/state.h"
#include "test_positions.h"

namespace {

constexpr const char* START_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Fixed-depth searches from a cleared hash table, quiet, with a clock that never runs out and an
// idle standard input, so that nothing but the position decides the result.
class ThinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedStdin_ = dup(0);
        ASSERT_EQ(pipe(input_), 0);
        dup2(input_[0], 0);
        SizeHashTables(1);
        AllocateHashTables();
        protocol.uciMode = false;
        protocol.post = false;
        settings.drawScore = 0;
        ResetSearchRecords();
        searchControl.searchMode = ModeAnalyse;
        searchLimits.depthLimit = 5;
        searchResult.resignCountdown = RESIGN_COUNTDOWN;
        searchLimits.fixedMoveTime = 1000000;
    }
    void TearDown() override {
        FreeHashTables();
        ResetSearchRecords();
        settings.drawScore = 0;
        protocol.outputLevel = 1;
        protocol.uciMode = true;
        dup2(savedStdin_, 0);
        close(savedStdin_);
        close(input_[0]);
        close(input_[1]);
        std::clearerr(stdin);
    }

    // Think on a fresh hash table; the position must be unchanged afterwards.
    std::string Search(Position& pos) {
        FreeHashTables();
        AllocateHashTables();
        const Position before = pos;
        const std::uint64_t key = pos.hashKey;
        const Move move = Think(pos);
        EXPECT_EQ(std::memcmp(&before, &pos, sizeof(Position)), 0);
        EXPECT_EQ(pos.hashKey, key);
        EXPECT_TRUE(PositionIsConsistent(pos));
        return move == 0 ? "" : MoveToText(pos, move);
    }

    // A root search without Think: the marks Think would set, with a clock that never runs out.
    static void RootSearchOf(Position& pos, int& iteration, Move& best) {
        PrepareEvaluation(pos, settings.playStyle);
        StartEvaluation(TestEval());
        searchControl.abortSearch = 0;
        searchControl.searchStart = searchControl.lastPollTime = TickCount();
        searchControl.targetEnd = searchControl.softEnd = searchControl.hardEnd =
            searchControl.searchStart + 1000000;
        SearchJob job;
        job.mode = searchControl.searchMode;
        job.depthLimit = searchLimits.depthLimit;
        SearchWorker* thread = AllocSearchWorker(&pos);
        thread->job = &job;
        RootSearch(*thread);
        iteration = thread->iteration;
        best = thread->bestMove;
        FreeSearchWorker(thread);
    }

    int savedStdin_ = -1;
    int input_[2] = {-1, -1};  // standard input while the test runs: open, and never a line
};

Move FirstLegalMove(Position& pos) {
    Move list[MAX_MOVES];
    return GenerateLegalMoves(pos, list) > 0 ? list[0] : 0;
}

// Plays moves given in coordinates on pos.
void Play(Position& pos, const char* moves) {
    char text[8];
    for (const char* p = moves; std::sscanf(p, "%7s", text) == 1;) {
        const Move m = LegalMove(pos, text);
        ASSERT_NE(m, 0u) << text;
        MakeMove(pos, m);
        p = std::strstr(p, text) + std::strlen(text);
    }
}

TEST_F(ThinkTest, NoLegalMoveReturnsZeroAndPrintsNothing) {
    protocol.outputLevel = 3;  // every line would show
    for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
                            "k7/8/1QK5/8/8/8/8/8 b - - 0 1"}) {
        Board board(fen);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Think(*board), 0u) << fen;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << fen;
    }
}

// A single legal move on the clock is searched a few iterations, for the score, the line and the
// move to ponder on that an interface shows with it; a prediction does without them.
TEST_F(ThinkTest, SingleLegalMoveIsSearchedShortlyExceptForAPrediction) {
    Board board("7k/R7/8/8/8/8/8/1R4K1 b - - 0 1");  // Kg8 is the only move
    // On the clock the depth is capped; the analysis is the fixture's five iterations.
    for (const auto& [mode, depthLimit] : {std::pair{ModeThink, MAX_PLY}, {ModeAnalyse, 5}}) {
        searchControl.searchMode = mode;
        searchLimits.depthLimit = depthLimit;
        EXPECT_EQ(Search(*board), "h8g8");
        EXPECT_EQ(searchResult.lastScore, -(MATE_SCORE - 2));  // Kg8 Rb8 mates at ply 2
        EXPECT_STREQ(searchResult.pvText, "h8g8 b1b8 ");
    }

    protocol.outputLevel = 3;
    searchResult.lastScore = 777;
    searchControl.searchMode = ModePredict;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Search(*board), "h8g8");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(searchResult.lastScore, 777);
}

TEST_F(ThinkTest, DepthLimitOneReturnsTheFirstLegalMoveWithoutSearching) {
    Board board(START_POSITION);
    searchLimits.depthLimit = 1;
    EXPECT_EQ(Search(*board), MoveToText(*board, FirstLegalMove(*board)));
    EXPECT_EQ(searchResult.nodeCount, 0);
}

TEST_F(ThinkTest, DepthLimitRunsIterationsBelowIt) {
    Board board(START_POSITION);
    for (const int limit : {2, 4}) {
        searchLimits.depthLimit = limit;
        int iteration = 0;
        Move best = 0;
        RootSearchOf(*board, iteration, best);
        EXPECT_EQ(iteration, limit);  // the loop ends when iteration reaches the limit
        EXPECT_NE(best, 0u);
    }
}

TEST_F(ThinkTest, ResignCountdownGivesUpAtTheFourthLostSearch) {
    Board board(START_POSITION);
    searchLimits.depthLimit = 1;
    for (const int expected : {3, 2, 1}) {
        searchResult.lastScore = -settings.resignThreshold;
        EXPECT_NE(Search(*board), "");
        EXPECT_EQ(searchResult.resignCountdown, expected);
    }
    searchResult.lastScore = -settings.resignThreshold;
    EXPECT_EQ(Search(*board), "");
    EXPECT_EQ(searchResult.resignCountdown, 0);
    searchResult.lastScore = -settings.resignThreshold + 1;
    EXPECT_NE(Search(*board), "");
    EXPECT_EQ(searchResult.resignCountdown, 4);
}

TEST_F(ThinkTest, ResignationTextOnlyForTheSideThatGaveUp) {
    Board white("4k3/8/8/8/8/8/8/4K3 w - -");
    Board black("4k3/8/8/8/8/8/8/4K3 b - -");
    searchResult.lastScore = -9000;
    searchResult.resignCountdown = 0;
    searchResult.rootSide = WHITE;
    EXPECT_STREQ(ResignationText(*white), "0-1 {White resign}");
    EXPECT_EQ(ResignationText(*black), nullptr);
    searchResult.rootSide = BLACK;
    EXPECT_STREQ(ResignationText(*black), "1-0 {Black resign}");
    EXPECT_EQ(ResignationText(*white), nullptr);
    searchResult.lastScore = -8999;
    EXPECT_EQ(ResignationText(*black), nullptr);
    searchResult.lastScore = -9000;
    searchResult.resignCountdown = 1;
    EXPECT_EQ(ResignationText(*black), nullptr);
    ResetResignCountdown();
    EXPECT_EQ(searchResult.resignCountdown, RESIGN_COUNTDOWN);
    EXPECT_EQ(ResignationText(*black), nullptr);
}

struct MateCase {
    const char* fen;
    int plies;         // to the mate, from the root
    const char* move;  // the only first move that mates that fast, or "" when several do
    const char* text;
};

constexpr MateCase mateCases[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8", "+MATE1"},
    {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 3, "", "+MATE2"},
    {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 3, "a1a6", "+MATE2"},
    {"7k/R7/8/2p5/8/8/8/1R4K1 b - - 0 1", 2, "", "-MATE1"},  // Kg8 or c4, then Rb8 mates
};

TEST_F(ThinkTest, FindsMatesWithTheirDistance) {
    searchLimits.depthLimit = 7;
    for (const MateCase& c : mateCases) {
        Board board(c.fen);
        const std::string move = Search(*board);
        const int expected = c.plies % 2 == 1 ? MATE_SCORE - c.plies : -(MATE_SCORE - c.plies);
        EXPECT_EQ(searchResult.lastScore, expected) << c.fen;
        EXPECT_STREQ(ScoreText(searchResult.lastScore), c.text) << c.fen;
        if (c.move[0] != '\0') {
            EXPECT_EQ(move, c.move) << c.fen;
        }
        EXPECT_EQ(std::string(searchResult.pvText).rfind(move + " ", 0), 0u)
            << c.fen;  // the line starts with it
    }
}

struct StopCase {
    const char* fen;
    int mode;
    int iteration;  // the iteration the search stops in, with the depth limit at 8
};

constexpr StopCase stopCases[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", ModeThink, 4},    // the mate confirmed after iteration 3
    {"7k/R7/8/2p5/8/8/8/1R4K1 b - - 0 1", ModeThink, 4},    // mated: likewise
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", ModeAnalyse, 8},  // analysis goes on to the limit
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", ModePredict, 5},  // a prediction does five at most
    {START_POSITION, ModePredict, 5},
};

TEST_F(ThinkTest, MateAndPredictionRulesEndTheIterations) {
    searchLimits.depthLimit = 8;
    for (const StopCase& c : stopCases) {
        Board board(c.fen);
        searchControl.searchMode = c.mode;
        int iteration = 0;
        Move best = 0;
        RootSearchOf(*board, iteration, best);
        EXPECT_EQ(iteration, c.iteration) << c.fen << " mode " << c.mode;
        EXPECT_FALSE(searchControl.abortSearch) << c.fen << " mode " << c.mode;
    }
}

TEST_F(ThinkTest, StalemateScoresTheDrawValue) {
    // Black is stalemated after any quiet White move; a draw worth ten pawns beats everything.
    Board board("k7/p7/P7/8/5B2/8/8/7K w - - 0 1");
    searchLimits.depthLimit = 4;
    settings.drawScore = 10000;
    Search(*board);
    EXPECT_EQ(searchResult.lastScore, 10000);
    EXPECT_EQ(searchResult.rootSide, WHITE);
    EXPECT_EQ(MainWorker().drawValue[WHITE], 10000);
    EXPECT_EQ(MainWorker().drawValue[BLACK], -10000);
}

TEST_F(ThinkTest, RepetitionScoresTheDrawValue) {
    // After the knights went out and back, Nf3 repeats a position of the game.
    Board board(START_POSITION);
    Play(*board, "g1f3 g8f6 f3g1 f6g8");
    searchLimits.depthLimit = 4;
    for (const int draw : {2000, 2500}) {
        settings.drawScore = draw;
        EXPECT_EQ(Search(*board), "g1f3");
        EXPECT_EQ(searchResult.lastScore, draw);
    }
    // Black to move values the draw with the opposite sign: it avoids Nf6.
    Play(*board, "g1f3");
    settings.drawScore = -2000;
    EXPECT_NE(Search(*board), "g8f6");
    EXPECT_EQ(MainWorker().drawValue[BLACK], -2000);
    EXPECT_EQ(MainWorker().drawValue[WHITE], 2000);
}

// With one thread: helpers make the node count depend on how the threads were scheduled.
TEST_F(ThinkTest, FixedDepthSearchIsDeterministic) {
    Board board("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    const int threads = settings.threads;
    settings.threads = 1;
    searchLimits.depthLimit = 6;
    const std::string move = Search(*board);
    const std::int64_t total = searchResult.nodeCount;
    const std::string pv = searchResult.pvText;
    EXPECT_GT(total, 1000);
    EXPECT_EQ(Search(*board), move);
    EXPECT_EQ(searchResult.nodeCount, total);
    EXPECT_EQ(searchResult.pvText, pv);
    settings.threads = threads;
}

TEST_F(ThinkTest, NearlyFullHistoryLimitsTheIterations) {
    Board board(START_POSITION);
    // Knight moves that leave room for three more moves in the record.
    for (int i = 0; i < (HISTORY_SIZE - 4) / 4; ++i) Play(*board, "g1f3 g8f6 f3g1 f6g8");
    ASSERT_EQ(board->ply, HISTORY_SIZE - 4);
    searchLimits.depthLimit = 63;
    int iteration = 0;
    Move best = 0;
    RootSearchOf(*board, iteration, best);
    EXPECT_EQ(iteration, 5);  // iterations 1 to 4: the root move and 2 plies below it
    EXPECT_NE(best, 0u);
    EXPECT_NE(Search(*board), "");

    // With a full history nothing can be played.
    Play(*board, "g1f3 g8f6 f3g1");
    ASSERT_FALSE(HistoryHasRoom(*board));
    EXPECT_EQ(Search(*board), "");
}

}  // namespace
