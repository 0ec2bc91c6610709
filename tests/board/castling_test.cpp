#include "board/castling.h"

#include <gtest/gtest.h>

#include "test_positions.h"

namespace {

// What a move from or to a square leaves of the rights held: the king's home square takes both
// of its side's, a castling rook's square its own right, and a rook that castles with no right
// (the outer one of two on a wing) takes nothing.
struct MaskCase {
    const char* fen;
    bool chess960;
    const char* square;
    std::uint32_t left;  // the castling field after a change on the square
};

const MaskCase maskCases[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "e1", 0xC},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "h1", 0xE},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "a8", 0x7},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "d1", 0xF},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kk -", false, "a1", 0x5},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "e8", 0x3},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "b1", 0xD},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "a1", 0xF},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "g8", 0xB},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "h8", 0xF},
    {"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w KQkq -", true, "c1", 0xC},
    {"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w KQkq -", true, "g1", 0xE},
    {"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w KQkq -", true, "h1", 0xF},
};

TEST(SetUpCastling, EachSquareTakesTheRightsOfWhatStandsOnIt) {
    for (const MaskCase& c : maskCases) {
        Board board(c.fen, c.chess960);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(board->castling & board->castleMask[Square(c.square)], c.left)
            << c.fen << " " << c.square;
    }
}

}  // namespace
