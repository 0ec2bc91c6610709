#include "board/notation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/settings.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "test_positions.h"

namespace {

constexpr const char* START_POSITION = START_FEN;

// The coordinate text of a parser's answer, "" for no move.
std::string Text(const Position& pos, Move move) {
    return move == 0 ? "" : MoveToText(pos, move);
}

struct ParseCase {
    const char* fen;
    const char* text;
    const char* san;         // answer of ParseSanMove, "" for 0
    const char* coordinate;  // answer of ParseCoordinateMove, "" for 0
};

constexpr const char* TWO_KNIGHTS = "4k3/8/8/8/8/8/8/4N1NK w - -";
constexpr const char* PAWN_ON_E7 = "k7/4P3/8/8/8/8/8/4K3 w - -";
constexpr const char* PAWN_CAPTURES = "4k3/8/8/3p4/3pP3/4P3/8/4K3 w - -";
constexpr const char* LONG_ATTACKED = "3rk3/8/8/8/8/8/8/R3K2R w KQ -";
constexpr const char* BISHOP_ON_F1 = "4k3/8/8/8/8/8/8/4KB1R w K -";
constexpr const char* SHORT_FREE = "4k3/8/8/8/8/8/8/4K2R w K -";
constexpr const char* EN_PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";

const ParseCase parseCases[] = {
    // Every origin hint names the only knight that can go.
    {START_POSITION, "Nf3", "g1f3", ""},
    {START_POSITION, "Ngf3", "g1f3", ""},
    {START_POSITION, "N1f3", "g1f3", ""},
    {START_POSITION, "Ng1f3", "g1f3", ""},
    {START_POSITION, "Ng1xf3", "g1f3", ""},
    {START_POSITION, "Nxf3+#", "g1f3", ""},  // capture and check marks are not verified
    // Two knights reach f3: the lower square comes first in generation order.
    {TWO_KNIGHTS, "Nf3", "e1f3", ""},
    {TWO_KNIGHTS, "Ngf3", "g1f3", ""},
    // A full origin square reads in both notations.
    {START_POSITION, "e4", "e2e4", ""},
    {START_POSITION, "e2e4", "e2e4", "e2e4"},
    {START_POSITION, "e2e4junk", "", "e2e4"},
    {START_POSITION, "g1f3", "", "g1f3"},  // without a letter the piece is a pawn
    {START_POSITION, "g1-f3", "", ""},
    {START_POSITION, "Pe4", "", ""},
    {START_POSITION, "nf3", "", ""},
    {START_POSITION, "Nf3 ", "", ""},
    {START_POSITION, "Nf3\n", "", ""},
    {START_POSITION, "e5", "", ""},
    {START_POSITION, "Ke2", "", ""},
    // Promotions: queen by default in algebraic text, never by default in coordinates.
    {PAWN_ON_E7, "e8", "e7e8q", ""},
    {PAWN_ON_E7, "e7e8", "e7e8q", ""},
    {PAWN_ON_E7, "e8=N", "e7e8n", ""},
    {PAWN_ON_E7, "e8=R+", "e7e8r", ""},
    {PAWN_ON_E7, "e8=n", "", ""},
    {PAWN_ON_E7, "e8=", "", ""},
    {PAWN_ON_E7, "e8=K", "", ""},
    {PAWN_ON_E7, "e7e8n", "", "e7e8n"},
    {PAWN_ON_E7, "e7e8N", "", "e7e8n"},  // N names a knight as the mover
    {PAWN_ON_E7, "e7e8q", "", "e7e8q"},
    {PAWN_ON_E7, "e7e8b", "", "e7e8b"},  // b is a file: the text asks for b8
    {PAWN_ON_E7, "e7e8x", "e7e8q", ""},
    {PAWN_ON_E7, "e7e8k", "", ""},
    {PAWN_ON_E7, "Ka2=Q", "", ""},
    // Pawn-capture shorthand takes the capture generated first (victim on the lower square).
    {PAWN_CAPTURES, "ed", "e3d4", ""},
    {PAWN_CAPTURES, "exd5", "e4d5", ""},
    {PAWN_CAPTURES, "ef", "", ""},
    {EN_PASSANT, "ed", "e5d6", ""},
    {EN_PASSANT, "exd6", "e5d6", ""},
    {EN_PASSANT, "e5d6", "e5d6", "e5d6"},
    // Castling texts.
    {LONG_ATTACKED, "O-O-O", "", ""},
    {LONG_ATTACKED, "0-0-0", "", ""},
    {LONG_ATTACKED, "O-O", "e1g1", "e1g1"},
    {LONG_ATTACKED, "o-o+", "e1g1", "e1g1"},
    {LONG_ATTACKED, "0-0", "e1g1", "e1g1"},
    {LONG_ATTACKED, "e1c1", "", ""},
    {LONG_ATTACKED, "e1g1", "", "e1g1"},
    {BISHOP_ON_F1, "Kg1", "", ""},
    {BISHOP_ON_F1, "O-O", "", ""},
    {SHORT_FREE, "Kg1", "e1g1", ""},
    // Texts that are no move at all.
    {START_POSITION, "", "", ""},
    {START_POSITION, "e", "", ""},
    {START_POSITION, "e2", "", ""},
    {START_POSITION, "e2e", "", ""},
    {START_POSITION, "N", "", ""},
    {START_POSITION, "=Q", "", ""},
    {START_POSITION, "E2E4", "", ""},
    {START_POSITION, "a9a1", "", ""},  // would alias a1-b1 if the characters went unchecked
    {START_POSITION, "h0a2", "", ""},
    {START_POSITION, "i2i4", "", ""},
    {START_POSITION, "new", "", ""},
    {START_POSITION, "quit", "", ""},
};

TEST(ParseMove, ReadsAlgebraicAndCoordinateTexts) {
    for (const ParseCase& c : parseCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(Text(*board, ParseSanMove(*board, c.text)), c.san) << c.fen << " | " << c.text;
        EXPECT_EQ(Text(*board, ParseCoordinateMove(*board, c.text)), c.coordinate)
            << c.fen << " | " << c.text;
    }
}

TEST(ParseMove, ReturnsTheGeneratedMoveWord) {
    Board castle(SHORT_FREE);
    EXPECT_EQ(ParseSanMove(*castle, "O-O"), castleShortMove[WHITE]);
    EXPECT_EQ(ParseCoordinateMove(*castle, "e1g1"), castleShortMove[WHITE]);
    Board ep(EN_PASSANT);
    EXPECT_EQ(ParseSanMove(*ep, "exd6"), LegalMove(*ep, "e5d6"));
    EXPECT_NE(ParseSanMove(*ep, "exd6") & MOVE_EN_PASSANT, 0u);
    Board start(START_POSITION);
    EXPECT_EQ(ParseCoordinateMove(*start, "e2e4"), MakeMoveWord(12, 28, MOVE_DOUBLE_PUSH));
}

TEST(ParseMove, SurvivesVeryLongTexts) {
    Board board(START_POSITION);
    const std::string texts[] = {
        std::string(10000, 'e'),         std::string(10000, '+'),          std::string(10000, '='),
        "Nf3" + std::string(10000, '+'), "e2e4" + std::string(10000, 'x'),
    };
    const char* sans[] = {"", "", "", "g1f3", "e2e4"};
    const char* coordinates[] = {"", "", "", "", "e2e4"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(*board, ParseSanMove(*board, texts[i].c_str())), sans[i]) << i;
        EXPECT_EQ(Text(*board, ParseCoordinateMove(*board, texts[i].c_str())), coordinates[i]) << i;
    }
}

TEST(ParseMove, GivesNothingWhenTheHistoryIsFull) {
    Board board(START_POSITION);
    Position& pos = *board;
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    Move knights[4];
    for (int i = 0; i < 4; ++i) {
        knights[i] = LegalMove(pos, cycle[i]);
        MakeMove(pos, knights[i]);
    }
    for (int i = 4; HistoryHasRoom(pos); ++i) MakeMove(pos, knights[i % 4]);
    // Black to move with its knight on f6: a legal reply exists, but no room to try it.
    ASSERT_EQ(pos.ply, HISTORY_SIZE - 1);
    EXPECT_EQ(ParseSanMove(pos, "Ng8"), 0u);
    EXPECT_EQ(ParseCoordinateMove(pos, "f6g8"), 0u);
}

// One text for both protocols; the promotion letter in lower case, as the protocols' clients
// read it (they refuse e7e8N).
TEST(CoordinateText, WritesProtocolForms) {
    Board board(PAWN_ON_E7);
    const Move knightPromotion = LegalMove(*board, "e7e8n");
    ASSERT_NE(knightPromotion, 0u);
    const struct {
        Move move;
        const char* text;
    } cases[] = {
        {knightPromotion, "e7e8n"},
        {castleShortMove[WHITE], "e1g1"},
        {castleLongMove[BLACK], "e8c8"},
        {0, "a1a1"},
    };
    for (const auto& c : cases) EXPECT_STREQ(MoveToText(*board, c.move), c.text);
}

// UCI_Chess960 writes castling as the king taking its rook, xboard's fischerandom as O-O and
// O-O-O; both read back. Standard chess keeps the king's move under both, and the king taking its
// rook is no move there.
TEST(CoordinateText, WritesFischerRandomCastlingAsEachProtocolDoes) {
    Board fischer("1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb -", true);
    Board standard("r3k2r/1p4p1/8/8/8/8/1P4P1/R3K2R w KQkq -", false);
    ASSERT_NE(fischer.get(), nullptr);
    ASSERT_NE(standard.get(), nullptr);
    const Move whiteShort = CastlingMove(*fischer, WHITE, MOVE_CASTLE_SHORT);
    const Move whiteLong = CastlingMove(*fischer, WHITE, MOVE_CASTLE_LONG);
    const Move blackLong = CastlingMove(*fischer, BLACK, MOVE_CASTLE_LONG);
    const Move standardShort = CastlingMove(*standard, WHITE, MOVE_CASTLE_SHORT);
    const Move standardLong = CastlingMove(*standard, BLACK, MOVE_CASTLE_LONG);
    {
        const UnderProtocol uci(true);
        EXPECT_STREQ(MoveToText(*fischer, whiteShort), "e1g1");
        EXPECT_STREQ(MoveToText(*fischer, whiteLong), "e1b1");
        EXPECT_STREQ(MoveToText(*fischer, blackLong), "e8b8");
        EXPECT_EQ(ParseCoordinateMove(*fischer, "e1b1"), whiteLong);
        EXPECT_EQ(ParseCoordinateMove(*fischer, "e1c1"), whiteLong);
        EXPECT_EQ(ParseCoordinateMove(*fischer, "O-O-O"), whiteLong);
        EXPECT_STREQ(MoveToText(*standard, standardShort), "e1g1");
        EXPECT_STREQ(MoveToText(*standard, standardLong), "e8c8");
        EXPECT_EQ(ParseCoordinateMove(*standard, "e1h1"), 0u);
        EXPECT_EQ(ParseCoordinateMove(*standard, "e1a1"), 0u);
    }
    {
        const UnderProtocol xboard(false);
        EXPECT_STREQ(MoveToText(*fischer, whiteShort), "O-O");
        EXPECT_STREQ(MoveToText(*fischer, blackLong), "O-O-O");
        EXPECT_EQ(ParseCoordinateMove(*fischer, "O-O"), whiteShort);
        EXPECT_EQ(ParseSanMove(*fischer, "O-O-O"), whiteLong);
        EXPECT_STREQ(MoveToSan(*fischer, whiteLong), "O-O-O");
        EXPECT_STREQ(MoveToText(*standard, standardShort), "e1g1");
        EXPECT_EQ(ParseCoordinateMove(*standard, "e1h1"), 0u);
    }
}

// The variant is the position's, and its copies': the protocol's switch, turned after the
// position was set up (as an option sent during a search turns it), changes neither how its moves
// are written nor how they are read.
TEST(CoordinateText, TheVariantIsThePositionsNotTheProtocols) {
    const UnderProtocol uci(true);
    Board fischer("2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", true);
    Board standard("2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1", false);
    ASSERT_NE(fischer.get(), nullptr);
    ASSERT_NE(standard.get(), nullptr);
    Board copy(ClonePosition(*fischer));
    const Move fischerLong = CastlingMove(*fischer, WHITE, MOVE_CASTLE_LONG);
    const Move standardLong = CastlingMove(*standard, WHITE, MOVE_CASTLE_LONG);
    for (const bool switched : {false, true}) {
        protocol.chess960 = switched;
        for (const Board* board : {&fischer, &copy}) {
            EXPECT_STREQ(MoveToText(**board, fischerLong), "b1a1") << switched;
            EXPECT_EQ(ParseCoordinateMove(**board, "b1a1"), fischerLong) << switched;
        }
        EXPECT_STREQ(MoveToText(*standard, standardLong), "e1c1") << switched;
        EXPECT_EQ(ParseCoordinateMove(*standard, "e1c1"), standardLong) << switched;
        EXPECT_EQ(ParseCoordinateMove(*standard, "e1a1"), 0u) << switched;
    }
}

struct SanCase {
    const char* fen;
    const char* move;  // coordinate text of the legal move
    const char* san;
};

const SanCase sanCases[] = {
    {START_POSITION, "g1f3", "Nf3"},
    {START_POSITION, "e2e4", "e4"},
    {SHORT_FREE, "e1g1", "O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+"},
    {"4k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", "O-O-O"},
    {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", "O-O-O"},
    {EN_PASSANT, "e5d6", "exd6"},
    {PAWN_CAPTURES, "e4d5", "exd5"},
    {PAWN_ON_E7, "e7e8q", "e8=Q+"},
    {PAWN_ON_E7, "e7e8n", "e8=N"},
    {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8n", "bxa8=N"},
    {"4k3/8/8/4p3/8/5N2/8/4K3 w - -", "f3e5", "Nxe5"},
    // Disambiguation by file, by rank, by both; a pinned rival does not count.
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3d2", "Nfd2"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a5a3", "R5a3"},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "a1b2", "Qa1b2"},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "c1b2", "Qcb2"},
    {"4k3/8/8/7K/8/5N2/4b3/1N6 w - -", "b1d2", "Nd2"},
    {TWO_KNIGHTS, "e1f3", "Nef3"},
    // Check and mate marks.
    {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1a8", "Ra8+"},
    {"6k1/5ppp/8/8/8/8/8/R3K3 w - -", "a1a8", "Ra8#"},
    {"7k/8/6K1/8/8/8/8/5Q2 w - -", "f1f7", "Qf7"},
    {"7k/8/6K1/8/8/8/8/5Q2 w - -", "f1f8", "Qf8#"},
    {"4k3/8/8/8/8/8/7K/r7 b - -", "a1a3", "Ra3"},
    {"4k3/8/8/8/8/4n3/8/7K b - -", "e3f1", "Nf1"},
    {"3qk3/8/8/8/8/8/8/4K3 b - -", "d8d1", "Qd1+"},
    {"4r2k/8/8/8/8/8/5PPP/6K1 b - -", "e8e1", "Re1#"},
};

TEST(MoveToSan, WritesStandardAlgebraicNotation) {
    for (const SanCase& c : sanCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        Move move = LegalMove(*board, c.move);
        ASSERT_NE(move, 0u) << c.fen << " | " << c.move;
        unsigned char before[sizeof(Position)];
        std::memcpy(before, board.get(), sizeof(Position));
        EXPECT_STREQ(MoveToSan(*board, move), c.san) << c.fen << " | " << c.move;
        EXPECT_EQ(std::memcmp(before, board.get(), sizeof(Position)), 0) << c.fen;
        // What is written reads back as the same move.
        EXPECT_EQ(ParseSanMove(*board, MoveToSan(*board, move)), move) << c.fen << " | " << c.san;
    }
}

}  // namespace
