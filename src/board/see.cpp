#include "board/see.h"

#include <algorithm>
#include <cstdlib>

#include "board/geometry.h"

namespace {

// Every capture of the sequence takes a different occupied square other than the from-square
// off the board, so there are at most 63 of them.
constexpr int GAIN_LIST_SIZE = 64;

inline int ColourOn(const Position& pos, int sq) {
    return pos.board[sq] < 0 ? BLACK : WHITE;
}
inline int TypeOn(const Position& pos, int sq) {
    return std::abs(pos.board[sq]);
}

// The lowest square of the least valuable piece in set: pawns, then knights and bishops as one
// group, then rooks, queens and the king.
int LeastValuableAttacker(const Position& pos, int colour, Bitboard set) {
    const Bitboard* own = pos.pieces[colour];
    const Bitboard groups[] = {own[PAWN], own[KNIGHT] | own[BISHOP], own[ROOK], own[QUEEN]};
    for (Bitboard group : groups)
        if (set & group) return FirstSquare(set & group);
    return FirstSquare(set);
}

}  // namespace

void SeeRemoveAttacker(const Position& pos, int colour, Bitboard attackers[2], int sq, int to,
                       Bitboard& occupancy) {
    // The piece leaves.
    attackers[colour] &= clearMask[sq];
    occupancy &= clearMask[sq];
    const int type = TypeOn(pos, sq);
    // attacksTo[sq] is the unchanged position's map, so the first piece behind sq is the only
    // candidate: anything else on the line is stopped by it.
    const Bitboard behind = beyond[to][sq] & pos.attacksTo[sq] & occupancy;
    if (behind == 0) return;
    const int x = FirstSquare(behind);
    const int xType = TypeOn(pos, x);
    // A diagonal line opens behind a pawn, bishop or queen.
    if ((type == PAWN || type == BISHOP || type == QUEEN) && (xType == BISHOP || xType == QUEEN))
        attackers[ColourOn(pos, x)] |= setMask[x];
    // A straight line opens behind a rook or queen.
    if ((type == ROOK || type == QUEEN) && (xType == ROOK || xType == QUEEN))
        attackers[ColourOn(pos, x)] |= setMask[x];
}

int StaticExchange(const Position& pos, Move move) {
    const int from = MoveFrom(move), to = MoveTo(move);
    const int mover = ColourOn(pos, from);
    int gain[GAIN_LIST_SIZE];

    // Initial balance and the value that stands on the target.
    int onTarget;
    const int promotion = PromotionPiece(move);
    if (promotion != 0) {
        gain[0] = seeValue[TypeOn(pos, to)] - seeValue[PAWN] + seeValue[promotion];
        onTarget = seeValue[promotion];
    } else {
        gain[0] = seeValue[TypeOn(pos, to)];  // an en-passant target square is empty: 0
        onTarget = seeValue[TypeOn(pos, from)];
    }

    // Attackers and occupancy, without the moving piece.
    Bitboard attackers[2] = {pos.attacksTo[to] & pos.pieces[WHITE][0],
                             pos.attacksTo[to] & pos.pieces[BLACK][0]};
    Bitboard occupancy = Occupied(pos);
    SeeRemoveAttacker(pos, mover, attackers, from, to, occupancy);

    // Alternate captures with the least valuable attacker.
    int side = mover ^ 1;
    int n = 0;
    while (attackers[side] != 0) {
        const int sq = LeastValuableAttacker(pos, side, attackers[side]);
        ++n;
        gain[n] = (n & 1) ? gain[n - 1] - onTarget : gain[n - 1] + onTarget;
        onTarget = seeValue[TypeOn(pos, sq)];
        SeeRemoveAttacker(pos, side, attackers, sq, to, occupancy);
        side ^= 1;
    }

    // Back up: each side makes its capture only when that does not lose.
    for (int k = n; k >= 1; --k)
        gain[k - 1] = (k & 1) ? std::min(gain[k - 1], gain[k]) : std::max(gain[k - 1], gain[k]);
    return gain[0];
}
