#include "eval/tables.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "eval_state.h"
#include "search/hash.h"
#include "test_positions.h"

namespace {

class PreparedTables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SizeHashTables(1);
        AllocateHashTables();
    }
    void SetUp() override { settings.playStyle = 1; }
};

struct PawnValueCase {
    const char* fen;
    int colour;
    const char* square;
    int expected;
};

// File index i = file with the own king on e-h, 7 - file otherwise; advance a = ranks moved.
// withRights -10, -10, 5, 10, 10, -20, -50, -50; castled -10, -10, 5, 10, 10, -5, -15, -20;
// ending 10 everywhere.
constexpr PawnValueCase pawnValueCases[] = {
    // Initial position: every right kept, kings on e.
    {START_FEN, WHITE, "g4", -50 * 2},
    {START_FEN, WHITE, "d2", -160},
    {START_FEN, WHITE, "e2", -160},
    {START_FEN, WHITE, "a3", -10},
    {START_FEN, WHITE, "c5", 5 * 3},
    {START_FEN, WHITE, "f6", -20 * 4},
    {START_FEN, WHITE, "h7", -50 * 5},
    {START_FEN, BLACK, "g5", -50 * 2},
    {START_FEN, BLACK, "d7", -160},
    {START_FEN, BLACK, "b6", -10},
    {START_FEN, BLACK, "h2", -50 * 5},
    // The same without any right: the castled table.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", WHITE, "g4", -15 * 2},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", WHITE, "h7", -20 * 5},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", WHITE, "f3", -5},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", WHITE, "e2", -160},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", BLACK, "g5", -15 * 2},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", BLACK, "e7", -160},
    // One right is enough; the other side without rights reads the castled table.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Q - 0 1", WHITE, "g4", -50 * 2},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Q - 0 1", BLACK, "g5", -15 * 2},
    // White's king on c1: files read mirrored, no storm while Black's king is on e.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w kq - 0 1", WHITE, "a4", -20 * 2},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w kq - 0 1", WHITE, "b3", -15},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w kq - 0 1", WHITE, "e4", 10 * 2},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w kq - 0 1", WHITE, "h5", -10 * 3},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w kq - 0 1", BLACK, "g5", -50 * 2},
    // Kings on opposite wings without rights: 10 per rank on the enemy king's three files.
    {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", WHITE, "a4", -10 * 2 + 10 * 2},
    {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", WHITE, "c3", 5 + 10},
    {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", WHITE, "d4", 10 * 2},
    {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", WHITE, "h4", -20 * 2},
    {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", BLACK, "h5", -10 * 2 + 10 * 2},
    {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", BLACK, "f6", 5 + 10},
    {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", BLACK, "a5", -20 * 2},
    // The mirror image of the wings: storms on the other files.
    {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w - - 0 1", WHITE, "h4", -10 * 2 + 10 * 2},
    {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w - - 0 1", WHITE, "a4", -20 * 2},
    {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR w - - 0 1", BLACK, "a5", -10 * 2 + 10 * 2},
    // Kings on d and g are no opposite wings.
    {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBK1BNR w - - 0 1", WHITE, "h4", -10 * 2},
    {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBK1BNR w - - 0 1", WHITE, "a4", -20 * 2},
    // Black's pieces below 12000 (rook, bishop, knight): White's pawns count 10 per rank.
    {"rnb1k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1", WHITE, "g4", 10 * 2},
    {"rnb1k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1", WHITE, "a7", 10 * 5},
    {"rnb1k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1", WHITE, "d2", -160},
    {"rnb1k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1", BLACK, "g5", -50 * 2},
    // Queen and bishop are exactly 12000: no ending yet.
    {"2bqk3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", WHITE, "g4", -50 * 2},
    // Ranks 1 and 8 stay 0.
    {START_FEN, WHITE, "c1", 0},
    {START_FEN, WHITE, "c8", 0},
    {START_FEN, BLACK, "c8", 0},
    {START_FEN, BLACK, "c1", 0},
};

TEST_F(PreparedTables, PawnAdvanceValues) {
    for (const PawnValueCase& c : pawnValueCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        PrepareEvaluation(*board, settings.playStyle);
        StartEvaluation(TestEval());
        EXPECT_EQ(evalTables.pawnSquareValue[c.colour][Square(c.square)], c.expected)
            << c.fen << " colour " << c.colour << " " << c.square;
    }
}

struct WeightCase {
    const char* fen;
    int colour;
    const char* square;
    int knight, bishop, rook, queen;
};

constexpr WeightCase weightCases[] = {
    // Against e8: f6 is two steps away and its file is next to e, with no White pawn above.
    {START_FEN, WHITE, "f6", 2, 2, 4, 6},
    {START_FEN, WHITE, "b5", 2, 2, 0, 0},  // three steps
    {START_FEN, WHITE, "c6", 2, 2, 0, 6},  // two steps, but two files away: no file weight
    {START_FEN, WHITE, "d4", 0, 0, 4, 6},  // far, but on a file next to the king's
    {START_FEN, WHITE, "e1", 0, 0, 0, 0},  // the e2 pawn stands in front
    {START_FEN, WHITE, "a1", 0, 0, 0, 0},
    {START_FEN, BLACK, "f3", 2, 2, 4, 6},
    {START_FEN, BLACK, "d8", 0, 0, 0, 0},
    // A new root: the old weights are gone.
    {"k7/8/8/8/8/8/8/7K w - - 0 1", WHITE, "f6", 0, 0, 0, 0},
    {"k7/8/8/8/8/8/8/7K w - - 0 1", WHITE, "b6", 2, 2, 4, 6},
    {"k7/8/8/8/8/8/8/7K w - - 0 1", WHITE, "c6", 2, 2, 0, 6},
    {"k7/8/8/8/8/8/8/7K w - - 0 1", WHITE, "b1", 0, 0, 4, 6},
    {"k7/8/8/8/8/8/8/7K w - - 0 1", BLACK, "g1", 2, 2, 4, 6},
    {"k7/8/8/8/8/8/8/7K w - - 0 1", BLACK, "h8", 0, 0, 4, 6},
};

TEST_F(PreparedTables, AttackWeightsFromTheRootKings) {
    for (const WeightCase& c : weightCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        PrepareEvaluation(*board, settings.playStyle);
        StartEvaluation(TestEval());
        const int* weight = evalTables.attackWeight[c.colour][Square(c.square)];
        EXPECT_EQ(weight[KNIGHT], c.knight) << c.fen << " " << c.square;
        EXPECT_EQ(weight[BISHOP], c.bishop) << c.fen << " " << c.square;
        EXPECT_EQ(weight[ROOK], c.rook) << c.fen << " " << c.square;
        EXPECT_EQ(weight[QUEEN], c.queen) << c.fen << " " << c.square;
        EXPECT_EQ(weight[PAWN], 0);
    }
}

}  // namespace
