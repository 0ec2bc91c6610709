// Static exchange evaluation on hand-built positions.
#include "board/see.h"

#include <gtest/gtest.h>

#include "test_positions.h"

namespace {

struct SeeCase {
    const char* fen;
    const char* move;  // coordinates
    int expected;
};

constexpr SeeCase seeCases[] = {
    // A pawn takes an undefended knight.
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4d5", 300},
    // A queen takes a pawn defended by a pawn.
    {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1d5", -800},
    // The rook on d1 joins through d2 once the d2 rook has captured.
    {"3r2k1/3r4/8/8/8/8/3R4/3R2K1 w - -", "d2d7", 500},
    // A knight takes a pawn defended only by a bishop.
    {"4k3/8/5b2/4p3/8/3N4/8/4K3 w - -", "d3e5", -200},
    // A quiet move onto a square that an enemy pawn attacks.
    {"4k3/8/8/2p5/8/1N6/8/4K3 w - -", "b3d4", -300},
    // A quiet move onto a safe square.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", 0},
    // Promotion to a queen on an empty, undefended square.
    {"8/P3k3/8/8/8/8/8/4K3 w - -", "a7a8q", 800},
    // Capturing promotions that the knight on c7 answers: the promoted piece is what is lost.
    {"r3k3/1Pn5/8/8/8/8/8/4K3 w - -", "b7a8q", 400},
    {"r3k3/1Pn5/8/8/8/8/8/4K3 w - -", "b7a8n", 400},
    // En passant counts no captured pawn: 0 undefended, a pawn lost when c7 recaptures.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0},
    {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", "e5d6", -100},
    // Knights and bishops are one group: the bishop on c3 (below f3) recaptures first and lets
    // the black bishop on a5 in before the queen has to take; knights first would give -400.
    {"6k1/3r4/8/b5q1/8/2B2N2/3P4/7K b - -", "d7d2", -100},
    // The pawn's capture opens the diagonal for the bishop on b2 behind it.
    {"6k1/8/8/4p3/3n4/2P5/1B6/6K1 w - -", "c3d4", 300},
    // The king would recapture into the rook's defence, so black stops.
    {"8/8/5k2/4n3/3P4/8/8/4R1K1 w - -", "d4e5", 300},
    // Without the rook the king's recapture stands.
    {"8/8/5k2/4n3/3P4/8/8/6K1 w - -", "d4e5", 200},
    // The white king on d1 stops the x-ray of the rook behind it.
    {"3r2k1/3r4/8/8/8/8/3R4/3K3R w - -", "d2d7", 0},
};

TEST(StaticExchange, MatchesHandComputedBalances) {
    for (const SeeCase& c : seeCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const Move move = LegalMove(*board, c.move);
        ASSERT_NE(move, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(StaticExchange(*board, move), c.expected) << c.fen << " " << c.move;
    }
}

TEST(StaticExchange, CountsAKingCaptureIntoADefendedSquareAsTheKingLost) {
    // Illegal, but the exchange does not look at pins or checks.
    Board board("4k3/8/8/8/8/2p5/3p4/4K3 w - -");
    ASSERT_NE(board.get(), nullptr);
    EXPECT_EQ(StaticExchange(*board, MakeMoveWord(E1, Square("d2"), MOVE_CAPTURE)), -9900);
}

TEST(SeeRemoveAttacker, AddsTheSliderBehindForItsOwnColour) {
    // The black queen on a5 stands behind the white bishop on c3, seen from d2.
    Board board("6k1/3r4/8/b5q1/8/2B2N2/3P4/7K b - -");
    const int d2 = Square("d2");
    Bitboard attackers[2] = {board->attacksTo[d2] & board->pieces[WHITE][0],
                             board->attacksTo[d2] & board->pieces[BLACK][0]};
    Bitboard occupancy = Occupied(*board);
    SeeRemoveAttacker(*board, WHITE, attackers, Square("c3"), d2, occupancy);
    EXPECT_EQ(attackers[WHITE], SquareBit(Square("f3")));
    EXPECT_EQ(attackers[BLACK],
              SquareBit(Square("d7")) | SquareBit(Square("g5")) | SquareBit(Square("a5")));
    EXPECT_EQ(occupancy, Occupied(*board) & ~SquareBit(Square("c3")));
}

}  // namespace
