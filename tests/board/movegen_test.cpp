/*
 * Compares generated moves with texts and counts written out by hand. ListText joins a move array
 * into one line, so that the order is tested along with the content. Separate tests cover the
 * narrow generators: captures to one square, quiet moves from one square, and en passant. The last
 * test ties the full lists together, as the legal moves must appear in the pseudo-legal list in
 * the same order.
 */
#include "board/movegen.h"

#include <gtest/gtest.h>

#include <string>

#include "board/rules.h"
#include "test_positions.h"

namespace {

std::string ListText(const Position& pos, const Move* list, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + MoveToText(pos, list[i]);
    return text;
}

TEST(Generation, StartPositionInGenerationOrder) {
    Board start(START_FEN);
    Move list[MAX_MOVES];
    const int n = GenerateLegalMoves(*start, list);
    EXPECT_EQ(ListText(*start, list, n),
              "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 "
              "g2g3 g2g4 h2h3 h2h4");
    // Index 5 is a2a4: four knight moves come first, then a2a3.
    EXPECT_TRUE(list[5] & MOVE_DOUBLE_PUSH);
}

TEST(Generation, PromotionsInQueenKnightRookBishopOrder) {
    Board board("r1n1k3/1P6/8/8/8/8/8/4K3 w - -");
    Move list[32];
    int n = GenerateCapturesTo(*board, Square("a8"), list);
    EXPECT_EQ(ListText(*board, list, n), "b7a8q b7a8n b7a8r b7a8b");
    for (int i = 0; i < n; ++i) EXPECT_TRUE(list[i] & MOVE_CAPTURE);
    n = GenerateQuietFrom(*board, Square("b7"), list);
    EXPECT_EQ(ListText(*board, list, n), "b7b8q b7b8n b7b8r b7b8b");
    Board blocked("rn2k3/1P6/8/8/8/8/8/4K3 w - -");
    // The knight on b8 stops the push, and taking on a8 is no quiet move, so nothing is left.
    EXPECT_EQ(GenerateQuietFrom(*blocked, Square("b7"), list), 0);
}

TEST(Generation, CastlingIsPseudoLegalUntilTested) {
    Board board("4k3/8/8/8/8/8/8/4KB1R w K -");
    Move list[MAX_MOVES];
    int n = GenerateQuietFrom(*board, Square("e1"), list);
    ASSERT_GT(n, 0);
    // The bishop on f1 stands between king and rook, yet castling is listed, last among the king's
    // moves. A user of this list must test it before playing it; the legal generator drops it.
    EXPECT_EQ(list[n - 1], castleShortMove[WHITE]);
    n = GenerateLegalMoves(*board, list);
    for (int i = 0; i < n; ++i) EXPECT_FALSE(list[i] & MOVE_CASTLE_ANY);
}

TEST(Generation, EnPassantOnlyWithTheSquareSet) {
    Move list[4];
    Board set("4k3/8/8/2PpP3/8/8/8/4K3 w - d6");
    EXPECT_EQ(ListText(*set, list, GenerateEnPassant(*set, list)), "c5d6 e5d6");
    Board unset("4k3/8/8/2PpP3/8/8/8/4K3 w - -");
    EXPECT_EQ(GenerateEnPassant(*unset, list), 0);
}

struct CountCase {
    const char* fen;
    int legal;
};

const CountCase countCases[] = {
    {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0},   // stalemate
    {"7k/6Q1/6K1/8/8/8/8/8 b - -", 0},   // mate
    {"k7/8/1Q6/8/8/8/8/6K1 b - -", 0},   // stalemate in the corner
    {"7k/8/6K1/8/8/8/8/R7 b - -", 1},    // only Kg8
    {"R6k/6pp/8/8/8/8/8/6K1 b - -", 0},  // back-rank mate
};

TEST(Generation, LegalMoveCounts) {
    for (const CountCase& c : countCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        Move list[MAX_MOVES];
        EXPECT_EQ(GenerateLegalMoves(*board, list), c.legal) << c.fen;
        // Without a list the answer is 1 if a legal move exists and 0 if none does.
        EXPECT_EQ(GenerateLegalMoves(*board, nullptr), c.legal ? 1 : 0) << c.fen;
    }
}

// Every generated capture onto the last rank carries a promotion, and the pseudo-legal list
// holds every legal move.
TEST(Generation, PseudoLegalCoversLegal) {
    const char* fens[] = {START_FEN,
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                          "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -"};
    for (const char* fen : fens) {
        Board board(fen);
        Move pseudo[MAX_MOVES], legal[MAX_MOVES];
        const int np = GeneratePseudoLegalMoves(*board, pseudo);
        const int nl = GenerateLegalMoves(*board, legal);
        int j = 0;
        // j moves on only when the next legal move turns up, so it reaches nl only if all of them
        // are present in the same order.
        for (int i = 0; i < np && j < nl; ++i)
            if (pseudo[i] == legal[j]) ++j;
        EXPECT_EQ(j, nl) << fen << ": legal moves are an ordered subsequence";
        for (int i = 0; i < np; ++i) {
            const int to = MoveTo(pseudo[i]);
            // Black men are negative, hence abs. Squares below 8 and from 56 up are the two last
            // ranks, and pushes are held to the rule as well as captures.
            if (std::abs(board->board[MoveFrom(pseudo[i])]) == PAWN && (to < 8 || to >= 56)) {
                EXPECT_TRUE(pseudo[i] & MOVE_PROMO_ANY) << fen;
            }
        }
    }
}

}  // namespace
