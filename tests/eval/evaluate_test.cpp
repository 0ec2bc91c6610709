#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/settings.h"
#include "eval/king.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tables.h"
#include "eval_state.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "test_positions.h"

namespace {

// A pawn that no enemy pawn can stop or take on its way.
bool HasPassedPawn(const Position& pos) {
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        Bitboard pawns = pos.pieces[colour][PAWN];
        while (pawns) {
            const int sq = PopFirstSquare(pawns);
            bool passed = true;
            Bitboard enemies = pos.pieces[colour ^ 1][PAWN];
            while (enemies) {
                const int e = PopFirstSquare(enemies);
                const bool ahead =
                    colour == WHITE ? RankOf(e) > RankOf(sq) : RankOf(e) < RankOf(sq);
                if (ahead && std::abs(FileOf(e) - FileOf(sq)) <= 1) passed = false;
            }
            if (passed) return true;
        }
    }
    return false;
}

class Evaluation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SizeHashTables(1);
        AllocateHashTables();
    }
    void SetUp() override {
        Board start(START_FEN);
        PrepareEvaluation(*start, settings.playStyle);
        StartEvaluation(TestEval());
        TestEval().stats.evalCount = 0;
        TestEval().stats.evalCacheHits = 0;
    }
};

struct EstimateCase {
    const char* fen;
    int expected;
};

// Balance plus correction, worked out by hand; each comment names the case of the correction.
constexpr EstimateCase estimateCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},            // all equal
    {"rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3000 + 1500},  // minors differ
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBNR w Kkq - 0 1", -5000 - 1500},  // majors differ
    {"rnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1", -1000},        // a pawn
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w kq - 0 1", -1000 + 750},           // Q against RR
    {"3qk3/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQ - 0 1", 1000 - 750},            // RR against Q
    {"2bnk3/8/8/8/8/8/8/R3K3 w - - 0 1", -1000 - 1500},     // R against BN: majors 1 apart
    {"3nk3/8/8/8/8/8/8/R3K3 w - - 0 1", 2000},              // the exchange: minors 1 apart
    {"r3k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 1000 + 1500},     // NB against R
    {"3qk3/8/8/8/8/8/8/1NBBK3 w - - 0 1", 1500},            // three minors against Q
    {"3qk3/8/8/8/8/8/8/2BBK3 w - - 0 1", -3000},            // two minors against Q: 2 apart
    {"1nbbk3/8/8/8/8/8/8/3QK3 w - - 0 1", -1500},           // Q against three minors
    {"1nn1k3/8/8/8/8/8/8/R2QK3 w - - 0 1", 8000},           // majors 3 apart, minors differ
    {"4k3/8/8/8/8/8/8/R2QK3 w - - 0 1", 14000 + 1500},      // majors 3 apart, minors equal
    {"4k3/pppp4/8/8/8/8/8/1N2K3 w - - 0 1", -1000 + 1500},  // minors differ, majors equal
    {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 0},                 // queens on both sides
    {"3rk3/8/8/8/8/8/8/2NQK3 w - - 0 1", 7000},             // majors 1 apart, one minor more
    {"2rrk3/8/8/8/8/8/8/1NNQK3 w - - 0 1", 5000 + 1500},    // Q against RR, minors differ
};

TEST_F(Evaluation, FastEstimateImbalanceCases) {
    for (const EstimateCase& c : estimateCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(FastEstimate(*board), c.expected) << c.fen;
        Board mirrored(MirrorFen(c.fen).c_str());
        EXPECT_EQ(FastEstimate(*mirrored), -c.expected) << MirrorFen(c.fen);
    }
    EXPECT_EQ(TestEval().stats.evalCount, 0);  // the estimate is not an evaluation
}

// The driver's terms before scaling, added one by one from their own entry points.
int TermSum(const Position& pos) {
    PawnInfo info;
    int sum = FastEstimate(pos) + PawnStructure(pos, info);
    const int whiteIndex = std::min(pos.pieceMaterial[WHITE] / 1000, 31);
    const int blackIndex = std::min(pos.pieceMaterial[BLACK] / 1000, 31);
    int whiteDanger = -1, blackDanger = -1;
    sum += KingDanger(pos, blackIndex, whiteIndex, info, whiteDanger, blackDanger);
    sum += PassedPawns(pos, info, blackIndex, whiteIndex) + TrappedBishops(pos);
    if (evalTables.developmentTermsOff == 0) {
        if ((pos.castling & CASTLED_WHITE) == 0) sum += WhiteDevelopment(pos);
        if ((pos.castling & CASTLED_BLACK) == 0) sum += BlackDevelopment(pos);
    }
    sum += RookShutIn(pos, WHITE) + RookShutIn(pos, BLACK);
    sum +=
        KingPlacement(pos, WHITE, info, blackIndex) + KingPlacement(pos, BLACK, info, whiteIndex);
    KingAttackUnits attack{};
    for (const int colour : {WHITE, BLACK}) {
        sum += EvaluateKnights(pos, colour, info, attack) + BishopPair(pos, colour) +
               EvaluateBishops(pos, colour, attack);
    }
    for (const int colour : {WHITE, BLACK})
        sum += EvaluateRooks(pos, colour, attack) + EvaluateQueens(pos, colour, attack);
    return sum + KingAttack(attack, whiteDanger, blackDanger);
}

struct ScalingCase {
    const char* fen;
    bool scaled;
};

constexpr ScalingCase scalingCases[] = {
    {"4k3/2p2b2/1p6/8/8/1P6/P1P2B2/4K3 w - - 0 1", true},       // dark against light
    {"4k3/p1p2b2/1p6/8/8/8/P1P2B2/4K3 b - - 0 1", true},        // the same, Black a pawn up
    {"4k3/2p1b3/1p6/8/8/1P6/P1P2B2/4K3 w - - 0 1", false},      // both dark
    {"4k3/2p1b3/1p6/8/8/1P6/P1P2B2/4KB2 w - - 0 1", true},      // both colours against dark
    {"4k3/2p1bb2/1p6/8/8/1P6/P1P2B2/4KB2 w - - 0 1", false},    // both colours on both sides
    {"1n2k3/2p2b2/1p6/8/8/1P6/P1P2B2/1N2K3 w - - 0 1", false},  // knights beside the bishops
    {"3qk3/2p2b2/1p6/8/8/1P6/P1P2B2/3QK3 w - - 0 1", false},    // queens beside the bishops
};

TEST_F(Evaluation, OppositeColouredBishopsScaleTheScore) {
    for (const ScalingCase& c : scalingCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const int sum = TermSum(*board);
        const int white = QuantiseScore(c.scaled ? sum * 4 / 5 : sum);
        EXPECT_EQ(Evaluate(*board, TestEval()), board->side == WHITE ? white : -white) << c.fen;
    }
}

TEST(Quantisation, NearestMultipleOf16WithTiesDown) {
    constexpr std::pair<int, int> cases[] = {
        {0, 0},   {7, 0},   {8, 0},   {9, 16},    {-7, 0},    {-8, -16},  {-9, -16},
        {23, 16}, {24, 16}, {25, 32}, {-24, -32}, {-25, -32}, {800, 800}, {1000, 992}};
    for (const auto& [raw, quantised] : cases) EXPECT_EQ(QuantiseScore(raw), quantised) << raw;
}

TEST_F(Evaluation, MarginDecaysTowardStartOrGrowsToTheMiss) {
    // Material level and every term mirrored but development: White keeps a castling right
    // (-200) and has an early queen on a1 (-200), Black has no right (+250): 150 from the
    // estimate. The bare kings lie exactly on it.
    const char* const off150 = "3qk2r/8/8/8/8/8/8/Q3K2R w K - 0 1";
    const char* const level = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
    struct MarginCase {
        const char* fen;
        int before;
        int after;
    };
    constexpr MarginCase cases[] = {
        {off150, 2000, 2000}, {off150, 3000, 2968}, {off150, 150, 207}, {off150, 60, 160},
        {off150, 40, 150},    {off150, 0, 150},     {level, 100, 159},  {level, 0, 62},
    };
    for (const MarginCase& c : cases) {
        Board board(c.fen);
        ClearEvalTables(TestEval().caches);
        TestEval().positionalMargin = c.before;
        EvaluateWhite(*board, TestEval());
        EXPECT_EQ(TestEval().positionalMargin, c.after) << c.fen << " from " << c.before;
    }
}

TEST_F(Evaluation, CacheAnswersRepeatedPositions) {
    Board board("4k3/2p2b2/1p6/8/8/1P6/P1P2B2/4K3 w - - 0 1");
    const int first = EvaluateWhite(*board, TestEval());
    TestEval().positionalMargin = 1234;
    EXPECT_EQ(EvaluateWhite(*board, TestEval()), first);
    EXPECT_EQ(TestEval().stats.evalCount, 2);
    EXPECT_EQ(TestEval().stats.evalCacheHits, 1);
    EXPECT_EQ(TestEval().positionalMargin, 1234);  // a hit leaves the margin alone

    // The stored value comes back unchanged, and negated for Black to move.
    EvalCacheStore(TestEval().caches, board->hashKey, 4800);
    EXPECT_EQ(EvaluateWhite(*board, TestEval()), 4800);
    Board blackToMove("4k3/2p2b2/1p6/8/8/1P6/P1P2B2/4K3 b - - 0 1");
    EvalCacheStore(TestEval().caches, blackToMove->hashKey, 480);
    EXPECT_EQ(Evaluate(*blackToMove, TestEval()), -480);
    EXPECT_EQ(TestEval().stats.evalCacheHits, 3);

    // A new root empties the cache: the evaluation is computed afresh.
    PrepareEvaluation(*board, settings.playStyle);
    StartEvaluation(TestEval());
    EXPECT_EQ(EvaluateWhite(*board, TestEval()), first);
    EXPECT_EQ(TestEval().stats.evalCacheHits, 3);
    EXPECT_EQ(TestEval().stats.evalCount, 5);
}

// Positions without passed pawns: the evaluation of such a position and of its colour mirror
// agree term by term.
constexpr const char* symmetryFens[] = {
    START_FEN,
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 2",
    "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 6",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 8",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPPQPPP/R1B1K2R w KQkq - 6 6",
    "rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "r3kb1r/pp3ppp/2n1pn2/q2p4/3P1B2/2N1PN2/PP3PPP/R2QKB1R w KQkq - 0 9",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w kq - 0 1",
    "2bnk3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1",
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/1N2K3 b - - 0 1",
    "3qk3/pppp1ppp/8/8/8/8/PPPP1PPP/1NBBK3 w - - 0 1",
    "4k3/2p2b2/1p6/8/8/1P6/P1P2B2/4K3 w - - 0 1",
    "4k3/p1p2b2/1p6/8/8/8/P1P2B2/4K3 b - - 0 1",
    "4k3/8/8/3bB3/8/8/8/4K3 w - - 0 1",
    "8/3k4/3p4/3P4/8/3K4/8/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "2r3k1/pp3ppp/8/8/8/8/PP3PPP/2R3K1 w - - 0 1",
    "8/8/4k3/8/2p5/2P5/4K3/8 b - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "1k6/1pp5/8/8/8/8/1PP5/1K6 b - - 0 1",
};

TEST_F(Evaluation, DriverSumsEveryTerm) {
    for (const char* fen : symmetryFens) {
        Board board(fen);
        PrepareEvaluation(*board, settings.playStyle);
        StartEvaluation(TestEval());
        const int sum = TermSum(*board);
        const int white = EvaluateWhite(*board, TestEval());
        // Bishops alone on opposite colours scale the sum (checked above).
        if (white != QuantiseScore(sum)) {
            EXPECT_EQ(white, QuantiseScore(sum * 4 / 5)) << fen;
        }
    }
}

TEST_F(Evaluation, StartPositionIsLevelForEitherSide) {
    for (const char* fen : {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"}) {
        Board board(fen);
        EXPECT_EQ(Evaluate(*board, TestEval()), 0) << fen;
    }
}

TEST_F(Evaluation, SideToMoveSeesItsOwnScore) {
    for (const char* fen : symmetryFens) {
        Board board(fen);
        ASSERT_NE(board.get(), nullptr) << fen;
        const int white = EvaluateWhite(*board, TestEval());
        EXPECT_EQ(white % 16, 0) << fen;
        ClearEvalTables(TestEval().caches);
        const int own = Evaluate(*board, TestEval());
        EXPECT_EQ(own, board->side == WHITE ? white : -white) << fen;
    }
}

TEST_F(Evaluation, ColourMirrorGivesTheSameScore) {
    for (const char* fen : symmetryFens) {
        const std::string mirror = MirrorFen(fen);
        Board board(fen);
        Board mirrored(mirror.c_str());
        ASSERT_NE(board.get(), nullptr) << fen;
        ASSERT_NE(mirrored.get(), nullptr) << mirror;
        ASSERT_FALSE(HasPassedPawn(*board)) << fen;
        for (int sq = 0; sq < 64; ++sq) ASSERT_EQ(board->board[sq], -mirrored->board[sq ^ 56]);
        EXPECT_EQ(TermSum(*board), -TermSum(*mirrored)) << fen << " / " << mirror;
        // Quantisation rounds a remainder of exactly 8 down for either colour, so such a sum
        // comes out 16 higher for the side whose view is the negated one.
        const int score = Evaluate(*board, TestEval()),
                  mirrorScore = Evaluate(*mirrored, TestEval());
        const int sign = board->side == WHITE ? 1 : -1;
        EXPECT_TRUE(mirrorScore == score || sign * (mirrorScore - score) == 16)
            << fen << " / " << mirror << ": " << score << " against " << mirrorScore;
        EXPECT_EQ(FastEstimate(*board), -FastEstimate(*mirrored)) << fen;
    }
}

struct DevelopmentCase {
    const char* fen;
    bool bothCastled;
    int off;
};

constexpr DevelopmentCase developmentCases[] = {
    {START_FEN, false, 0},
    // 34 pawns' worth of pieces: too few to care about development, castled or not.
    {"rn1qk3/pppppppp/8/8/8/8/PPPPPPPP/R2QK1N1 w - - 0 1", false, 1},
    {"nn1qk1n1/ppppppp1/8/8/8/8/PPPPPPPP/R2QK1N1 w - - 0 1", false, 0},  // 35
    {"r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 8", false, 0},
    {"r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 8", true, 1},
    {"r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/3P1N2/PPP2PPP/RN1Q1RK1 w - - 0 8", true, 0},
    {"rn1q1rk1/ppp2ppp/3p1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 8", true, 0},
};

TEST_F(Evaluation, PrepareDecidesDevelopmentAndStartResetsMargin) {
    for (const DevelopmentCase& c : developmentCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        if (c.bothCastled) board->castling |= CASTLED_WHITE | CASTLED_BLACK;
        TestEval().positionalMargin = 0;
        PrepareEvaluation(*board, settings.playStyle);
        StartEvaluation(TestEval());
        EXPECT_EQ(evalTables.developmentTermsOff, c.off) << c.fen;
        EXPECT_EQ(TestEval().positionalMargin, MARGIN_START);
    }
}

}  // namespace
