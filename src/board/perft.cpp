#include "board/perft.h"

#include "board/geometry.h"
#include "board/movegen.h"
#include "board/rules.h"

namespace {

constexpr Bitboard LAST_RANKS = 0xFF000000000000FFULL;
// The rank a pawn's single step reaches from its starting rank, by colour.

inline Bitboard PawnStep(int side, Bitboard pawns) {
    return side == WHITE ? ShiftNorth(pawns) : ShiftSouth(pawns);
}

// Pawn moves onto a last-rank square come as four promotions.
inline int Weighted(Bitboard targets) {
    return PopCount(targets & ~LAST_RANKS) + 4 * PopCount(targets & LAST_RANKS);
}

// For every own piece pinned against the king: the line it may still move on (the squares
// between king and pinner, and the pinner itself). Everything else may go anywhere.
struct Pins {
    Bitboard pinned = 0;
    Bitboard line[64];
};

void FindPins(const Position& pos, int side, Pins& pins) {
    const int k = pos.kingSquare[side];
    const Bitboard occupied = Occupied(pos);
    const Bitboard* them = pos.pieces[side ^ 1];
    Bitboard pinners =
        (bishopRays[k] & (them[BISHOP] | them[QUEEN])) | (rookRays[k] & (them[ROOK] | them[QUEEN]));
    while (pinners) {
        const int p = PopFirstSquare(pinners);
        const Bitboard blockers = between[k][p] & occupied;
        if (PopCount(blockers) != 1 || !(blockers & pos.pieces[side][0])) continue;
        pins.pinned |= blockers;
        pins.line[FirstSquare(blockers)] = between[k][p] | setMask[p];
    }
}

// En passant can uncover a rank through two pawns: played and tested in full.
int CountEnPassant(Position& pos) {
    Move list[2];
    const int n = GenerateEnPassant(pos, list);
    const int side = static_cast<int>(pos.side);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        MakeMove(pos, list[i]);
        if (!InCheck(pos, side)) ++count;
        UnmakeMove(pos, list[i]);
    }
    return count;
}

// The legal moves of the side to move other than the king's, restricted to the squares of
// allowed (everything when not in check; the checker and the squares between it and the king
// in a single check). En passant is not included.
int CountPieceMoves(const Position& pos, int side, Bitboard allowed, const Pins& pins) {
    const Bitboard own = pos.pieces[side][0];
    const Bitboard enemies = pos.pieces[side ^ 1][0];
    const Bitboard empty = ~(own | enemies);
    int count = 0;

    Bitboard pieces = own & ~pos.pieces[side][PAWN] & ~pos.pieces[side][KING];
    while (pieces) {
        const int from = PopFirstSquare(pieces);
        Bitboard targets = pos.attacksFrom[from] & ~own & allowed;
        if (pins.pinned & setMask[from]) targets &= pins.line[from];
        count += PopCount(targets);
    }

    const Bitboard pawns = pos.pieces[side][PAWN];
    const Bitboard free = pawns & ~pins.pinned;
    const Bitboard single = PawnStep(side, free) & empty;
    const Bitboard twice = PawnStep(side, single & thirdRank[side]) & empty;
    count += Weighted(single & allowed) + PopCount(twice & allowed);
    for (Bitboard set = free; set;) {
        const int from = PopFirstSquare(set);
        count += Weighted(pos.attacksFrom[from] & enemies & allowed);
    }
    for (Bitboard set = pawns & pins.pinned; set;) {
        const int from = PopFirstSquare(set);
        const Bitboard line = pins.line[from] & allowed;
        const Bitboard step = PawnStep(side, setMask[from]) & empty;
        const Bitboard step2 = PawnStep(side, step & thirdRank[side]) & empty;
        count +=
            Weighted((step | (pos.attacksFrom[from] & enemies)) & line) + PopCount(step2 & line);
    }
    return count;
}

// The number of legal moves, counted from the attack maps instead of being generated and made:
// the same total as GenerateLegalMoves.
int CountLegalMoves(Position& pos) {
    const int side = static_cast<int>(pos.side);
    const int k = pos.kingSquare[side];
    const Bitboard own = pos.pieces[side][0];
    const Bitboard enemies = pos.pieces[side ^ 1][0];
    const Bitboard checkers = pos.attacksTo[k] & enemies;

    // The attack maps stop at the king, so a square behind it on a checking line looks safe.
    Bitboard shadow = 0;
    for (Bitboard set = checkers & pos.sliders; set;) {
        const int c = PopFirstSquare(set);
        shadow |= beyond[c][k];
    }
    int count = 0;
    for (Bitboard steps = pos.attacksFrom[k] & ~own & ~shadow; steps;)
        if ((pos.attacksTo[PopFirstSquare(steps)] & enemies) == 0) ++count;

    if (checkers && (checkers & (checkers - 1))) return count;  // double check: the king alone

    Pins pins;
    FindPins(pos, side, pins);
    Bitboard allowed = ~Bitboard{0};
    if (checkers) {
        const int c = FirstSquare(checkers);
        allowed = checkers | between[k][c];
    } else {
        if ((pos.castling & castleShortRight[side]) &&
            CastlingAllowed(pos, CastlingMove(pos, side, MOVE_CASTLE_SHORT)))
            ++count;
        if ((pos.castling & castleLongRight[side]) &&
            CastlingAllowed(pos, CastlingMove(pos, side, MOVE_CASTLE_LONG)))
            ++count;
    }
    count += CountPieceMoves(pos, side, allowed, pins);
    if (pos.epSquare) count += CountEnPassant(pos);
    return count;
}

}  // namespace

std::uint64_t Perft(Position& pos, int depth) {
    if (depth <= 0) return 1;
    if (depth == 1) return static_cast<std::uint64_t>(CountLegalMoves(pos));
    Move list[MAX_MOVES];
    const int n = GenerateLegalMoves(pos, list);
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        MakeMove(pos, list[i]);
        total += Perft(pos, depth - 1);
        UnmakeMove(pos, list[i]);
    }
    return total;
}
