#include "eval/matethreat.h"

#include "board/geometry.h"

namespace {

// The squares of the defending king's neighbourhood it might step to.
inline Bitboard Flights(const Position& pos, int defender) {
    return pos.attacksFrom[pos.kingSquare[defender]] & ~pos.pieces[defender][0];
}

// Every square of squares is attacked by some piece of the attacker other than the one on
// mover (which is about to move and so no longer guards from where it stands).
inline bool AllCovered(const Position& pos, Bitboard squares, Bitboard attackers, int mover) {
    const Bitboard others = attackers & ~SquareBit(mover);
    while (squares)
        if ((pos.attacksTo[PopFirstSquare(squares)] & others) == 0) return false;
    return true;
}

// Whether the slider on p mates by moving to s; rays is the ray mask of its kind.
bool SliderMates(const Position& pos, int attacker, int p, int s, const Bitboard* rays) {
    const int defender = attacker ^ 1;
    const int k = pos.kingSquare[defender];
    const Bitboard mine = pos.pieces[attacker][0];
    const Bitboard theirs = pos.pieces[defender][0];
    // The line to the king must be open.
    if (between[k][s] & Occupied(pos)) return false;
    // The flights off the checking line must be guarded by the other pieces.
    if (!AllCovered(pos, Flights(pos, defender) & ~rays[s], mine, p)) return false;
    // A contact check must be protected and must not be taken by a defender.
    if (pos.attacksFrom[k] & SquareBit(s)) {
        if (pos.attacksTo[s] & theirs & ~SquareBit(k)) return false;
        const Bitboard xray = beyond[s][p] & pos.attacksTo[p];
        const Bitboard theirSliders =
            pos.pieces[defender][BISHOP] | pos.pieces[defender][ROOK] | pos.pieces[defender][QUEEN];
        if (xray & theirSliders) return false;
        if (pos.attacksTo[s] & mine & ~SquareBit(p)) return true;
        const Bitboard mySliders =
            pos.pieces[attacker][BISHOP] | pos.pieces[attacker][ROOK] | pos.pieces[attacker][QUEEN];
        return (xray & mySliders) != 0;
    }
    // A distant check: no defender may take the checker or have two guards on a blocking
    // square (the king counts as one of them).
    if (pos.attacksTo[s] & theirs) return false;
    for (Bitboard line = between[s][k]; line;)
        if (PopCount(pos.attacksTo[PopFirstSquare(line)] & theirs) >= 2) return false;
    return true;
}

// Whether the knight on n mates by moving to t.
bool KnightMates(const Position& pos, int attacker, int n, int t) {
    const int defender = attacker ^ 1;
    const int k = pos.kingSquare[defender];
    // A single defender of t is harmless only when pinned against its king.
    const Bitboard guards = pos.attacksTo[t] & pos.pieces[defender][0];
    if (guards) {
        if (PopCount(guards) >= 2) return false;
        const int d = FirstSquare(guards);
        const Bitboard pinners = beyond[k][d] & pos.attacksTo[d];
        if (rookRays[k] & SquareBit(d)) {
            if ((pinners & (pos.pieces[attacker][QUEEN] | pos.pieces[attacker][ROOK])) == 0)
                return false;
        } else if (bishopRays[k] & SquareBit(d)) {
            if ((pinners & (pos.pieces[attacker][QUEEN] | pos.pieces[attacker][BISHOP])) == 0)
                return false;
        } else {
            return false;
        }
    }
    return AllCovered(pos, Flights(pos, defender) & ~knightAttacks[t], pos.pieces[attacker][0], n);
}

}  // namespace

bool MateThreat(const Position& pos, int attacker) {
    const int k = pos.kingSquare[attacker ^ 1];
    const Bitboard mine = pos.pieces[attacker][0];
    struct SliderKind {
        int type;
        const Bitboard* rays;
    };
    const SliderKind kinds[3] = {{QUEEN, queenRays}, {ROOK, rookRays}, {BISHOP, bishopRays}};
    for (const SliderKind& kind : kinds) {
        for (Bitboard pieces = pos.pieces[attacker][kind.type]; pieces;) {
            const int p = PopFirstSquare(pieces);
            for (Bitboard targets = kind.rays[k] & pos.attacksFrom[p] & ~mine; targets;)
                if (SliderMates(pos, attacker, p, PopFirstSquare(targets), kind.rays)) return true;
        }
    }
    for (Bitboard knights = pos.pieces[attacker][KNIGHT]; knights;) {
        const int n = PopFirstSquare(knights);
        for (Bitboard targets = knightAttacks[k] & pos.attacksFrom[n] & ~mine; targets;)
            if (KnightMates(pos, attacker, n, PopFirstSquare(targets))) return true;
    }
    return false;
}
