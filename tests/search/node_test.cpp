/*
 * Runs the node search directly on small positions and checks what it returns and what it leaves
 * behind: scores, best moves, counters and table entries. The fixture sizes and allocates the
 * tables and sets the globals first; Start then builds a board, plays the moves, prepares the
 * evaluation and hands out a worker bound to that position. A test that calls Start twice has to
 * free the worker in between. The later tests of the extension, recapture and gain helpers need no
 * worker and work on a bare Board.
 */
#include "search/node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/settings.h"
#include "board/rules.h"
#include "eval/evaluate.h"
#include "eval/matethreat.h"
#include "eval/recognizers.h"
#include "eval/tables.h"
#include "eval_state.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/worker.h"
#include "test_positions.h"

namespace {

// The full window from -INF to INF holds even the score of a node mated at ply 1, which is 1 -
// MATE_SCORE.
constexpr int INF = MATE_SCORE;

// The draw values of the test searches: distinct per side, so that a draw answer shows whose
// it is.
constexpr int drawValue[2] = {-30, 40};

// Every global the node search reads, set as a search start would, with polling pushed out of
// reach so that no input or clock is consulted.
void ResetGlobals() {
    searchControl.searchMode = ModeAnalyse;
    searchControl.abortSearch = 0;
    searchControl.nextPollAt = std::numeric_limits<std::int64_t>::max();
}

// The fixture owns both the board and the worker, but thread_ is a raw pointer: it has to be freed
// by hand, and set to null wherever it is freed without a new Start.
class NodeSearchTest : public ::testing::Test {
  protected:
    // Sizing comes before allocating, because the allocation uses the counts computed from the 1
    // MB budget.
    void SetUp() override {
        SizeHashTables(1);
        AllocateHashTables();
        RegisterRecognizers();
        ResetGlobals();
    }
    // The worker goes before the board, as it holds a pointer to the board's position. The poll
    // mark and the mode are set back so that later tests in the same process do not inherit a
    // search that never polls.
    void TearDown() override {
        FreeSearchWorker(thread_);
        board_.reset();
        FreeHashTables();
        searchControl.nextPollAt = 0;
        searchControl.searchMode = ModeThink;
    }

    // Sets up fen, plays the coordinate moves, and prepares a thread at the root.
    SearchWorker& Start(const char* fen, std::vector<const char*> moves = {}) {
        board_ = std::make_unique<Board>(fen);
        // Start returns a reference, so the fatal ASSERT macros, which return void, cannot be used
        // here. A bad position or move is reported, but execution goes on.
        EXPECT_NE(board_->get(), nullptr) << fen;
        for (const char* text : moves) {
            const Move move = LegalMove(pos(), text);
            EXPECT_NE(move, 0u) << text;
            MakeMove(pos(), move);
        }
        // The moves are played first, so the evaluation is prepared for the position actually
        // searched, and the moves stand in its history as the game before the search.
        PrepareEvaluation(pos(), settings.playStyle);
        thread_ = AllocSearchWorker(board_->get());
        thread_->drawValue[WHITE] = drawValue[WHITE];
        thread_->drawValue[BLACK] = drawValue[BLACK];
        StartEvaluation(thread_->eval);
        thread_->iteration = 4;
        return *thread_;
    }
    // The first star unwraps the unique_ptr, the second is the Board's own and gives the Position.
    Position& pos() { return **board_; }

    std::unique_ptr<Board> board_;
    SearchWorker* thread_ = nullptr;
};

TEST_F(NodeSearchTest, FindsMatesWithTheirExactDistance) {
    struct MateCase {
        const char* fen;
        int depth;
        int score;  // the node is at searchPly 1
    };
    // NodeSearch enters its node at ply 1, and a mated node scores its ply minus MATE_SCORE. In
    // the last case Re8+ is played at ply 1, Rxe8 at ply 2 and Rxe8# at ply 3, so Black is mated
    // at ply 4 and White sees MATE_SCORE - 4.
    const MateCase cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", 16, 1 - MATE_SCORE},         // mated here
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 16, MATE_SCORE - 2},         // Ra8#
        {"2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1", 48, MATE_SCORE - 4},  // Re8+ Rxe8 Rxe8#
    };
    for (const MateCase& c : cases) {
        ResetGlobals();
        SearchWorker& t = Start(c.fen);
        EXPECT_EQ(NodeSearch(t, -INF, INF, c.depth, NodePV), c.score) << c.fen;
        FreeSearchWorker(thread_);
        // After the last case no Start follows, and TearDown would otherwise free the same worker
        // twice. The new allocation empties the table, so no case can answer from another's
        // entries.
        thread_ = nullptr;
        AllocateHashTables();
    }
}

TEST_F(NodeSearchTest, MateInTwoPlaysTheRookCheckFirst) {
    SearchWorker& t = Start("2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1");
    NodeSearch(t, -INF, INF, 48, NodePV);
    // The search has taken back its moves by now, so the expected move can be looked up in the
    // same position. Index 1 is the ply of the node searched.
    EXPECT_EQ(t.plyBestMove[1], LegalMove(pos(), "e2e8"));
}

TEST_F(NodeSearchTest, StalemateAndRepetitionGiveTheDrawValue) {
    SearchWorker& t = Start("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    // Black is to move and stalemated, so the answer is Black's value, 40, and not White's -30.
    EXPECT_EQ(NodeSearch(t, -INF, INF, 32, NodePV), drawValue[BLACK]);
    FreeSearchWorker(thread_);
    thread_ = nullptr;

    // One earlier occurrence is enough, whatever the material says.
    SearchWorker& r = Start("4k3/8/8/8/8/8/8/Q3K1N1 w - - 0 1", {"g1f3", "e8d8", "f3g1", "d8e8"});
    EXPECT_EQ(NodeSearch(r, -INF, INF, 32, NodePV), drawValue[WHITE]);
    // A single node shows that the repetition was answered on entry, before any move was tried,
    // although White is a queen ahead.
    EXPECT_EQ(r.stats.nodes, 1);
}

TEST_F(NodeSearchTest, WinsAHangingQueen) {
    SearchWorker& t = Start("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    const int score = NodeSearch(t, -INF, INF, 32, NodePV);
    EXPECT_EQ(t.plyBestMove[1], LegalMove(pos(), "d1d5"));
    // Material counts 1000 a pawn and 5000 a rook. Taking the queen leaves White a rook up, so
    // 4000 allows for positional terms without accepting a line that misses the capture.
    EXPECT_GT(score, 4000);
}

TEST_F(NodeSearchTest, PlyLimitAndAbortAnswerWithoutSearching) {
    SearchWorker& t = Start("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    // Ply, frame and killers move together in PushPly and PopPly, so a test that jumps to another
    // ply has to set all three.
    t.searchPly = MAX_PLY - 1;
    t.frame = t.frames + MAX_PLY - 1;
    t.killers = t.killerSlots + MAX_PLY - 1;
    EXPECT_EQ(NodeSearch(t, -INF, INF, 64, NodePV), drawValue[WHITE]);
    EXPECT_EQ(t.searchPly, MAX_PLY - 1);
    EXPECT_EQ(t.stats.hashProbes, 0);

    t.searchPly = 0;
    t.frame = t.frames;
    t.killers = t.killerSlots;
    searchControl.abortSearch = 1;
    // A mark of -1 makes a poll due at the very first node, the opposite of what ResetGlobals
    // arranges. The count of 2 below includes the node of the ply-limit call, so the aborted node
    // is counted as well.
    searchControl.nextPollAt = -1;
    EXPECT_EQ(NodeSearch(t, -INF, INF, 64, NodePV), -MATE_SCORE);
    EXPECT_EQ(t.stats.nodes, 2);
    EXPECT_EQ(t.stats.hashProbes, 0);
}

TEST_F(NodeSearchTest, AFullHistoryEndsTheLineInTheStaticScore) {
    SearchWorker& t = Start("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
    const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // The knights return to the same position every four plies, yet the full history must yield
    // the static score and not a draw value.
    for (int i = 0; HistoryHasRoom(pos()); ++i) MakeMove(pos(), LegalMove(pos(), shuffle[i % 4]));
    EXPECT_EQ(NodeSearch(t, -INF, INF, 32, NodePV), Evaluate(pos(), t.eval));
    EXPECT_EQ(t.searchPly, 0);
}

TEST_F(NodeSearchTest, LeavesPositionAndThreadAsFound) {
    SearchWorker& t = Start("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            {"e2e4", "e7e5", "g1f3", "b8c6"});
    Position before;
    // The snapshot is taken byte by byte, so the memcmp below compares padding and the history
    // pointer too, not just the board.
    std::memcpy(&before, &pos(), sizeof(Position));
    // The current entry is scratch for the moves made below it.
    const std::vector<HistoryEntry> history(pos().historyBase, pos().history);
    NodeSearch(t, -INF, INF, 48, NodePV);
    EXPECT_EQ(std::memcmp(&before, &pos(), sizeof(Position)), 0);
    EXPECT_EQ(std::memcmp(history.data(), pos().historyBase, history.size() * sizeof(HistoryEntry)),
              0);
    EXPECT_EQ(t.searchPly, 0);
    EXPECT_EQ(t.frame, t.frames);
    EXPECT_EQ(t.killers, t.killerSlots);
    EXPECT_TRUE(PositionIsConsistent(pos()));
}

TEST_F(NodeSearchTest, NodeCountsAreDeterministic) {
    const char* fen = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7";
    std::int64_t counts[2][2];
    int scores[2];
    for (int run = 0; run < 2; ++run) {
        ResetGlobals();
        // On the first round thread_ is still null; on the second this frees the first run's
        // worker, which Start would overwrite. Both runs thus begin with empty tables, a new
        // worker and the same globals, the conditions for equal counts.
        FreeSearchWorker(thread_);
        AllocateHashTables();
        SearchWorker& t = Start(fen);
        scores[run] = NodeSearch(t, -INF, INF, 48, NodePV);
        counts[run][0] = t.stats.nodes;
        counts[run][1] = t.stats.qnodes;
    }
    EXPECT_EQ(counts[0][0], counts[1][0]);
    EXPECT_EQ(counts[0][1], counts[1][1]);
    EXPECT_EQ(scores[0], scores[1]);
    // Guards against two runs that agree only because hardly anything was searched.
    EXPECT_GT(counts[0][0], 100);
}

TEST_F(NodeSearchTest, CountsRecaptureAndPawnPushExtensions) {
    // Bxd5 took a knight; Nxd5 takes a bishop back on the same square: one value class.
    SearchWorker& t = Start("4k3/8/5n2/3n4/8/2p5/6B1/4K3 w - - 0 1", {"g2d5"});
    // Playing g2d5 through Start puts the knight's capture into the history, where the node finds
    // the previous move that Nxd5 is paired with.
    NodeSearch(t, -INF, INF, 0, NodePV);
    EXPECT_EQ(t.stats.recaptures, 1);
    EXPECT_EQ(t.stats.pawnPushExtensions, 1);  // c3-c2
}

TEST_F(NodeSearchTest, NullMoveIntoMateMarksTheThreat) {
    // Passing allows d1=Q mate, a pawn move the mate-threat detector does not look at.
    SearchWorker& t = Start("k7/1R6/8/8/8/8/3p1PPP/6K1 w - - 0 1");
    // The detector must stay silent here, or the extension and the flag could come from it instead
    // of from the null move.
    EXPECT_FALSE(MateThreat(pos(), BLACK));
    NodeSearch(t, 0, 1, 64, NodeCut);
    EXPECT_GT(t.stats.threatExtensions, 0);
    int score = 0, threat = 0;
    Move move = 0;
    // Depth 0 accepts an entry of any depth; only the threat flag stored with it matters here.
    EXPECT_NE(HashProbe(pos().hashKey, score, 0, move, threat, 1), HashNoEntry);
    EXPECT_NE(threat, 0);
}

TEST_F(NodeSearchTest, AllMovesPrunedReturnsTheFutilityEstimateUnstored) {
    // No capture, check or seventh-rank push: every move misses alpha by far.
    SearchWorker& t = Start("4k1n1/pppp4/8/8/8/8/PPPP4/4K1N1 w - - 0 1");
    // Taken before the search from the same position. It must lie far below the alpha of 20000, or
    // the moves would not be pruned.
    const int expected = FastEstimate(pos()) + t.eval.positionalMargin + 3000;
    EXPECT_EQ(NodeSearch(t, 20000, 20001, 16, NodeAll), expected);
    EXPECT_EQ(t.stats.nodes, 1);
    EXPECT_EQ(t.stats.qnodes, 0);
    int score = 0, threat = 0;
    Move move = 0;
    EXPECT_EQ(HashProbe(pos().hashKey, score, 0, move, threat, 1), HashNoEntry);
}

TEST_F(NodeSearchTest, StoreNodeResultCreditsQuietBestMovesOnly) {
    SearchWorker& t = Start("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    PushPly(t);
    const Move quiet = LegalMove(pos(), "e1f2");
    const Move capture = LegalMove(pos(), "d1d5");
    StoreNodeResult(t, 100, 0, 200, quiet, 32, 1);
    // The credit is the depth squared, 32 * 32 = 1024, under the side to move and the low 12 bits
    // of the move. The next two calls must leave it unchanged: one score only equals alpha, the
    // other belongs to a capture.
    EXPECT_EQ(t.historyScore[WHITE][quiet & 0xFFF], 32 * 32);
    StoreNodeResult(t, 0, 0, 200, quiet, 32, 0);  // not above alpha
    StoreNodeResult(t, 100, 0, 200, capture, 32, 0);
    EXPECT_EQ(t.historyScore[WHITE][quiet & 0xFFF], 32 * 32);
    EXPECT_EQ(t.historyScore[WHITE][capture & 0xFFF], 0);
    int score = 0, threat = 0;
    Move move = 0;
    // All three stores share one key, so the last one stands: 100 lies strictly between 0 and 200,
    // which makes it exact, with the capture as its move.
    EXPECT_EQ(HashProbe(pos().hashKey, score, 32, move, threat, t.searchPly), HashExact);
    EXPECT_EQ(move, capture);
    PopPly(t);
}

// A position in check and the extension it should earn. In the table, at most one reply gives 12,
// a discovered or double check with more replies gives 4, and any other check gives 0.
struct CheckReplyCase {
    const char* fen;
    const char* move;  // played first, so that the check has a previous move; nullptr for none
    int extension;
};

constexpr CheckReplyCase checkReplyCases[] = {
    {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", nullptr, 12},     // no escape, no answer
    {"4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", nullptr, 0},        // two free king steps
    {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2c3", 4},       // discovered, two escapes
    {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4f6", 4},       // double check, d8 and f8 free
    {"3qkb2/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4f6", 12},    // double check, only f7
    {"6rk/5Npp/8/8/8/7K/8/5r2 b - - 0 1", nullptr, 12},     // one capture of a knight
    {"6rk/q4Npp/8/8/8/7K/8/5r2 b - - 0 1", nullptr, 0},     // two captures
    {"6rk/5Nqp/8/8/8/7K/8/5r2 b - - 0 1", nullptr, 0},      // the queen takes too
    {"6rk/5Nqp/8/8/8/7K/1B6/5r2 b - - 0 1", nullptr, 12},   // ... unless pinned
    {"6rr/6bk/5p1p/4p3/8/3B4/8/K7 b - - 0 1", nullptr, 0},  // two pawn pushes interpose
    {"6rr/6bk/7p/4p3/8/3B4/8/K7 b - - 0 1", nullptr, 12},   // one pawn push only
    {"k7/8/3b4/8/4P3/5P1P/6BK/6RR w - - 0 1", nullptr, 0},  // the same for White
    {"k7/8/3b4/8/4P3/7P/6BK/6RR w - - 0 1", nullptr, 12},
};

TEST(CheckReplyExtension, CountsRepliesCheaply) {
    for (const CheckReplyCase& c : checkReplyCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        if (c.move != nullptr) {
            const Move move = LegalMove(*board, c.move);
            ASSERT_NE(move, 0u) << c.fen << " " << c.move;
            MakeMove(*board, move);
        }
        // The helper is meant for a side in check. MakeMove has passed the turn, so board->side is
        // the side that must reply.
        ASSERT_TRUE(InCheck(*board, static_cast<int>(board->side))) << c.fen;
        SearchStats stats;
        EXPECT_EQ(CheckReplyExtension(*board, stats), c.extension) << c.fen;
    }
}

TEST(CheckReplyExtension, CountsItsStatistics) {
    Board board("3qkb2/8/8/8/4N3/8/8/4R1K1 w - - 0 1");
    MakeMove(*board, LegalMove(*board, "e4f6"));
    SearchStats stats;
    CheckReplyExtension(*board, stats);
    EXPECT_EQ(stats.doubleChecks, 1);
    EXPECT_EQ(stats.singleReplies, 1);
    // The knight's move also uncovers the rook, but such a check is counted as double only.
    EXPECT_EQ(stats.discoveredChecks, 0);
}

TEST(IsRecaptureClass, PairsOfOneValueClass) {
    struct Case {
        int now, before;
        bool expected;
    };
    // Signs tell the sides apart, and knight and bishop share a class. Equality alone is not
    // enough: two kings, 0 with 0 and 99 with 99 all give false.
    constexpr Case cases[] = {
        {PAWN, -PAWN, true},     {-KNIGHT, BISHOP, true}, {BISHOP, -KNIGHT, true},
        {KNIGHT, -KNIGHT, true}, {ROOK, -ROOK, true},     {-QUEEN, QUEEN, true},
        {ROOK, -QUEEN, false},   {PAWN, -KNIGHT, false},  {BISHOP, -ROOK, false},
        {KING, -KING, false},    {0, 0, false},           {QUEEN, 0, false},
        {99, 99, false},         {-99, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRecaptureClass(c.now, c.before), c.expected) << c.now << " " << c.before;
}

TEST(MoveGainEstimate, MaterialWonAtOnce) {
    struct Case {
        const char* fen;
        const char* move;
        int gain;
    };
    // A promotion gains the new piece less the pawn: 3000 - 1000 = 2000 for a knight, and c7xb8=Q
    // adds the captured knight, 3000 + 8000 = 11000. A push to the seventh rank counts 3000 for
    // either side. En passant gains 1000 although the target square is empty.
    const Case cases[] = {
        {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 5000},
        {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d2", 0},
        {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", 8000},
        {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8n", 2000},
        {"1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7b8q", 11000},
        {"4k3/8/2P5/8/8/8/8/4K3 w - - 0 1", "c6c7", 3000},
        {"4k3/8/8/8/8/2p5/8/4K3 b - - 0 1", "c3c2", 3000},
        {"4k3/8/8/8/8/8/2p5/4K3 b - - 0 1", "c2c1r", 4000},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1000},
    };
    for (const Case& c : cases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const Move move = LegalMove(*board, c.move);
        ASSERT_NE(move, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(MoveGainEstimate(*board, move), c.gain) << c.fen << " " << c.move;
    }
}

}  // namespace
