// board/move.h: the move word, make and unmake.
#pragma once
#include <cstdint>

#include "board/position.h"

using Move = std::uint32_t;

constexpr Move MOVE_CAPTURE = 0x2000;
constexpr Move MOVE_CASTLE_SHORT = 0x4000;
constexpr Move MOVE_CASTLE_LONG = 0x8000;
constexpr Move MOVE_DOUBLE_PUSH = 0x10000;
constexpr Move MOVE_PROMO_QUEEN = 0x20000;
constexpr Move MOVE_PROMO_ROOK = 0x40000;
constexpr Move MOVE_PROMO_BISHOP = 0x80000;
constexpr Move MOVE_PROMO_KNIGHT = 0x100000;
constexpr Move MOVE_EN_PASSANT = 0x200000;
constexpr Move MOVE_NULL = 0x400000;

constexpr Move MOVE_CASTLE_ANY = 0xC000;
constexpr Move MOVE_PROMO_ANY = 0x1E0000;
constexpr Move MOVE_IRREVERSIBLE = 0x1EE000;  // capture, castling or promotion
constexpr Move MOVE_TACTICAL = 0x3E2000;      // capture, promotion or en passant

// The order in which the generators write a pawn's promotions: node counts depend on it.
constexpr Move promotionOrder[4] = {MOVE_PROMO_QUEEN, MOVE_PROMO_KNIGHT, MOVE_PROMO_ROOK,
                                    MOVE_PROMO_BISHOP};

// The castling moves of standard chess. In Fischer random chess the king may start elsewhere,
// and the word then carries its rook's file too (see CastlingMove).
constexpr Move castleShortMove[2] = {MOVE_CASTLE_SHORT + 6 * 64 + 4,
                                     MOVE_CASTLE_SHORT + 62 * 64 + 60};
constexpr Move castleLongMove[2] = {MOVE_CASTLE_LONG + 2 * 64 + 4, MOVE_CASTLE_LONG + 58 * 64 + 60};
// A castling word's rook file, counted from the standard corner's file (h for the short side, a
// for the long one), so that the words of standard chess hold 0 there.
constexpr int MOVE_ROOK_FILE_SHIFT = 23;
constexpr Move MOVE_ROOK_FILE = 7u << MOVE_ROOK_FILE_SHIFT;

constexpr int MoveFrom(Move m) {
    return static_cast<int>(m & 63);
}
constexpr int MoveTo(Move m) {
    return static_cast<int>((m >> 6) & 63);
}
constexpr Move MakeMoveWord(int from, int to, Move flags = 0) {
    return static_cast<Move>(from) | (static_cast<Move>(to) << 6) | flags;
}

// The castling move of a right (its place in the castling field) for a king on king and the
// right's rook on rook: the king's from- and to-squares, and the rook's file.
constexpr Move CastlingMoveOf(int right, int king, int rook) {
    const bool isShort = right % 2 == 0;
    const Move kind = isShort ? MOVE_CASTLE_SHORT : MOVE_CASTLE_LONG;
    const Move fileField = static_cast<Move>((rook & 7) ^ (isShort ? 7 : 0))
                           << MOVE_ROOK_FILE_SHIFT;
    return MakeMoveWord(king, (king & 56) + (isShort ? 6 : 2), kind | fileField);
}
// The castling move of the side's short or long right (kind MOVE_CASTLE_SHORT or
// MOVE_CASTLE_LONG); it castles only while the right is held.
inline Move CastlingMove(const Position& pos, int side, Move kind) {
    return pos
        .castleMove[kind == MOVE_CASTLE_SHORT ? castleShortIndex[side] : castleLongIndex[side]];
}
// The rook's squares of a castling move: where it stands, and where it goes (the f- or d-file).
constexpr int CastlingRookFrom(Move move) {
    const int field = static_cast<int>((move & MOVE_ROOK_FILE) >> MOVE_ROOK_FILE_SHIFT);
    return (MoveFrom(move) & 56) + (field ^ ((move & MOVE_CASTLE_SHORT) ? 7 : 0));
}
constexpr int CastlingRookTo(Move move) {
    return (MoveFrom(move) & 56) + ((move & MOVE_CASTLE_SHORT) ? 5 : 3);
}
// A castling move of standard chess: the king on the e-file, the rook in the corner.
constexpr bool IsStandardCastling(Move move) {
    return (move & MOVE_ROOK_FILE) == 0 && (MoveFrom(move) & 7) == 4;
}

// QUEEN, ROOK, BISHOP or KNIGHT, tested in that order; 0 for no promotion.
int PromotionPiece(Move move);

// The move must be pseudo-legal; whether it leaves the mover's king attacked is the caller's test.
// Debug builds check every derived field after each make and unmake (PositionIsConsistent).
void MakeMove(Position& pos, Move move);
// Takes back the last move made, which must be `move`.
void UnmakeMove(Position& pos, Move move);
// The hashKey the move will give, as far as the pieces and the side to move make it (castling
// and en-passant changes left out): enough to fetch a hash slot before the move is made.
std::uint64_t KeyAfterMove(const Position& pos, Move move);
void MakeNullMove(Position& pos);
void UnmakeNullMove(Position& pos);

// False when the record's history has no room for one more move.
inline bool HistoryHasRoom(const Position& pos) {
    return pos.ply < HISTORY_SIZE - 1 && pos.history < pos.historyBase + HISTORY_SIZE - 1;
}
