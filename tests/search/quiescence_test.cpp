#include "search/quiescence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "board/rules.h"
#include "eval/evaluate.h"
#include "eval/recognizers.h"
#include "eval/tables.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/worker.h"
#include "test_positions.h"

namespace {

constexpr int INF = MATE_SCORE;

// The draw values of the test searches: distinct per side, so that a draw answer shows whose
// it is.
constexpr int drawValue[2] = {-30, 40};

// A quiescence search one ply below the root, with the tables a search prepares.
class QuiesceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SizeHashTables(1);
        AllocateHashTables();
        RegisterRecognizers();
        // No search runs around these calls: the poll must not look at a clock or the input.
        searchControl.nextPollAt = INT64_MAX;
    }
    void TearDown() override {
        FreeSearchWorker(thread_);
        board_.reset();
        FreeHashTables();
        searchControl.nextPollAt = 0;
    }

    SearchWorker& Start(const char* fen) {
        board_ = std::make_unique<Board>(fen);
        EXPECT_NE(board_->get(), nullptr) << fen;
        PrepareEvaluation(**board_, settings.playStyle);
        thread_ = AllocSearchWorker(board_->get());
        thread_->drawValue[WHITE] = drawValue[WHITE];
        thread_->drawValue[BLACK] = drawValue[BLACK];
        StartEvaluation(thread_->eval);
        PushPly(*thread_);
        return *thread_;
    }
    Position& pos() { return **board_; }

    // The moves GenerateQuiescenceMoves leaves on the current frame, in stack order.
    std::string Generated(int alpha) {
        PlyFrame& f = *thread_->frame;
        f.end = f.next;
        GenerateQuiescenceMoves(*thread_, alpha);
        std::string text;
        for (int i = f.next; i < f.end; ++i)
            text += std::string(text.empty() ? "" : " ") + MoveToText(pos(), thread_->moves[i]);
        f.end = f.next;
        return text;
    }

    int StandPatBound() {
        const int fast = FastEstimate(pos());
        return pos().side == WHITE ? fast + thread_->eval.positionalMargin
                                   : thread_->eval.positionalMargin - fast;
    }

    std::unique_ptr<Board> board_;
    SearchWorker* thread_ = nullptr;
};

TEST_F(QuiesceTest, StandsPatWhenTheOnlyCaptureLoses) {
    // Qxd5 loses the queen to exd5: never generated, so the stand pat stands.
    SearchWorker& t = Start("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(Generated(-INF), "");
    const int standPat = Evaluate(pos(), thread_->eval);
    EXPECT_EQ(Quiesce(t, -INF, INF), standPat);
    EXPECT_EQ(thread_->stats.qnodes, 1);
    EXPECT_EQ(t.frames[2].stage, StageGoodCaptures);
}

TEST_F(QuiesceTest, WinsAHangingQueen) {
    SearchWorker& t = Start("4k3/p7/8/3q4/8/2N5/P7/4K3 w - - 0 1");
    EXPECT_EQ(Generated(-INF), "c3d5");
    const int standPat = Evaluate(pos(), thread_->eval);
    const Move capture = LegalMove(pos(), "c3d5");
    MakeMove(pos(), capture);
    const int after = -Evaluate(pos(), thread_->eval);  // Black has no capture left
    UnmakeMove(pos(), capture);
    const int score = Quiesce(t, -INF, INF);
    EXPECT_EQ(score, after);
    EXPECT_GT(score, standPat + 8000);
    EXPECT_EQ(thread_->stats.qnodes, 3);  // two nodes and the capture made
}

TEST_F(QuiesceTest, FailsHighOnTheStandPatWithoutGenerating) {
    SearchWorker& t = Start("4k3/p7/8/3q4/8/2N5/P7/4K3 w - - 0 1");
    const int standPat = Evaluate(pos(), thread_->eval);
    EXPECT_EQ(Quiesce(t, standPat - 100, standPat), standPat);
    EXPECT_EQ(thread_->stats.qnodes, 1);
    EXPECT_EQ(t.frames[2].stage, StageHashMove);  // the node never generated
}

TEST_F(QuiesceTest, VictimClassesBelowAlphaAreNotGenerated) {
    // White can promote on b8, take the a8 knight as a queen, and take the d5 pawn.
    Start("n3k3/1P6/8/3p4/4P3/8/8/4K3 w - - 0 1");
    const int base = StandPatBound();
    EXPECT_EQ(Generated(base + 999), "b7b8q b7a8q e4d5");
    EXPECT_EQ(Generated(base + 1000), "b7b8q b7a8q");  // a pawn cannot lift it to alpha
    EXPECT_EQ(Generated(INF), "b7b8q b7a8q");          // promotions always
}

TEST_F(QuiesceTest, HopelessSideStandsPat) {
    SearchWorker& t = Start("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    const int standPat = Evaluate(pos(), thread_->eval);
    const int alpha = StandPatBound() + 1000;
    ASSERT_GT(alpha, standPat);
    EXPECT_EQ(Quiesce(t, alpha, alpha + 10), standPat);
    EXPECT_EQ(thread_->stats.qnodes, 1);
}

TEST_F(QuiesceTest, NoEnPassantNorUnderPromotion) {
    Start("n3k3/1P6/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    const std::string text = Generated(-INF);
    EXPECT_EQ(text, "b7b8q b7a8q");
}

TEST_F(QuiesceTest, KingCapturesLikeAnyPiece) {
    Start("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
    EXPECT_EQ(Generated(-INF), "e1d2");
}

TEST_F(QuiesceTest, CaptureLeavingTheKingAttackedIsSkipped) {
    // The e2 bishop is pinned: Bxc4 wins a knight on paper but exposes the king.
    SearchWorker& t = Start("4r1k1/8/8/8/2n5/8/4B3/4K3 w - - 0 1");
    EXPECT_EQ(Generated(-INF), "e2c4");
    const int standPat = Evaluate(pos(), thread_->eval);
    EXPECT_EQ(Quiesce(t, -INF, INF), standPat);
    EXPECT_EQ(thread_->stats.qnodes, 2);  // the node and the move made and taken back
}

struct RecognizedCase {
    const char* fen;
    int alpha, beta;
    int expected;
};

TEST_F(QuiesceTest, RecognizedPositionsAnswerWithoutEvaluating) {
    const RecognizedCase cases[] = {
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", -INF, INF, -30},  // KNK: exact draw for White
        {"4k3/8/8/8/8/2N5/8/4K3 b - - 0 1", -INF, INF, 40},   // and for Black
        {"8/4k3/8/8/8/2Np4/8/4K3 w - - 0 1", 0, 100, -30},    // knight side: upper bound <= alpha
        {"8/4k3/8/8/8/2Np4/8/4K3 b - - 0 1", -100, 0, 40},    // pawn side: lower bound >= beta
    };
    for (const RecognizedCase& c : cases) {
        SCOPED_TRACE(c.fen);
        SearchWorker& t = Start(c.fen);
        const int evaluations = thread_->eval.stats.evalCount;
        EXPECT_EQ(Quiesce(t, c.alpha, c.beta), c.expected);
        EXPECT_EQ(thread_->eval.stats.evalCount, evaluations);
        FreeSearchWorker(thread_);
        thread_ = nullptr;
    }
}

TEST_F(QuiesceTest, PlyLimitGivesTheDrawValue) {
    SearchWorker& t = Start("4k3/p7/8/3q4/8/2N5/P7/4K3 w - - 0 1");
    while (t.searchPly < MAX_PLY - 1) PushPly(t);
    const int evaluations = thread_->eval.stats.evalCount;
    EXPECT_EQ(Quiesce(t, -INF, INF), -30);
    EXPECT_EQ(thread_->eval.stats.evalCount, evaluations);
    EXPECT_EQ(t.searchPly, MAX_PLY - 1);
}

TEST_F(QuiesceTest, RepetitionGivesTheDrawValue) {
    SearchWorker& t = Start("4k3/p7/8/3q4/8/2N5/P7/4K3 w - - 0 1");
    for (const char* text : {"e1f1", "e8f8", "f1e1", "f8e8"}) {
        const Move m = LegalMove(pos(), text);
        ASSERT_NE(m, 0u) << text;
        MakeMove(pos(), m);
    }
    EXPECT_EQ(Quiesce(t, -INF, INF), -30);
}

TEST_F(QuiesceTest, LeavesThePositionAsItFoundIt) {
    SearchWorker& t = Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Position before = pos();
    Quiesce(t, -INF, INF);
    EXPECT_GT(thread_->stats.qnodes, 10);
    EXPECT_EQ(pos().hashKey, before.hashKey);
    EXPECT_EQ(std::memcmp(pos().board, before.board, sizeof before.board), 0);
    EXPECT_EQ(pos().history, before.history);
    EXPECT_EQ(t.searchPly, 1);
    EXPECT_EQ(t.frame, t.frames + 1);
}

}  // namespace
