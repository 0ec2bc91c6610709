// board/position.h: the position record, its history and the attack-map primitives.
#pragma once
#include <cstdint>

#include "board/bitboard.h"

// A record holds at most HISTORY_SIZE - 1 moves: the longest game the fifty-move rule allows
// (11,898 plies) with the deepest line of a search on top of it.
constexpr int HISTORY_SIZE = 12288;

constexpr std::uint32_t CASTLE_WHITE_SHORT = 0x1;
constexpr std::uint32_t CASTLE_WHITE_LONG = 0x2;
constexpr std::uint32_t CASTLE_BLACK_SHORT = 0x4;
constexpr std::uint32_t CASTLE_BLACK_LONG = 0x8;
constexpr std::uint32_t CASTLED_WHITE = 0x10;
constexpr std::uint32_t CASTLED_BLACK = 0x20;
constexpr std::uint32_t castleShortRight[2] = {CASTLE_WHITE_SHORT, CASTLE_BLACK_SHORT};
constexpr std::uint32_t castleLongRight[2] = {CASTLE_WHITE_LONG, CASTLE_BLACK_LONG};
constexpr std::uint32_t castledBit[2] = {CASTLED_WHITE, CASTLED_BLACK};
// The rights by their bit's place in the castling field, which indexes Position::castleRook.
constexpr int CASTLE_RIGHT_COUNT = 4;
constexpr int castleShortIndex[2] = {0, 2};
constexpr int castleLongIndex[2] = {1, 3};
// The corner rooks of standard chess, in the same order.
constexpr std::uint8_t standardCastleRooks[CASTLE_RIGHT_COUNT] = {H1, A1, H8, A8};

// Bits of Position::pieceTypes: bit t - 1 is set while the colour has a piece of type t.
constexpr std::uint32_t KNIGHT_BIT = 1u << (KNIGHT - 1);
constexpr std::uint32_t BISHOP_BIT = 1u << (BISHOP - 1);
constexpr std::uint32_t MINOR_AND_MAJOR_BITS = 0x1E;  // knights, bishops, rooks and queens

// What the castling test needs of a game, worked out once when its position is set up
// (SetUpCastling) from the king squares and the castling rooks, which do not change while a right
// is held. The same tables serve both variants: the test never asks which one it plays.
struct CastleSetUp {
    // By right: the squares king and rook cross or reach, which must be empty but for the two of
    // them; the squares the king stands on, crosses and reaches, which no enemy may attack; and
    // the back-rank squares beyond a rook that stands past the king's target, from which an enemy
    // rook or queen it screens would attack the king once the rook has moved (none in standard
    // chess, where the rook starts in the corner).
    Bitboard empty[CASTLE_RIGHT_COUNT];
    Bitboard safe[CASTLE_RIGHT_COUNT];
    Bitboard screened[CASTLE_RIGHT_COUNT];
};

struct HistoryEntry {
    std::uint32_t move;
    std::int32_t captured;
    std::uint32_t castling;
    std::uint32_t epSquare;
    std::int32_t fifty;
    std::uint32_t unused;
    std::uint64_t hashKey;
    std::uint64_t pawnKey;
};
static_assert(sizeof(HistoryEntry) == 40);

struct Position {
    Bitboard attacksFrom[64];
    Bitboard attacksTo[64];
    Bitboard pieces[2][7];
    Bitboard sliders;
    std::int8_t board[64];
    std::int32_t ply;
    std::uint32_t castling;
    std::uint32_t epSquare;
    std::uint32_t side;
    std::uint64_t hashKey;
    std::uint64_t pawnKey;
    std::int32_t material[2];
    std::int32_t pieceMaterial[2];
    std::int32_t bookMisses[2];
    HistoryEntry* historyBase;
    HistoryEntry* history;
    std::int32_t kingSquare[2];
    std::uint32_t pieceTypes[2];
    // The square of the rook each right castles with: the corners in standard chess, any file of
    // the back rank in Fischer random chess. Set up with the position; no move changes it, and
    // while a right is held its king and rook stand where it says.
    std::uint8_t castleRook[CASTLE_RIGHT_COUNT];
    // Whether the game is Fischer random chess: named by whoever sets the position up, copied
    // with it, changed by no move. Castling is written and read by it, so a search keeps the
    // variant of the position it was given whatever the protocol switches to meanwhile.
    bool chess960;
    // The full-move number of the position as set up (the FEN's sixth field, 1 without one): the
    // moves of a game are numbered from it.
    std::uint16_t setUpMoveNumber;
    // Set up with castleSetUp and, like it, the same in both variants. The castling move of each
    // right (CastlingMove), which the move generators write; and by square, the castling field
    // with the rights that a move from or to the square takes away cleared (a king's home square
    // clears both of its side's, a castling rook's square its own), which every move made reads.
    std::uint32_t castleMove[CASTLE_RIGHT_COUNT];
    std::uint8_t castleMask[64];
    // Owned by the record as its history is, and shared with the copies the search makes of it
    // at every move: copying the tables along would cost more than the detour of the castling
    // test.
    CastleSetUp* castleSetUp;
};

// The move that led to the position, 0 when the record holds none (a position just set up).
inline std::uint32_t PreviousMove(const Position& pos) {
    return pos.history > pos.historyBase ? (pos.history - 1)->move : 0;
}

inline Bitboard Occupied(const Position& pos) {
    return pos.pieces[WHITE][0] | pos.pieces[BLACK][0];
}

// Derives the piece sets, material, attack maps, king squares and keys from board, pieces[c][0],
// side, castling, castleRook and epSquare. The castling data (SetUpCastling), ply, bookMisses,
// chess960 and the history are left alone.
void ComputeDerivedFields(Position& pos);

void AddPieceAttacks(Position& pos, int type, int colour, int sq);
// Takes back what the piece on sq attacks, whatever its type.
void RemovePieceAttacks(Position& pos, int sq);
// After sq has become empty: the sliders that stopped at sq now see past it.
void ExtendRaysThrough(Position& pos, int sq);
// After sq has become occupied, before the new piece is in sliders.
void CutRaysAt(Position& pos, int sq);

// A new record with a copy of pos, its whole history and its castling set-up; exits when memory
// is short.
Position* ClonePosition(const Position& pos);
// Releases a record from ClonePosition or the set-up functions; nullptr is ignored.
void FreePosition(Position* pos);

// Rebuilds the derived fields of a copy and compares them with pos: catches an incremental
// update that drifted. Keys are compared modulo the en-passant convention of incremental play.
bool PositionIsConsistent(const Position& pos);
