/*
 * Generates moves for the side to move by reading the attack maps in Position rather than scanning
 * rays. Three partial generators cover captures onto one square, quiet moves from one square and
 * en passant; each writes at the pointer it is given and returns its count. The two complete
 * generators run them in the same order: captures victim by victim, then quiet moves piece by
 * piece, then en passant. The legal one first collects each batch in a small buffer and filters
 * it, which may make and unmake moves on the position, so it takes a non-const reference.
 */
#include "board/movegen.h"

#include "board/geometry.h"
#include "board/rules.h"

namespace {

inline Move* AddPromotions(Move* list, Move base) {
    for (Move promo : promotionOrder) *list++ = base | promo;
    return list;
}

// Whether a pseudo-legal move of a side not in check leaves its king safe, read from the attack
// maps instead of making the move: a king may step where no enemy attacks, castling that passed
// its test is safe, and any other piece may move unless it is pinned and leaves the pin's line.
// En passant can uncover a rank through two pawns and is made and tested in full.
inline bool SafeWithoutMaking(Position& pos, Move m, int side) {
    const int from = MoveFrom(m), to = MoveTo(m);
    const int king = pos.kingSquare[side];
    const Bitboard enemies = pos.pieces[side ^ 1][0];
    if (m & MOVE_CASTLE_ANY) return true;
    if (from == king) return (pos.attacksTo[to] & enemies) == 0;
    if (m & MOVE_EN_PASSANT) {
        MakeMove(pos, m);
        const bool legal = !InCheck(pos, side);
        UnmakeMove(pos, m);
        return legal;
    }
    // A pinning slider always attacks the piece it pins, so only enemy sliders that reach the
    // from-square need a look.
    Bitboard pinners = pos.attacksTo[from] & pos.sliders & enemies;
    while (pinners) {
        const int p = PopFirstSquare(pinners);
        // Pinned means the king lies behind the piece as seen from p, with nothing between piece
        // and king. With the king on e1 (4), a rook on e2 (12) and an enemy rook on e8 (60),
        // moving to e5 (36) stays on the line and to e8 captures the pinner, but d2 (11) is
        // refused.
        if ((beyond[p][from] & setMask[king]) && !(between[from][king] & Occupied(pos)) &&
            !((between[p][king] | setMask[p]) & setMask[to]))
            return false;
    }
    return true;
}

// Keeps the legal moves of one small group, appending them to out (or only counting them).
int KeepLegal(Position& pos, const Move* group, int count, Move* out, bool stopAtFirst) {
    int kept = 0;
    const int mover = static_cast<int>(pos.side);
    const bool inCheck = InCheck(pos, mover);
    for (int i = 0; i < count; ++i) {
        const Move m = group[i];
        // The quiet generator adds castling on the strength of the right alone, so this test must
        // come before the legality test, which accepts castling unseen.
        if ((m & MOVE_CASTLE_ANY) && !CastlingAllowed(pos, m)) continue;
        bool legal;
        // In check the maps are not enough: they stop at the king, so a square behind it on the
        // checking line looks unattacked. Each move is therefore made and tested.
        if (inCheck) {
            MakeMove(pos, m);
            legal = !InCheck(pos, mover);
            UnmakeMove(pos, m);
        } else {
            legal = SafeWithoutMaking(pos, m, mover);
        }
        if (!legal) continue;
        if (out) out[kept] = m;
        ++kept;
        if (stopAtFirst) return kept;
    }
    return kept;
}

}  // namespace

// The target must hold an enemy piece: the capture flag is set without looking at the board.
int GenerateCapturesTo(const Position& pos, int target, Move* list) {
    const int side = static_cast<int>(pos.side);
    Move* const start = list;
    const bool lastRank = target < 8 || target >= 56;
    Bitboard attackers = pos.attacksTo[target] & pos.pieces[side][0];
    while (attackers) {
        const int from = PopFirstSquare(attackers);
        const Move m = MakeMoveWord(from, target, MOVE_CAPTURE);
        if (lastRank && (pos.pieces[side][PAWN] & setMask[from]))
            list = AddPromotions(list, m);
        else
            *list++ = m;
    }
    return static_cast<int>(list - start);
}

int GenerateEnPassant(const Position& pos, Move* list) {
    // Zero can mean no en passant because a1 is never such a square.
    if (pos.epSquare == 0) return 0;
    const int side = static_cast<int>(pos.side);
    const int ep = static_cast<int>(pos.epSquare);
    Move* const start = list;
    Bitboard pawns = pos.attacksTo[ep] & pos.pieces[side][PAWN];
    while (pawns) *list++ = MakeMoveWord(PopFirstSquare(pawns), ep, MOVE_EN_PASSANT);
    return static_cast<int>(list - start);
}

int GenerateQuietFrom(const Position& pos, int from, Move* list) {
    const int side = static_cast<int>(pos.side);
    Move* const start = list;
    if (pos.pieces[side][PAWN] & setMask[from]) {
        const int ahead = side == WHITE ? from + 8 : from - 8;
        // A blocked first step also rules out the double step, so nothing is left to add.
        if (ahead < 0 || ahead > 63 || pos.board[ahead]) return 0;
        if (ahead < 8 || ahead >= 56)
            return static_cast<int>(AddPromotions(list, MakeMoveWord(from, ahead)) - start);
        *list++ = MakeMoveWord(from, ahead);
        const bool onStartRank = side == WHITE ? from < 16 : from >= 48;
        if (onStartRank) {
            const int twoAhead = side == WHITE ? from + 16 : from - 16;
            if (!pos.board[twoAhead]) *list++ = MakeMoveWord(from, twoAhead, MOVE_DOUBLE_PUSH);
        }
        return static_cast<int>(list - start);
    }
    Bitboard targets = pos.attacksFrom[from] & ~Occupied(pos);
    while (targets) *list++ = MakeMoveWord(from, PopFirstSquare(targets));
    if (pos.kingSquare[side] == from) {
        if (pos.castling & castleShortRight[side])
            *list++ = CastlingMove(pos, side, MOVE_CASTLE_SHORT);
        if (pos.castling & castleLongRight[side])
            *list++ = CastlingMove(pos, side, MOVE_CASTLE_LONG);
    }
    return static_cast<int>(list - start);
}

int GeneratePseudoLegalMoves(const Position& pos, Move* list) {
    const int side = static_cast<int>(pos.side);
    Move* const start = list;
    Bitboard victims = pos.pieces[side ^ 1][0];
    while (victims) list += GenerateCapturesTo(pos, PopFirstSquare(victims), list);
    Bitboard own = pos.pieces[side][0];
    while (own) list += GenerateQuietFrom(pos, PopFirstSquare(own), list);
    list += GenerateEnPassant(pos, list);
    return static_cast<int>(list - start);
}

int GenerateLegalMoves(Position& pos, Move* list) {
    const int side = static_cast<int>(pos.side);
    const bool stopAtFirst = list == nullptr;
    // Room for the largest batch: a queen has at most 27 quiet moves, and sixteen attackers of a
    // last-rank square, two of them pawns, give 14 + 2 * 4 = 22 captures.
    Move group[32];
    int total = 0;
    Bitboard victims = pos.pieces[side ^ 1][0];
    while (victims) {
        const int n = GenerateCapturesTo(pos, PopFirstSquare(victims), group);
        total += KeepLegal(pos, group, n, list ? list + total : nullptr, stopAtFirst);
        if (stopAtFirst && total) return 1;
    }
    Bitboard own = pos.pieces[side][0];
    while (own) {
        const int n = GenerateQuietFrom(pos, PopFirstSquare(own), group);
        total += KeepLegal(pos, group, n, list ? list + total : nullptr, stopAtFirst);
        if (stopAtFirst && total) return 1;
    }
    const int n = GenerateEnPassant(pos, group);
    total += KeepLegal(pos, group, n, list ? list + total : nullptr, stopAtFirst);
    return stopAtFirst ? (total ? 1 : 0) : total;
}
