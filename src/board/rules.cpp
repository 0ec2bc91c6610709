#include "board/rules.h"

#include <cstdlib>

#include "board/geometry.h"

namespace {

// After castling, whether an enemy rook or queen on the back rank attacks the king's new square
// along it. The rook that castles may have stood between them (a rook on b1 with an enemy rook on
// a1), so the attack maps of the position before the move do not show it.
bool RankOpensOnKing(const Position& pos, int s, Move move) {
    const int kingFrom = MoveFrom(move), kingTo = MoveTo(move);
    const int rookFrom = CastlingRookFrom(move), rookTo = CastlingRookTo(move);
    const int rank = kingTo & 56;
    for (const int step : {-1, 1}) {
        for (int file = (kingTo & 7) + step; file >= 0 && file < 8; file += step) {
            const int x = rank + file;
            if (x == rookTo) break;
            if (x == kingFrom || x == rookFrom) continue;
            const int code = pos.board[x];
            if (code == 0) continue;
            const bool enemy = (code > 0) != (s == WHITE);
            const int type = std::abs(code);
            if (enemy && (type == ROOK || type == QUEEN)) return true;
            break;
        }
    }
    return false;
}

// Castling of Fischer random chess. A word made for another king or rook (a hash move of
// another game) is not this position's castling. Kept out of line: the standard test runs at
// every node and stays short.
[[gnu::noinline]] bool FischerRandomCastlingAllowed(const Position& pos, Move move) {
    const int s = static_cast<int>(pos.side);
    const Move kind = move & MOVE_CASTLE_ANY;
    const std::uint32_t right = kind == MOVE_CASTLE_SHORT  ? castleShortRight[s]
                                : kind == MOVE_CASTLE_LONG ? castleLongRight[s]
                                                           : 0;
    if (!(pos.castling & right) || move != CastlingMove(pos, s, kind) || InCheck(pos, s))
        return false;
    // The squares both pieces pass and reach are empty but for the two of them, and none the
    // king passes or reaches is attacked.
    const int kingFrom = MoveFrom(move), kingTo = MoveTo(move);
    const int rookFrom = CastlingRookFrom(move), rookTo = CastlingRookTo(move);
    const Bitboard kingPath = between[kingFrom][kingTo] | setMask[kingTo];
    const Bitboard passed = kingPath | between[rookFrom][rookTo] | setMask[rookTo];
    if (passed & Occupied(pos) & ~(setMask[kingFrom] | setMask[rookFrom])) return false;
    const Bitboard enemies = pos.pieces[s ^ 1][0];
    for (Bitboard path = kingPath & ~setMask[kingFrom]; path;)
        if (pos.attacksTo[PopFirstSquare(path)] & enemies) return false;
    return !RankOpensOnKing(pos, s, move);
}

}  // namespace

bool CastlingAllowed(const Position& pos, Move move) {
    const int s = static_cast<int>(pos.side);
    // E1 or E8 as a sum rather than a choice: the squares beside it become plain offsets.
    const int home = E1 + (E8 - E1) * s;
    // A standard word (the king on the e-file, the rook in the corner) of the side to move; its
    // rook must be the castling rook of this game too.
    if ((move & (MOVE_ROOK_FILE | 63)) != static_cast<Move>(home))
        return FischerRandomCastlingAllowed(pos, move);
    if (InCheck(pos, s)) return false;
    const Bitboard enemies = pos.pieces[s ^ 1][0];
    if (move & MOVE_CASTLE_SHORT) {
        const int f = home + 1, g = home + 2;
        if (!(pos.castling & castleShortRight[s]) || pos.board[f] || pos.board[g] ||
            pos.castleRook[castleShortIndex[s]] != home + 3)
            return false;
        return ((pos.attacksTo[f] | pos.attacksTo[g]) & enemies) == 0;
    }
    if (move & MOVE_CASTLE_LONG) {
        // The b-square may be attacked: the king never crosses it.
        const int d = home - 1, c = home - 2, b = home - 3;
        if (!(pos.castling & castleLongRight[s]) || pos.board[b] || pos.board[c] || pos.board[d] ||
            pos.castleRook[castleLongIndex[s]] != home - 4)
            return false;
        return ((pos.attacksTo[c] | pos.attacksTo[d]) & enemies) == 0;
    }
    return false;
}

bool IsMoveValid(const Position& pos, Move move) {
    if (move == 0 || (move & MOVE_NULL)) return false;
    const int from = MoveFrom(move), to = MoveTo(move);
    const int s = static_cast<int>(pos.side);
    const int p = pos.board[from];
    if (p == 0 || (p > 0) != (s == WHITE)) return false;
    const int type = std::abs(p);
    if ((move & MOVE_PROMO_ANY) && type != PAWN) return false;
    if (move & MOVE_CAPTURE)
        return (pos.pieces[s ^ 1][0] & setMask[to]) && (pos.attacksFrom[from] & setMask[to]);
    if (move & MOVE_EN_PASSANT)
        return pos.epSquare != 0 && type == PAWN && static_cast<int>(pos.epSquare) == to &&
               (pos.attacksFrom[from] & setMask[to]);
    if (move & MOVE_CASTLE_ANY) return CastlingAllowed(pos, move);
    if (pos.board[to]) return false;
    if (type != PAWN) return (pos.attacksFrom[from] & setMask[to]) && !(move & MOVE_DOUBLE_PUSH);
    const int step = s == WHITE ? 8 : -8;
    int expected = from + step;
    if (expected < 0 || expected > 63) return false;
    if (move & MOVE_DOUBLE_PUSH) {
        if (pos.board[expected]) return false;
        expected += step;
    }
    if (to != expected) return false;
    const bool lastRank = s == WHITE ? to >= 56 : to <= 7;
    return !lastRank || (move & MOVE_PROMO_ANY);
}

bool IsMoveLegal(Position& pos, Move move) {
    const int mover = static_cast<int>(pos.side);
    MakeMove(pos, move);
    const bool legal = !InCheck(pos, mover);
    UnmakeMove(pos, move);
    return legal;
}

// An estimate made before the move: the mover still counts on its from-square, so a slider
// retreating along its own line to the king, castling checks and en-passant discoveries
// through the captured pawn are not seen. The search only uses it to decide extensions.
bool GivesCheck(const Position& pos, Move move) {
    const int s = static_cast<int>(pos.side);
    const int k = pos.kingSquare[s ^ 1];
    const int from = MoveFrom(move), to = MoveTo(move);
    const int promo = PromotionPiece(move);
    const int t = promo ? promo : std::abs(pos.board[from]);
    const Bitboard occupied = Occupied(pos);
    const auto open = [&](int x) { return (between[k][x] & occupied) == 0; };

    // Direct check.
    switch (t) {
        case PAWN:
            if (s == WHITE) {
                if ((k == to + 9 && FileOf(to) < 7) || (k == to + 7 && FileOf(to) > 0)) return true;
            } else {
                if ((k == to - 9 && FileOf(to) > 0) || (k == to - 7 && FileOf(to) < 7)) return true;
            }
            break;
        case KNIGHT:
            if (knightAttacks[k] & setMask[to]) return true;
            break;
        case BISHOP:
            if ((bishopRays[k] & setMask[to]) && open(to)) return true;
            break;
        case ROOK:
            if ((rookRays[k] & setMask[to]) && open(to)) return true;
            break;
        case QUEEN:
            if ((queenRays[k] & setMask[to]) && open(to)) return true;
            break;
        default:
            break;
    }

    // Discovered check.
    Bitboard candidates = queenRays[k] & pos.sliders & pos.pieces[s][0];
    while (candidates) {
        const int q = PopFirstSquare(candidates);
        const int type = std::abs(pos.board[q]);
        if (type == BISHOP && !(bishopRays[k] & setMask[q])) continue;
        if (type == ROOK && !(rookRays[k] & setMask[q])) continue;
        const Bitboard blockers = between[k][q] & occupied;
        if (PopCount(blockers) == 1 && (blockers & setMask[from])) return true;
    }
    return false;
}

int RepetitionCount(const Position& pos, bool countAll) {
    if (pos.ply == 0) return 0;
    int f = pos.history->fifty;
    if (f >= 100) return 3;
    if (f < 1) return 0;
    // A set-up position has no entries before its base, whatever the count says.
    const int available = static_cast<int>(pos.history - pos.historyBase);
    if (f > available) f = available;
    int count = 0;
    for (const HistoryEntry* e = pos.history - 1; e >= pos.history - f; --e) {
        if (e->hashKey != pos.hashKey) continue;
        if (!countAll) return 1;
        ++count;
    }
    return count;
}
