#include "board/rules.h"

#include <cstdlib>

#include "board/geometry.h"

bool CastlingAllowed(const Position& pos, Move move) {
    const int s = static_cast<int>(pos.side);
    // castleShortIndex[s] or castleLongIndex[s], without the load.
    static_assert(castleShortIndex[BLACK] == 2 * BLACK && castleLongIndex[BLACK] == 2 * BLACK + 1);
    const int right = 2 * s + static_cast<int>((move & MOVE_CASTLE_LONG) / MOVE_CASTLE_LONG);
    const CastleSetUp& setUp = *pos.castleSetUp;
    // A word made for another king or rook (a hash move of another game) is not this position's
    // castling.
    if (!(pos.castling & (1u << right)) || move != pos.castleMove[right]) return false;
    if (Occupied(pos) & setUp.empty[right]) return false;
    Bitboard attackers = 0;
    for (Bitboard safe = setUp.safe[right]; safe;) attackers |= pos.attacksTo[PopAnySquare(safe)];
    // Only a rook or a queen attacks along the back rank.
    if (setUp.screened[right])
        attackers |= pos.attacksTo[pos.castleRook[right]] & setUp.screened[right] & pos.sliders;
    return (attackers & pos.pieces[s ^ 1][0]) == 0;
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
