#include "board/rules.h"

#include <gtest/gtest.h>

#include <cstring>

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
    // The castling of another game, with its rook on g1 (a hash move, say).
    {"4k3/8/8/8/8/8/8/4K1RR w K -", CastlingMoveOf(castleShortIndex[WHITE], E1, G1), false},
};

TEST(Rules, CastlingAllowed) {
    for (const CastlingCase& c : castlingCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(CastlingAllowed(*board, c.move), c.allowed) << c.fen;
    }
}

// Castling in Fischer random chess, one right per case. uci is the UCI text with UCI_Chess960 on
// (the king takes its rook); kingMove the king's move to the g- or c-file, which reads as the
// castling where no ordinary king move has those squares (nullptr where the king does not move).
struct Castling960Case {
    const char* fen;  // read as Fischer random chess
    Move kind;
    bool allowed;
    const char* uci;
    const char* kingMove;
    bool kingMoveCastles;
    const char* kingTo;
    const char* rookTo;
};

const Castling960Case castling960Cases[] = {
    // King and rook side by side, and trading squares.
    {"4k3/8/8/8/8/8/8/5KR1 w G -", MOVE_CASTLE_SHORT, true, "f1g1", "f1g1", true, "g1", "f1"},
    {"1rk5/8/8/8/8/8/8/4K3 b b -", MOVE_CASTLE_LONG, true, "c8b8", nullptr, false, "c8", "d8"},
    // The king on b1 beside its rook in the corner: b1c1 is an ordinary king move.
    {"4k3/8/8/8/8/8/8/RK6 w A -", MOVE_CASTLE_LONG, true, "b1a1", "b1c1", false, "c1", "d1"},
    {"rk6/8/8/8/8/8/8/4K3 b a -", MOVE_CASTLE_LONG, true, "b8a8", "b8c8", false, "c8", "d8"},
    // The rook already on its target square.
    {"4k3/8/8/8/8/8/8/3RK3 w D -", MOVE_CASTLE_LONG, true, "e1d1", "e1c1", true, "c1", "d1"},
    {"1k3r2/8/8/8/8/8/8/4K3 b f -", MOVE_CASTLE_SHORT, true, "b8f8", "b8g8", true, "g8", "f8"},
    // The king already on its target square.
    {"4k3/8/8/8/8/8/8/6KR w H -", MOVE_CASTLE_SHORT, true, "g1h1", nullptr, false, "g1", "f1"},
    {"r1k5/8/8/8/8/8/8/4K3 b a -", MOVE_CASTLE_LONG, true, "c8a8", nullptr, false, "c8", "d8"},
    // Standard places read as Fischer random chess.
    {"4k3/8/8/8/8/8/8/4K2R w K -", MOVE_CASTLE_SHORT, true, "e1h1", "e1g1", true, "g1", "f1"},
    {"r3k3/8/8/8/8/8/8/4K3 b q -", MOVE_CASTLE_LONG, true, "e8a8", "e8c8", true, "c8", "d8"},
    // Through an attacked square: the e-file, the king's target, the rook's path (allowed).
    {"4r1k1/8/8/8/8/8/8/1K5R w H -", MOVE_CASTLE_SHORT, false, "b1h1", "b1g1", true, "g1", "f1"},
    {"4k1rQ/8/8/8/8/8/8/1K6 b g -", MOVE_CASTLE_SHORT, false, "e8g8", "e8g8", true, "g8", "f8"},
    {"1k6/8/8/8/8/8/1r6/R2K4 w A -", MOVE_CASTLE_LONG, true, "d1a1", "d1c1", false, "c1", "d1"},
    // The rook shielded the king's target from a rook behind it.
    {"4k3/8/8/8/8/8/8/rR1K4 w B -", MOVE_CASTLE_LONG, false, "d1b1", "d1c1", false, "c1", "d1"},
    {"Qr1k4/8/8/8/8/8/8/4K3 b b -", MOVE_CASTLE_LONG, false, "d8b8", "d8c8", false, "c8", "d8"},
    // Through a piece: on the king's path, on the rook's path.
    {"4k3/8/8/8/8/8/8/1K2N2R w H -", MOVE_CASTLE_SHORT, false, "b1h1", "b1g1", true, "g1", "f1"},
    {"4k3/8/8/8/8/8/8/RN3K2 w A -", MOVE_CASTLE_LONG, false, "f1a1", "f1c1", true, "c1", "d1"},
    {"rkb5/8/8/8/8/8/8/4K3 b a -", MOVE_CASTLE_LONG, false, "b8a8", "b8c8", false, "c8", "d8"},
    // In check.
    {"4k3/8/8/8/8/8/8/r4KR1 w G -", MOVE_CASTLE_SHORT, false, "f1g1", "f1g1", true, "g1", "f1"},
};

struct Snapshot {
    explicit Snapshot(const Position& pos) { std::memcpy(bytes, &pos, sizeof pos); }
    bool Matches(const Position& pos) const { return std::memcmp(bytes, &pos, sizeof pos) == 0; }
    unsigned char bytes[sizeof(Position)];
};

TEST(Rules, CastlingInFischerRandomChess) {
    const UnderProtocol uci(true);
    for (const Castling960Case& c : castling960Cases) {
        Board board(c.fen, true);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const int side = static_cast<int>(board->side);
        const Move castling = CastlingMove(*board, side, c.kind);
        ASSERT_NE(board->castling & (c.kind == MOVE_CASTLE_SHORT ? castleShortRight[side]
                                                                 : castleLongRight[side]),
                  0u)
            << c.fen;
        EXPECT_EQ(CastlingAllowed(*board, castling), c.allowed) << c.fen;
        EXPECT_EQ(LegalMove(*board, c.uci), c.allowed ? castling : 0) << c.fen;
        const char* san = c.kind == MOVE_CASTLE_SHORT ? "O-O" : "O-O-O";
        EXPECT_EQ(ParseSanMove(*board, san), c.allowed ? castling : 0) << c.fen;
        const Move read = ParseCoordinateMove(*board, c.uci);
        EXPECT_EQ(read, c.allowed ? castling : 0) << c.fen << " " << c.uci;
        if (c.kingMove != nullptr) {
            const Move step = ParseCoordinateMove(*board, c.kingMove);
            EXPECT_EQ(step == castling && step != 0, c.allowed && c.kingMoveCastles)
                << c.fen << " " << c.kingMove;
        }
        if (!c.allowed) continue;
        EXPECT_STREQ(MoveToText(*board, castling), c.uci) << c.fen;
        // King and rook on their targets, nothing else moved, and every field exact.
        const Snapshot before(*board);
        const int code = side == WHITE ? 1 : -1;
        const int pieces = PopCount(Occupied(*board));
        MakeMove(*board, castling);
        EXPECT_EQ(board->board[Square(c.kingTo)], code * KING) << c.fen;
        EXPECT_EQ(board->board[Square(c.rookTo)], code * ROOK) << c.fen;
        EXPECT_EQ(PopCount(Occupied(*board)), pieces) << c.fen;
        EXPECT_TRUE(PositionIsConsistent(*board)) << c.fen;
        EXPECT_EQ(board->castling & (castleShortRight[side] | castleLongRight[side]), 0u);
        EXPECT_NE(board->castling & castledBit[side], 0u) << c.fen;
        UnmakeMove(*board, castling);
        EXPECT_TRUE(before.Matches(*board)) << c.fen;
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
        EXPECT_EQ(IsMoveValid(*board, c.move), c.valid)
            << c.fen << " " << MoveToText(*board, c.move);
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
    Board game(NewGamePosition(false));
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
