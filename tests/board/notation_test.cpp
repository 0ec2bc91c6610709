#include "board/notation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/movegen.h"
#include "records/setup.h"
#include "test_positions.h"

namespace {

constexpr const char* kStart = START_FEN;

// The coordinate text of a parser's answer, "" for no move.
std::string Text(Move move) {
    return move == 0 ? "" : MoveToText(move);
}

struct ParseCase {
    const char* fen;
    const char* text;
    const char* san;         // answer of ParseSanMove, "" for 0
    const char* coordinate;  // answer of ParseCoordinateMove, "" for 0
};

constexpr const char* kTwoKnights = "4k3/8/8/8/8/8/8/4N1NK w - -";
constexpr const char* kPawnOnE7 = "k7/4P3/8/8/8/8/8/4K3 w - -";
constexpr const char* kPawnCaptures = "4k3/8/8/3p4/3pP3/4P3/8/4K3 w - -";
constexpr const char* kLongAttacked = "3rk3/8/8/8/8/8/8/R3K2R w KQ -";
constexpr const char* kBishopOnF1 = "4k3/8/8/8/8/8/8/4KB1R w K -";
constexpr const char* kShortFree = "4k3/8/8/8/8/8/8/4K2R w K -";
constexpr const char* kEnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";

const ParseCase kParseCases[] = {
    // Every origin hint names the only knight that can go.
    {kStart, "Nf3", "g1f3", ""},
    {kStart, "Ngf3", "g1f3", ""},
    {kStart, "N1f3", "g1f3", ""},
    {kStart, "Ng1f3", "g1f3", ""},
    {kStart, "Ng1xf3", "g1f3", ""},
    {kStart, "Nxf3+#", "g1f3", ""},  // capture and check marks are not verified
    // Two knights reach f3: the lower square comes first in generation order.
    {kTwoKnights, "Nf3", "e1f3", ""},
    {kTwoKnights, "Ngf3", "g1f3", ""},
    // A full origin square reads in both notations.
    {kStart, "e4", "e2e4", ""},
    {kStart, "e2e4", "e2e4", "e2e4"},
    {kStart, "e2e4junk", "", "e2e4"},
    {kStart, "g1f3", "", "g1f3"},  // without a letter the piece is a pawn
    {kStart, "g1-f3", "", ""},
    {kStart, "Pe4", "", ""},
    {kStart, "nf3", "", ""},
    {kStart, "Nf3 ", "", ""},
    {kStart, "Nf3\n", "", ""},
    {kStart, "e5", "", ""},
    {kStart, "Ke2", "", ""},
    // Promotions: queen by default in algebraic text, never by default in coordinates.
    {kPawnOnE7, "e8", "e7e8q", ""},
    {kPawnOnE7, "e7e8", "e7e8q", ""},
    {kPawnOnE7, "e8=N", "e7e8n", ""},
    {kPawnOnE7, "e8=R+", "e7e8r", ""},
    {kPawnOnE7, "e8=n", "", ""},
    {kPawnOnE7, "e8=", "", ""},
    {kPawnOnE7, "e8=K", "", ""},
    {kPawnOnE7, "e7e8n", "", "e7e8n"},
    {kPawnOnE7, "e7e8N", "", "e7e8n"},  // N names a knight as the mover
    {kPawnOnE7, "e7e8q", "", "e7e8q"},
    {kPawnOnE7, "e7e8b", "", "e7e8b"},  // b is a file: the text asks for b8
    {kPawnOnE7, "e7e8x", "e7e8q", ""},
    {kPawnOnE7, "e7e8k", "", ""},
    {kPawnOnE7, "Ka2=Q", "", ""},
    // Pawn-capture shorthand takes the capture generated first (victim on the lower square).
    {kPawnCaptures, "ed", "e3d4", ""},
    {kPawnCaptures, "exd5", "e4d5", ""},
    {kPawnCaptures, "ef", "", ""},
    {kEnPassant, "ed", "e5d6", ""},
    {kEnPassant, "exd6", "e5d6", ""},
    {kEnPassant, "e5d6", "e5d6", "e5d6"},
    // Castling texts.
    {kLongAttacked, "O-O-O", "", ""},
    {kLongAttacked, "0-0-0", "", ""},
    {kLongAttacked, "O-O", "e1g1", "e1g1"},
    {kLongAttacked, "o-o+", "e1g1", "e1g1"},
    {kLongAttacked, "0-0", "e1g1", "e1g1"},
    {kLongAttacked, "e1c1", "", ""},
    {kLongAttacked, "e1g1", "", "e1g1"},
    {kBishopOnF1, "Kg1", "", ""},
    {kBishopOnF1, "O-O", "", ""},
    {kShortFree, "Kg1", "e1g1", ""},
    // Texts that are no move at all.
    {kStart, "", "", ""},
    {kStart, "e", "", ""},
    {kStart, "e2", "", ""},
    {kStart, "e2e", "", ""},
    {kStart, "N", "", ""},
    {kStart, "=Q", "", ""},
    {kStart, "E2E4", "", ""},
    {kStart, "a9a1", "", ""},  // would alias a1-b1 if the characters went unchecked
    {kStart, "h0a2", "", ""},
    {kStart, "i2i4", "", ""},
    {kStart, "new", "", ""},
    {kStart, "quit", "", ""},
};

TEST(ParseMove, ReadsAlgebraicAndCoordinateTexts) {
    for (const ParseCase& c : kParseCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(Text(ParseSanMove(*board, c.text)), c.san) << c.fen << " | " << c.text;
        EXPECT_EQ(Text(ParseCoordinateMove(*board, c.text)), c.coordinate)
            << c.fen << " | " << c.text;
    }
}

TEST(ParseMove, ReturnsTheGeneratedMoveWord) {
    Board castle(kShortFree);
    EXPECT_EQ(ParseSanMove(*castle, "O-O"), castleShortMove[WHITE]);
    EXPECT_EQ(ParseCoordinateMove(*castle, "e1g1"), castleShortMove[WHITE]);
    Board ep(kEnPassant);
    EXPECT_EQ(ParseSanMove(*ep, "exd6"), LegalMove(*ep, "e5d6"));
    EXPECT_NE(ParseSanMove(*ep, "exd6") & MOVE_EN_PASSANT, 0u);
    Board start(kStart);
    EXPECT_EQ(ParseCoordinateMove(*start, "e2e4"), MakeMoveWord(12, 28, MOVE_DOUBLE_PUSH));
}

TEST(ParseMove, SurvivesVeryLongTexts) {
    Board board(kStart);
    const std::string texts[] = {
        std::string(10000, 'e'),         std::string(10000, '+'),          std::string(10000, '='),
        "Nf3" + std::string(10000, '+'), "e2e4" + std::string(10000, 'x'),
    };
    const char* sans[] = {"", "", "", "g1f3", "e2e4"};
    const char* coordinates[] = {"", "", "", "", "e2e4"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(ParseSanMove(*board, texts[i].c_str())), sans[i]) << i;
        EXPECT_EQ(Text(ParseCoordinateMove(*board, texts[i].c_str())), coordinates[i]) << i;
    }
}

TEST(ParseMove, GivesNothingWhenTheHistoryIsFull) {
    Board board(kStart);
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
    Board board(kPawnOnE7);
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
    for (const auto& c : cases) EXPECT_STREQ(MoveToText(c.move), c.text);
}

struct SanCase {
    const char* fen;
    const char* move;  // coordinate text of the legal move
    const char* san;
};

const SanCase kSanCases[] = {
    {kStart, "g1f3", "Nf3"},
    {kStart, "e2e4", "e4"},
    {kShortFree, "e1g1", "O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+"},
    {"4k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", "O-O-O"},
    {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", "O-O-O"},
    {kEnPassant, "e5d6", "exd6"},
    {kPawnCaptures, "e4d5", "exd5"},
    {kPawnOnE7, "e7e8q", "e8=Q+"},
    {kPawnOnE7, "e7e8n", "e8=N"},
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
    {kTwoKnights, "e1f3", "Nef3"},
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
    for (const SanCase& c : kSanCases) {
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
