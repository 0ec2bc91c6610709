#include "board/move.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/keys.h"
#include "test_positions.h"

namespace {

// A snapshot of the whole record, to prove unmake restores it bit for bit.
struct Snapshot {
    explicit Snapshot(const Position& pos) { std::memcpy(bytes, &pos, sizeof pos); }
    bool Matches(const Position& pos) const { return std::memcmp(bytes, &pos, sizeof pos) == 0; }
    unsigned char bytes[sizeof(Position)];
};

std::uint64_t ScratchKey(const Position& pos) {
    Position copy = pos;
    ComputeDerivedFields(copy);
    return copy.hashKey;
}

TEST(MakeMove, EnPassantSquareOnlyWhenACaptureIsPossible) {
    Board start(START_FEN);
    MakeMove(*start, LegalMove(*start, "e2e4"));
    EXPECT_EQ(start->epSquare, 0u);
    EXPECT_EQ(start->hashKey, ScratchKey(*start));

    Board board("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
    MakeMove(*board, LegalMove(*board, "e2e4"));
    EXPECT_EQ(board->epSquare, 20u);
    // The key set up from scratch is the key of the move: a FEN of the position finds it.
    EXPECT_EQ(board->hashKey, ScratchKey(*board));
    EXPECT_TRUE(PositionIsConsistent(*board));
}

struct CastlingRightsCase {
    const char* fen;
    bool chess960;
    const char* move;
    std::uint32_t castling;  // after the move
    int fifty;               // half-move count after the move
};

const CastlingRightsCase rightsCases[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "e1g1", 0xC | CASTLED_WHITE, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "e1c1", 0xC | CASTLED_WHITE, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "a1b1", 0xD, 1},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "h1h8", 0xA, 0},  // both h-corner rights go
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, "e1e2", 0xC, 1},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", false, "e8c8", 0x3 | CASTLED_BLACK, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", false, "a8a1", 0x5, 0},
    // Fischer random chess: a rook beside the castling rook holds no right.
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "a1a2", 0xF, 1},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "b1b2", 0xD, 1},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "b1b8", 0x5, 0},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "h1h7", 0xF, 1},
    {"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb -", true, "e1d1", 0xC, 1},
};

TEST(MakeMove, CastlingRightsAndHalfMoveCount) {
    for (const CastlingRightsCase& c : rightsCases) {
        Board board(c.fen, c.chess960);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const Move move = LegalMove(*board, c.move);
        ASSERT_NE(move, 0u) << c.fen << " " << c.move;
        const Snapshot before(*board);
        MakeMove(*board, move);
        EXPECT_EQ(board->castling, c.castling) << c.fen << " " << c.move;
        EXPECT_EQ(board->history->fifty, c.fifty) << c.fen << " " << c.move;
        EXPECT_TRUE(PositionIsConsistent(*board)) << c.fen << " " << c.move;
        UnmakeMove(*board, move);
        EXPECT_TRUE(before.Matches(*board)) << c.fen << " " << c.move;
    }
}

TEST(MakeMove, PromotionWithCaptureUpdatesMaterial) {
    Board board("1r2k3/P7/8/8/8/8/8/4K3 w - -");
    const Move move = LegalMove(*board, "a7b8n");
    ASSERT_NE(move, 0u);
    MakeMove(*board, move);
    EXPECT_EQ(board->material[WHITE], 3000);
    EXPECT_EQ(board->pieceMaterial[WHITE], 3000);
    EXPECT_EQ(board->material[BLACK], 0);
    EXPECT_EQ(board->pieceTypes[WHITE], 1u << (KNIGHT - 1));  // the last pawn is gone
    EXPECT_EQ(board->pieceTypes[BLACK], 0u);
    EXPECT_TRUE(PositionIsConsistent(*board));
}

TEST(MakeMove, EnPassantCaptureAndItsUndo) {
    Board board("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    const Snapshot before(*board);
    const Move move = LegalMove(*board, "e5d6");
    ASSERT_TRUE(move & MOVE_EN_PASSANT);
    MakeMove(*board, move);
    EXPECT_EQ(board->board[Square("d5")], 0);
    EXPECT_EQ(board->material[BLACK], 0);
    EXPECT_TRUE(PositionIsConsistent(*board));
    UnmakeMove(*board, move);
    EXPECT_TRUE(before.Matches(*board));
}

TEST(NullMove, ClearsAndRestoresTheEnPassantSquare) {
    Board board("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    const Snapshot before(*board);
    MakeNullMove(*board);
    EXPECT_EQ(board->epSquare, 0u);
    EXPECT_EQ(board->side, static_cast<std::uint32_t>(BLACK));
    EXPECT_EQ(board->history->fifty, 0);
    EXPECT_EQ(board->hashKey, ScratchKey(*board));  // as if set up without the square
    UnmakeNullMove(*board);
    EXPECT_TRUE(before.Matches(*board));
}

// The key fetched ahead of a move is the key the move gives, wherever neither the castling
// rights nor the en-passant square change.
TEST(KeyAfterMove, EqualsTheKeyOfTheMadeMove) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        {START_FEN, "g1f3"},                        // quiet, White
        {"4k3/8/8/3p4/4P3/8/8/4K3 b - -", "d5e4"},  // pawn capture, Black
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8n"},  // capture with promotion
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q"},    // push with promotion
        {"r3k3/8/8/8/8/8/8/R3K3 b - -", "e8d7"},    // king step
    };
    for (const auto& c : cases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const Move move = LegalMove(*board, c.move);
        ASSERT_NE(move, 0u) << c.fen << " " << c.move;
        const std::uint64_t predicted = KeyAfterMove(*board, move);
        MakeMove(*board, move);
        EXPECT_EQ(predicted, board->hashKey) << c.fen << " " << c.move;
    }
}

TEST(PromotionPiece, TestsInOrder) {
    EXPECT_EQ(PromotionPiece(MOVE_PROMO_QUEEN), QUEEN);
    EXPECT_EQ(PromotionPiece(MOVE_PROMO_ROOK), ROOK);
    EXPECT_EQ(PromotionPiece(MOVE_PROMO_BISHOP), BISHOP);
    EXPECT_EQ(PromotionPiece(MOVE_PROMO_KNIGHT), KNIGHT);
    EXPECT_EQ(PromotionPiece(MOVE_CAPTURE), 0);
}

}  // namespace
