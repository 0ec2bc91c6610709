#include "eval/matethreat.h"

#include <gtest/gtest.h>

#include "test_positions.h"

namespace {

struct MateThreatCase {
    const char* fen;
    int attacker;
    bool expected;
};

constexpr MateThreatCase cases[] = {
    // Back rank: Ra8 with the rank empty and no guard on b8 to f8.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", WHITE, true},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", BLACK, false},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", BLACK, true},  // the same for Black
    // A rook standing between a8 and the king.
    {"3r2k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", WHITE, false},
    // A knight adds a second guard of f8, which the king already guards.
    {"6k1/3n1ppp/8/8/8/8/8/R5K1 w - - 0 1", WHITE, false},
    // Qxg7 taking a defender, protected only by the bishop behind the queen.
    {"6k1/5pbp/6p1/8/8/2Q5/1B6/4K3 w - - 0 1", WHITE, true},
    // Qg7 to an empty square with the same x-ray support: g7 itself is an unguarded flight.
    {"6k1/5p1p/6p1/8/8/2Q5/1B6/4K3 w - - 0 1", WHITE, false},
    // Smothered king, f7 unguarded.
    {"6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", WHITE, true},
    // Nf7 guarded only by the queen on g7, which the queen on e5 pins to the king.
    {"6rk/6qp/8/4Q1N1/8/8/8/6K1 w - - 0 1", WHITE, true},
    // Nf7 guarded by the king's own rook, not pinned; g8 is covered by the bishop.
    {"5r1k/6pp/8/3B2N1/8/8/8/6K1 w - - 0 1", WHITE, false},
    // The same rook pinned along the back rank by Ra8.
    {"R4r1k/6pp/8/3B2N1/8/8/8/6K1 w - - 0 1", WHITE, true},
    // Nothing but kings and pawns.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", WHITE, false},
};

TEST(MateThreat, PatternsAndRefutations) {
    for (const MateThreatCase& c : cases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(MateThreat(*board, c.attacker), c.expected)
            << c.fen << " attacker " << c.attacker;
    }
}

}  // namespace
