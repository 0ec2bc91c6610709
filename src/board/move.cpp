#include "board/move.h"

#include <cassert>
#include <cstdlib>

#include "board/geometry.h"
#include "board/keys.h"

namespace {

inline void ClearPieceBits(Position& pos, int colour, int type, int sq) {
    const Bitboard clear = clearMask[sq];
    pos.pieces[colour][0] &= clear;
    pos.pieces[colour][type] &= clear;
    if (isSlider[type]) pos.sliders &= clear;
}

inline void SetPieceBits(Position& pos, int colour, int type, int sq) {
    const Bitboard bit = setMask[sq];
    pos.pieces[colour][0] |= bit;
    pos.pieces[colour][type] |= bit;
    if (isSlider[type]) pos.sliders |= bit;
}

inline std::int8_t PieceCode(int colour, int type) {
    return static_cast<std::int8_t>(colour == WHITE ? type : -type);
}

struct CastleSquares {
    int kingFrom, kingTo, rookFrom, rookTo;
};

inline CastleSquares CastlingSquares(Move move) {
    return {MoveFrom(move), MoveTo(move), CastlingRookFrom(move), CastlingRookTo(move)};
}

// Lifts king and rook off their squares and puts them on their new ones, redrawing the rays
// through each square as it empties or fills. In standard chess the rook's corner and the two
// targets beside the king's file end every ray the move changes, and MakeCastling takes fewer
// steps; in Fischer random chess any of the four squares may lie on a line of the back rank, and
// one may be both left and taken (the king on the rook's square, the rook on the king's). A cut
// stops at the first occupied square beyond, so every square is opened or closed on its own.
// Kept out of line, so that the make and unmake of every other move stay as short as before.
[[gnu::noinline]] void MovePair(Position& pos, int side, int kingFrom, int kingTo, int rookFrom,
                                int rookTo) {
    RemovePieceAttacks(pos, kingFrom);
    RemovePieceAttacks(pos, rookFrom);
    pos.board[kingFrom] = 0;
    ClearPieceBits(pos, side, KING, kingFrom);
    ExtendRaysThrough(pos, kingFrom);
    pos.board[rookFrom] = 0;
    ClearPieceBits(pos, side, ROOK, rookFrom);
    ExtendRaysThrough(pos, rookFrom);
    pos.board[kingTo] = PieceCode(side, KING);
    CutRaysAt(pos, kingTo);
    SetPieceBits(pos, side, KING, kingTo);
    pos.board[rookTo] = PieceCode(side, ROOK);
    CutRaysAt(pos, rookTo);
    SetPieceBits(pos, side, ROOK, rookTo);
    AddPieceAttacks(pos, KING, side, kingTo);
    AddPieceAttacks(pos, ROOK, side, rookTo);
    pos.kingSquare[side] = kingTo;
}

void MakeCastling(Position& pos, Move move, int side) {
    const CastleSquares c = CastlingSquares(move);
    if (IsStandardCastling(move)) {
        // Lift both pieces, put them on their new squares, open the king's old square.
        RemovePieceAttacks(pos, c.kingFrom);
        RemovePieceAttacks(pos, c.rookFrom);
        pos.board[c.kingFrom] = 0;
        pos.board[c.rookFrom] = 0;
        pos.board[c.kingTo] = PieceCode(side, KING);
        pos.board[c.rookTo] = PieceCode(side, ROOK);
        ClearPieceBits(pos, side, KING, c.kingFrom);
        ClearPieceBits(pos, side, ROOK, c.rookFrom);
        SetPieceBits(pos, side, KING, c.kingTo);
        SetPieceBits(pos, side, ROOK, c.rookTo);
        ExtendRaysThrough(pos, c.kingFrom);
        AddPieceAttacks(pos, KING, side, c.kingTo);
        AddPieceAttacks(pos, ROOK, side, c.rookTo);
        pos.kingSquare[side] = c.kingTo;
    } else {
        MovePair(pos, side, c.kingFrom, c.kingTo, c.rookFrom, c.rookTo);
    }
    pos.hashKey ^= pieceKeys[side][KING][c.kingTo] ^ pieceKeys[side][KING][c.kingFrom] ^
                   pieceKeys[side][ROOK][c.rookFrom] ^ pieceKeys[side][ROOK][c.rookTo];
    pos.castling =
        (pos.castling & ~(castleShortRight[side] | castleLongRight[side])) | castledBit[side];
}

void UnmakeCastling(Position& pos, Move move, int side) {
    const CastleSquares c = CastlingSquares(move);
    if (!IsStandardCastling(move)) {
        MovePair(pos, side, c.kingTo, c.kingFrom, c.rookTo, c.rookFrom);
        return;
    }
    RemovePieceAttacks(pos, c.kingTo);
    RemovePieceAttacks(pos, c.rookTo);
    CutRaysAt(pos, c.kingFrom);
    pos.board[c.kingTo] = 0;
    pos.board[c.rookTo] = 0;
    pos.board[c.kingFrom] = PieceCode(side, KING);
    pos.board[c.rookFrom] = PieceCode(side, ROOK);
    ClearPieceBits(pos, side, KING, c.kingTo);
    ClearPieceBits(pos, side, ROOK, c.rookTo);
    SetPieceBits(pos, side, KING, c.kingFrom);
    SetPieceBits(pos, side, ROOK, c.rookFrom);
    AddPieceAttacks(pos, KING, side, c.kingFrom);
    AddPieceAttacks(pos, ROOK, side, c.rookFrom);
    pos.kingSquare[side] = c.kingFrom;
}

}  // namespace

int PromotionPiece(Move move) {
    if (move & MOVE_PROMO_QUEEN) return QUEEN;
    if (move & MOVE_PROMO_ROOK) return ROOK;
    if (move & MOVE_PROMO_BISHOP) return BISHOP;
    if (move & MOVE_PROMO_KNIGHT) return KNIGHT;
    return 0;
}

void MakeMove(Position& pos, Move move) {
    const int from = MoveFrom(move), to = MoveTo(move);
    const int side = static_cast<int>(pos.side), opp = side ^ 1;
    int t = std::abs(pos.board[from]);
    HistoryEntry* e = pos.history;

    // Save what unmake restores.
    e->castling = pos.castling;
    e->epSquare = pos.epSquare;
    e->hashKey = pos.hashKey;
    e->pawnKey = pos.pawnKey;

    if (move & MOVE_CASTLE_ANY) {
        MakeCastling(pos, move, side);
    } else {
        // Lift the mover.
        RemovePieceAttacks(pos, from);
        if (t == KING) pos.kingSquare[side] = to;
        pos.board[from] = 0;
        ClearPieceBits(pos, side, t, from);
        ExtendRaysThrough(pos, from);
        pos.hashKey ^= pieceKeys[side][t][from];
        if (t == PAWN) pos.pawnKey ^= pieceKeys[side][PAWN][from];
        // While a right is held its king and rook stand on their squares, so leaving or taking
        // one of those is the king or the rook moving, or the rook being captured.
        pos.castling &= pos.castleMask[from] & pos.castleMask[to];

        if (move & MOVE_CAPTURE) {
            // The target stays occupied, so no ray changes there.
            const int c = std::abs(pos.board[to]);
            RemovePieceAttacks(pos, to);
            e->captured = pos.board[to];
            ClearPieceBits(pos, opp, c, to);
            pos.material[opp] -= pieceValue[c];
            if (c != PAWN) pos.pieceMaterial[opp] -= pieceValue[c];
            if (pos.pieces[opp][c] == 0 && c < KING) pos.pieceTypes[opp] &= ~(1u << (c - 1));
            pos.hashKey ^= pieceKeys[opp][c][to];
            if (c == PAWN) pos.pawnKey ^= pieceKeys[opp][PAWN][to];
        } else if (move & MOVE_EN_PASSANT) {
            const int p = side == WHITE ? to - 8 : to + 8;
            RemovePieceAttacks(pos, p);
            e->captured = side == WHITE ? -PAWN : PAWN;
            pos.pieces[opp][0] &= clearMask[p];
            pos.pieces[opp][PAWN] &= clearMask[p];
            ExtendRaysThrough(pos, p);
            pos.board[p] = 0;
            pos.material[opp] -= pieceValue[PAWN];
            if (pos.pieces[opp][PAWN] == 0) pos.pieceTypes[opp] &= ~1u;
            pos.hashKey ^= pieceKeys[opp][PAWN][p];
            pos.pawnKey ^= pieceKeys[opp][PAWN][p];
            CutRaysAt(pos, to);
        } else {
            CutRaysAt(pos, to);
        }

        if (move & MOVE_PROMO_ANY) {
            t = PromotionPiece(move);
            pos.material[side] += pieceValue[t] - pieceValue[PAWN];
            pos.pieceMaterial[side] += pieceValue[t];
            if (pos.pieces[side][PAWN] == 0) pos.pieceTypes[side] &= ~1u;
            pos.pieceTypes[side] |= 1u << (t - 1);
        }

        // Place the piece.
        pos.board[to] = PieceCode(side, t);
        SetPieceBits(pos, side, t, to);
        AddPieceAttacks(pos, t, side, to);
        pos.hashKey ^= pieceKeys[side][t][to];
        if (t == PAWN) pos.pawnKey ^= pieceKeys[side][PAWN][to];
    }

    // A move only takes rights away: the rook files of the rights lost leave the key with them.
    if (pos.castling != e->castling)
        pos.hashKey ^= castleKeys[e->castling] ^ castleKeys[pos.castling] ^
                       CastleRookKey(pos.castleRook, e->castling & ~pos.castling);

    // Only a capture that is really possible sets the en-passant square.
    pos.epSquare = 0;
    if (move & MOVE_DOUBLE_PUSH) {
        const int s = side == WHITE ? to - 8 : to + 8;
        if (pos.attacksTo[s] & pos.pieces[opp][PAWN]) pos.epSquare = static_cast<std::uint32_t>(s);
    }
    if (pos.epSquare != e->epSquare) pos.hashKey ^= epKeys[e->epSquare] ^ epKeys[pos.epSquare];

    e->move = move;
    pos.history = e + 1;
    pos.ply++;
    // t is the mover here unless the move promotes, which resets the count anyway.
    pos.history->fifty = ((move & MOVE_IRREVERSIBLE) || t == PAWN) ? 0 : e->fifty + 1;

    pos.side = static_cast<std::uint32_t>(opp);
    pos.hashKey ^= sideKey;
    assert(PositionIsConsistent(pos));
}

void UnmakeMove(Position& pos, Move move) {
    const int from = MoveFrom(move), to = MoveTo(move);
    pos.history--;
    pos.ply--;
    pos.side ^= 1;
    const int side = static_cast<int>(pos.side), opp = side ^ 1;
    const HistoryEntry* e = pos.history;

    if (move & MOVE_CASTLE_ANY) {
        UnmakeCastling(pos, move, side);
    } else {
        int t = std::abs(pos.board[to]);
        RemovePieceAttacks(pos, to);
        if (t == KING) pos.kingSquare[side] = from;
        ClearPieceBits(pos, side, t, to);

        if (move & MOVE_PROMO_ANY) {
            pos.material[side] += pieceValue[PAWN] - pieceValue[t];
            pos.pieceMaterial[side] -= pieceValue[t];
            if (pos.pieces[side][t] == 0) pos.pieceTypes[side] &= ~(1u << (t - 1));
            pos.pieceTypes[side] |= 1u;
            t = PAWN;
        }

        if (move & MOVE_CAPTURE) {
            const int k = e->captured;
            const int c = std::abs(k);
            AddPieceAttacks(pos, c, opp, to);
            pos.board[to] = static_cast<std::int8_t>(k);
            SetPieceBits(pos, opp, c, to);
            pos.material[opp] += pieceValue[c];
            if (c != PAWN) pos.pieceMaterial[opp] += pieceValue[c];
            if (c < KING) pos.pieceTypes[opp] |= 1u << (c - 1);
        } else if (move & MOVE_EN_PASSANT) {
            const int p = side == WHITE ? to - 8 : to + 8;
            AddPieceAttacks(pos, PAWN, opp, p);
            pos.pieces[opp][0] |= setMask[p];
            pos.pieces[opp][PAWN] |= setMask[p];
            CutRaysAt(pos, p);
            pos.board[p] = PieceCode(opp, PAWN);
            pos.board[to] = 0;
            ExtendRaysThrough(pos, to);
            pos.material[opp] += pieceValue[PAWN];
            pos.pieceTypes[opp] |= 1u;
        } else {
            pos.board[to] = 0;
            ExtendRaysThrough(pos, to);
        }
        CutRaysAt(pos, from);
        pos.board[from] = PieceCode(side, t);
        SetPieceBits(pos, side, t, from);
        AddPieceAttacks(pos, t, side, from);
    }

    pos.epSquare = e->epSquare;
    pos.castling = e->castling;
    pos.hashKey = e->hashKey;
    pos.pawnKey = e->pawnKey;
    assert(PositionIsConsistent(pos));
}

std::uint64_t KeyAfterMove(const Position& pos, Move move) {
    const int from = MoveFrom(move), to = MoveTo(move);
    const int side = static_cast<int>(pos.side);
    const int t = std::abs(pos.board[from]);
    const int promotion = PromotionPiece(move);
    std::uint64_t key = pos.hashKey ^ sideKey ^ pieceKeys[side][t][from] ^
                        pieceKeys[side][promotion ? promotion : t][to];
    if (move & MOVE_CAPTURE) key ^= pieceKeys[side ^ 1][std::abs(pos.board[to])][to];
    return key;
}

void MakeNullMove(Position& pos) {
    HistoryEntry* e = pos.history;
    // The new entry's count of 0 keeps the repetition test from looking back across it.
    e->move = MOVE_NULL;
    e->epSquare = pos.epSquare;
    e->castling = pos.castling;
    e->hashKey = pos.hashKey;
    pos.history = e + 1;
    pos.ply++;
    pos.history->fifty = 0;
    if (pos.epSquare != 0) {
        pos.hashKey ^= epKeys[pos.epSquare] ^ epKeys[0];
        pos.epSquare = 0;
    }
    pos.side ^= 1;
    pos.hashKey ^= sideKey;
    assert(PositionIsConsistent(pos));
}

void UnmakeNullMove(Position& pos) {
    pos.history--;
    pos.ply--;
    pos.side ^= 1;
    pos.epSquare = pos.history->epSquare;
    pos.hashKey = pos.history->hashKey;
    assert(PositionIsConsistent(pos));
}
