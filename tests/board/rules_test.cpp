#include "board/rules.h"

#include <gtest/gtest.h>

#include "test_positions.h"

namespace {

struct CastlingCase {
    const char* fen;
    Move move;
    bool allowed;
};

const CastlingCase castlingCases[] = {
    {"4k3/8/b7/8/8/8/8/4K2R w K -", castleShortMove[WHITE], false},  // bishop a6 hits f1
    {"4k3/8/8/8/8/8/8/4K2R w K -", castleShortMove[WHITE], true},
    {"1r2k3/8/8/8/8/8/8/R3K3 w Q -", castleLongMove[WHITE], true},    // b1 may be attacked
    {"2r1k3/8/8/8/8/8/8/R3K3 w Q -", castleLongMove[WHITE], false},   // c1 may not
    {"3rk3/8/8/8/8/8/8/R3K3 w Q -", castleLongMove[WHITE], false},    // nor d1
    {"4k3/8/8/8/8/8/8/RN2K3 w Q -", castleLongMove[WHITE], false},    // b1 occupied
    {"4r1k1/8/8/8/8/8/8/4K2R w K -", castleShortMove[WHITE], false},  // in check
    {"4k3/8/8/8/8/8/8/4K2R w - -", castleShortMove[WHITE], false},    // no right
    {"r3k2r/8/8/8/8/8/8/4K3 b kq -", castleLongMove[BLACK], true},
    {"r3k2r/8/8/8/8/8/8/4KR2 b kq -", castleShortMove[BLACK], false},  // f8 attacked
};

TEST(Rules, CastlingAllowed) {
    for (const CastlingCase& c : castlingCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(CastlingAllowed(*board, c.move), c.allowed) << c.fen;
    }
}

struct ValidityCase {
    const char* fen;
    Move move;
    bool valid;
};

constexpr const char* VALIDITY = "4k3/8/8/8/2n5/8/4P3/4K2R w K -";
constexpr const char* BLOCKED = "4k3/8/8/8/8/4n3/4P3/4K3 w - -";
constexpr const char* PROMOTION = "4k3/1P6/8/8/8/8/8/4K3 w - -";

const ValidityCase validityCases[] = {
    {VALIDITY, MakeMoveWord(Square("e2"), Square("e4"), MOVE_DOUBLE_PUSH), true},
    {VALIDITY, MakeMoveWord(Square("e2"), Square("e3")), true},
    {VALIDITY, MakeMoveWord(Square("c4"), Square("e3")), false},                // Black's knight
    {VALIDITY, MakeMoveWord(Square("h1"), Square("h7"), MOVE_CAPTURE), false},  // empty target
    {VALIDITY, MakeMoveWord(Square("e1"), Square("e2")), false},                // occupied
    {VALIDITY, MakeMoveWord(Square("h1"), Square("h5")), true},
    {VALIDITY, MakeMoveWord(Square("h1"), Square("h5"), MOVE_DOUBLE_PUSH), false},
    {VALIDITY, MakeMoveWord(Square("h1"), Square("a8")), false},  // not a rook line
    {VALIDITY, MakeMoveWord(Square("h1"), Square("h5"), MOVE_PROMO_QUEEN), false},
    {VALIDITY, castleShortMove[WHITE], true},
    {VALIDITY, 0, false},
    {VALIDITY, MOVE_NULL, false},
    {BLOCKED, MakeMoveWord(Square("e2"), Square("e4"), MOVE_DOUBLE_PUSH), false},
    {PROMOTION, MakeMoveWord(Square("b7"), Square("b8")), false},  // no promotion bit
    {PROMOTION, MakeMoveWord(Square("b7"), Square("b8"), MOVE_PROMO_ROOK), true},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", MakeMoveWord(Square("e5"), Square("d6"), MOVE_EN_PASSANT),
     true},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - -", MakeMoveWord(Square("e5"), Square("d6"), MOVE_EN_PASSANT),
     false},
};

TEST(Rules, IsMoveValid) {
    for (const ValidityCase& c : validityCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(IsMoveValid(*board, c.move), c.valid) << c.fen << " " << MoveToText(c.move);
    }
}

struct CheckCase {
    const char* fen;
    const char* move;  // a legal move of the position
    bool check;
};

const CheckCase checkCases[] = {
    {"4k3/8/8/8/p7/8/8/7K b - -", "a4a3", false},
    {"4k3/8/8/8/p7/8/1K6/8 b - -", "a4a3", true},
    {"k7/8/8/7P/8/8/8/4K3 w - -", "h5h6", false},   // never across the board's edge
    {"4k3/8/8/8/8/8/1p6/7K b - -", "b2b1q", true},  // the promoted queen sees h1
    {"4k3/8/8/8/6N1/8/8/4K3 w - -", "g4f6", true},
    {"4k3/8/8/8/8/5N2/8/4K3 w - -", "f3g5", false},
    {"3k4/8/8/8/R7/8/8/4K3 w - -", "a4d4", true},
    {"8/6k1/8/8/3N4/8/1B6/4K3 w - -", "d4b5", true},  // discovered by the bishop
    {"8/6k1/8/8/3N4/8/1B6/4K3 w - -", "d4f3", true},
    {"8/6k1/8/8/3N4/2P5/1B6/4K3 w - -", "d4b5", false},  // two pieces on the line
};

TEST(Rules, GivesCheck) {
    for (const CheckCase& c : checkCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const Move move = LegalMove(*board, c.move);
        ASSERT_NE(move, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(GivesCheck(*board, move), c.check) << c.fen << " " << c.move;
    }
}

TEST(Rules, RepetitionAndFiftyMoves) {
    Board game(NewGamePosition());
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    EXPECT_EQ(RepetitionCount(*game, true), 0);
    for (int round = 1; round <= 3; ++round) {
        for (const char* text : cycle) MakeMove(*game, LegalMove(*game, text));
        EXPECT_EQ(RepetitionCount(*game, true), round) << round;
        EXPECT_EQ(RepetitionCount(*game, false), 1) << round;
    }
    game->history->fifty = 100;
    EXPECT_EQ(RepetitionCount(*game, true), 3);
    EXPECT_EQ(RepetitionCount(*game, false), 3);
    // A count larger than the moves on the record never reads before the history.
    Board setUp("4k3/8/8/8/8/8/8/4K2R w - -");
    MakeMove(*setUp, LegalMove(*setUp, "h1h2"));
    setUp->history->fifty = 80;
    EXPECT_EQ(RepetitionCount(*setUp, true), 0);
}

}  // namespace
