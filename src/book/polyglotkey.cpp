#include "book/polyglotkey.h"

namespace {

// The square of the pawn that a double step just moved past the en-passant square.
int PushedPawnSquare(const Position& pos) {
    return static_cast<int>(pos.epSquare) + (pos.side == WHITE ? -8 : 8);
}

// The format counts an en-passant file only when a pawn of the side to move stands beside the
// pawn that made the double step, whether or not the capture would be legal.
bool EnPassantCounts(const Position& pos) {
    if (pos.epSquare == 0) return false;
    const int pushed = PushedPawnSquare(pos);
    if (pushed < 0 || pushed > 63) return false;
    const int ownPawn = pos.side == WHITE ? PAWN : -PAWN;
    const int file = FileOf(pushed);
    return (file > 0 && pos.board[pushed - 1] == ownPawn) ||
           (file < 7 && pos.board[pushed + 1] == ownPawn);
}

}  // namespace

std::uint64_t PolyglotKey(const Position& pos) {
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int piece = pos.board[sq];
        if (piece == NO_PIECE) continue;
        // Kinds run black pawn, white pawn, black knight, ... white king.
        const int kind = 2 * ((piece > 0 ? piece : -piece) - 1) + (piece > 0 ? 1 : 0);
        key ^= polyglotRandom[POLYGLOT_PIECE_OFFSET + 64 * kind + sq];
    }
    // The engine's four right bits are in the format's order: white short, white long, black
    // short, black long.
    for (int right = 0; right < 4; ++right) {
        if (pos.castling & (1u << right)) key ^= polyglotRandom[POLYGLOT_CASTLE_OFFSET + right];
    }
    if (EnPassantCounts(pos))
        key ^= polyglotRandom[POLYGLOT_EN_PASSANT_OFFSET + FileOf(static_cast<int>(pos.epSquare))];
    if (pos.side == WHITE) key ^= polyglotRandom[POLYGLOT_TURN_OFFSET];
    return key;
}
