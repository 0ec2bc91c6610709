/*
 * Scores knights, bishops, rooks and queens by square tables, mobility, king distance and a few
 * patterns. The functions at the bottom choose a colour's template at run time; it sums the terms
 * from that colour's own side and turns the result to White's point of view at the end, so the
 * results of both colours are added, not subtracted. The passes over the four piece kinds also add
 * to the caller's KingAttackUnits. A queen far from the enemy king halves what its side has
 * gathered so far, so queens must come after the other kinds for the halving to reach their units.
 */
#include "eval/pieces.h"

#include <cstdlib>
#include <initializer_list>

#include "board/geometry.h"
#include "eval/masks.h"
#include "eval/tables.h"

namespace {

// Square tables as printed from White's side: rank 8 first, files a to h. A White piece on s
// reads entry s ^ 56, a Black piece entry s (its mirrored square, printed the same way).
constexpr int knightSquare[64] = {
    -400, -200, -200, -200, -200, -200, -200, -400,  //
    -200, 0,    0,    0,    0,    0,    0,    -200,  //
    -200, 0,    40,   40,   40,   40,   0,    -200,  //
    -200, 0,    40,   80,   80,   40,   0,    -200,  //
    -200, 0,    40,   80,   80,   40,   0,    -200,  //
    -200, 0,    40,   40,   40,   40,   0,    -200,  //
    -200, 0,    0,    0,    0,    0,    0,    -200,  //
    -400, -200, -200, -200, -200, -200, -200, -400,
};
// Added to knightSquare when no enemy pawn can ever attack the square. A White knight on d5 is
// square 35, reads entry 35 ^ 56 = 27 and gets 100; on the fourth rank only d4 and e4 earn
// anything.
constexpr int knightOutpost[64] = {
    0, 0,  0,  0,   0,   0,  0,  0,  //
    0, 60, 80, 80,  80,  80, 60, 0,  //
    0, 60, 80, 100, 100, 80, 60, 0,  //
    0, 60, 80, 100, 100, 80, 60, 0,  //
    0, 0,  0,  50,  50,  0,  0,  0,  //
    0, 0,  0,  0,   0,   0,  0,  0,  //
    0, 0,  0,  0,   0,   0,  0,  0,  //
    0, 0,  0,  0,   0,   0,  0,  0,
};
constexpr int bishopSquare[64] = {
    -200, -100, -100, -100, -100, -100, -100, -200,  //
    -100, 0,    0,    0,    0,    0,    0,    -100,  //
    -100, 0,    30,   30,   30,   30,   0,    -100,  //
    -100, 0,    30,   60,   60,   30,   0,    -100,  //
    -100, 0,    30,   60,   60,   30,   0,    -100,  //
    -100, 0,    30,   30,   30,   30,   0,    -100,  //
    -100, 0,    0,    0,    0,    0,    0,    -100,  //
    -200, -100, -100, -100, -100, -100, -100, -200,
};
// The -100 entries cover the a, b, g and h files from the second to the sixth rank, so a rook on
// the wing is marked down until it reaches the seventh.
constexpr int rookSquare[64] = {
    10,   10,   15, 30, 30, 15, 10,   10,    //
    10,   10,   15, 30, 30, 15, 10,   10,    //
    -100, -100, 15, 30, 30, 15, -100, -100,  //
    -100, -100, 15, 30, 30, 15, -100, -100,  //
    -100, -100, 5,  10, 10, 5,  -100, -100,  //
    -100, -100, 5,  10, 10, 5,  -100, -100,  //
    -100, -100, 5,  10, 10, 5,  -100, -100,  //
    0,    0,    5,  10, 10, 5,  0,    0,
};
constexpr int queenSquare[64] = {
    -20, -20, -20, -20, -20, -20, -20, -20,  //
    -20, 0,   0,   0,   0,   0,   0,   -20,  //
    -20, 0,   20,  20,  20,  20,  0,   -20,  //
    -20, 0,   20,  40,  40,  20,  0,   -20,  //
    -20, 0,   20,  40,  40,  20,  0,   -20,  //
    -20, 0,   20,  20,  20,  20,  0,   -20,  //
    -20, 0,   0,   0,   0,   0,   0,   -20,  //
    -20, -20, -20, -20, -20, -20, -20, -20,
};
// Used by Development alone and added to whatever queenSquare gives: it marks down the a, b, g and
// h files and favours c2, d2 and e2.
constexpr int earlyQueenSquare[64] = {
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,  //
    -200, -200, 30, 30, 30, 0, -200, -200,  //
    -200, -200, 0,  0,  0,  0, -200, -200,
};

constexpr int KNIGHT_TROPISM = 7;
constexpr int KNIGHT_BLOCKING_C_PAWN = -100;
constexpr int BISHOP_PAIR = 200;
constexpr int BISHOP_AGAINST_KNIGHT = 200;
constexpr int BISHOP_MOBILITY = 15;
constexpr int BISHOP_XRAY = 5;
constexpr int BISHOP_TROPISM = 7;
// Asks only that no pawn stands between; other pieces on the diagonal do not cancel it.
constexpr int BISHOP_ON_KING_LINE = 140;
constexpr int TRAPPED_BISHOP = -1500;
constexpr int ROOK_MOBILITY = 10;
constexpr int ROOK_OPEN_FILE = 100;
constexpr int ROOK_HALF_OPEN_FILE = 25;
constexpr int ROOK_ENTRY_SQUARE = 50;
constexpr int ROOK_TROPISM = 5;
constexpr int ROOK_DOUBLED = 60;
constexpr int ROOK_ON_SEVENTH = 300;
constexpr int ROOK_XRAY = 3;
constexpr int ROOK_SHUT_IN = -300;
constexpr int QUEEN_WITH_ROOK_ON_SEVENTH = 200;
constexpr int QUEEN_TROPISM = 10;
constexpr int BLOCKED_CENTRE_PAWN = -100;
// Both castling values are negative, so what losing the last right really costs is the difference,
// 50.
constexpr int CASTLING_RIGHT_KEPT = -200;
constexpr int CASTLING_RIGHT_LOST = -250;
// A bishop attacking 3 squares scores (3 - 7) * 15 = -60. Squares held by own pieces count too,
// since the attack maps include them.
constexpr int MOBILITY_BASE = 7;  // attacked squares that earn nothing
// A knight at distance 2 from the enemy king gains (4 - 2) * 7 = 14, one at distance 6 loses 14.
constexpr int TROPISM_BASE = 4;   // king distance that earns nothing

constexpr Bitboard FILES_A_TO_C = 0xE0E0E0E0E0E0E0E0ULL;  // a1 is the top bit
constexpr Bitboard FILES_F_TO_H = 0x0707070707070707ULL;

// Colour C's view of the board: its own square for sq, and the directions toward the enemy.
template <int C>
constexpr int Relative(int sq) {
    // The flip changes the rank and keeps the file: c3, square 18, becomes c6, square 42. Applied
    // twice it gives the same square back, so it converts in both directions.
    return C == WHITE ? sq : sq ^ 56;
}

// The squares past the first piece on each ray, up to the first pawn found beyond it.
inline int XraySquares(const Position& pos, int sq, Bitboard rays) {
    // The attack map ends on the first piece of a ray and includes it, so removing it leaves the
    // squares behind that piece, which may itself be a pawn.
    Bitboard xray = rays & ~pos.attacksFrom[sq];
    const Bitboard pawns = pos.pieces[WHITE][PAWN] | pos.pieces[BLACK][PAWN];
    // Cuts the ray at a pawn, the pawn's square included. The pawns may come in any order, since
    // the nearest one removes the rest of its ray, and each round drops at least one, so the loop
    // ends. For a rook on a1 behind a pawn on a2, with another on a7, a3 to a6 remain on the file;
    // pieces other than pawns do not stop it.
    while (Bitboard blockers = xray & pawns) {
        const int p = FirstSquare(blockers);
        xray &= ~(SquareBit(p) | beyond[sq][p]);
    }
    return PopCount(xray);
}

// Reads only the flags of info, so the pawn structure of this position must be worked out before
// the knights.
template <int C>
int Knights(const Position& pos, const PawnInfo& info, KingAttackUnits& attack) {
    constexpr int THEM = C ^ 1;
    const Bitboard enemyPawns = pos.pieces[THEM][PAWN];
    const int enemyKing = pos.kingSquare[THEM];
    int score = 0;
    Bitboard knights = pos.pieces[C][KNIGHT];
    while (knights) {
        const int sq = PopFirstSquare(knights);
        // Square.
        score += TableEntry<C>(knightSquare, sq);
        // Outpost.
        if ((enemyPawns & outpostMask[C][sq]) == 0) score += TableEntry<C>(knightOutpost, sq);
        // Tropism.
        score += (TROPISM_BASE - Distance(sq, enemyKing)) * KNIGHT_TROPISM;
        // Knight on c3 in front of the c2 pawn with the d-pawns locked.
        if (sq == Relative<C>(C1 + 16) && (info.flags & FLAG_LOCKED_D_PAWNS) &&
            (pos.pieces[C][PAWN] & SquareBit(Relative<C>(C1 + 8))))
            score += KNIGHT_BLOCKING_C_PAWN;
        // Units go to the attacking side's entry and are only gathered here; they do not enter the
        // returned score.
        attack.units[C] += evalTables.attackWeight[C][sq][KNIGHT];
    }
    return ForWhite<C>(score);
}

// Gives at most one of two bonuses: the pair comes first and returns, and it needs bishops on both
// square colours, so two on the same colour do not qualify.
template <int C>
int Pair(const Position& pos) {
    const Bitboard bishops = pos.pieces[C][BISHOP];
    if ((bishops & lightSquares) && (bishops & darkSquares)) return ForWhite<C>(BISHOP_PAIR);
    const Bitboard pawns = pos.pieces[WHITE][PAWN] | pos.pieces[BLACK][PAWN];
    // Otherwise a side whose only minor or major pieces are bishops is preferred to one that has
    // only knights, provided pawns of either colour remain on both wings, a to c and f to h.
    if ((pos.pieceTypes[C] & MINOR_AND_MAJOR_BITS) == BISHOP_BIT &&
        (pos.pieceTypes[C ^ 1] & MINOR_AND_MAJOR_BITS) == KNIGHT_BIT && (pawns & FILES_A_TO_C) &&
        (pawns & FILES_F_TO_H))
        return ForWhite<C>(BISHOP_AGAINST_KNIGHT);
    return 0;
}

// King distance and the open diagonal are measured to the enemy king, while the X-ray count looks
// past the first piece on each diagonal.
template <int C>
int Bishops(const Position& pos, KingAttackUnits& attack) {
    const int enemyKing = pos.kingSquare[C ^ 1];
    const Bitboard pawns = pos.pieces[WHITE][PAWN] | pos.pieces[BLACK][PAWN];
    int score = 0;
    Bitboard bishops = pos.pieces[C][BISHOP];
    while (bishops) {
        const int sq = PopFirstSquare(bishops);
        // Square.
        score += TableEntry<C>(bishopSquare, sq);
        // Mobility.
        score += (PopCount(pos.attacksFrom[sq]) - MOBILITY_BASE) * BISHOP_MOBILITY;
        // Tropism.
        score += (TROPISM_BASE - Distance(sq, enemyKing)) * BISHOP_TROPISM;
        // X-ray reach.
        score += XraySquares(pos, sq, bishopRays[sq]) * BISHOP_XRAY;
        // On a diagonal with the enemy king, no pawn in between.
        if ((bishopRays[sq] & SquareBit(enemyKing)) && (between[sq][enemyKing] & pawns) == 0)
            score += BISHOP_ON_KING_LINE;
        attack.units[C] += evalTables.attackWeight[C][sq][BISHOP];
    }
    return ForWhite<C>(score);
}

// File terms look at pawns alone, so a piece standing on the file changes mobility but not whether
// the file is open.
template <int C>
int Rooks(const Position& pos, KingAttackUnits& attack) {
    constexpr int THEM = C ^ 1;
    const Bitboard ownPawns = pos.pieces[C][PAWN], enemyPawns = pos.pieces[THEM][PAWN];
    const Bitboard ownRooks = pos.pieces[C][ROOK];
    const int enemyKing = pos.kingSquare[THEM];
    int score = 0;
    Bitboard rooks = ownRooks;
    while (rooks) {
        const int sq = PopFirstSquare(rooks);
        const int file = FileOf(sq);
        // Square.
        score += TableEntry<C>(rookSquare, sq);
        // Mobility.
        score += (PopCount(pos.attacksFrom[sq]) - MOBILITY_BASE) * ROOK_MOBILITY;
        // Open and half-open files; on an open file the entry squares in the enemy half.
        if ((ownPawns & fileMask[file]) == 0) {
            if ((enemyPawns & fileMask[file]) == 0) {
                score += ROOK_OPEN_FILE;
                // Ranks five to eight as seen by C; Relative turns them into ranks four to one for
                // Black.
                for (int rank = 4; rank < 8; ++rank) {
                    // An entry square counts if this rook or an own pawn attacks it and no enemy
                    // pawn does. With four such squares the open file is worth 100 + 4 * 50 = 300.
                    const Bitboard by = pos.attacksTo[Relative<C>(8 * rank + file)];
                    if ((by & (SquareBit(sq) | ownPawns)) && (by & enemyPawns) == 0)
                        score += ROOK_ENTRY_SQUARE;
                }
            } else {
                // Half-open means no own pawn but at least one enemy pawn on the file; the entry
                // squares are not examined then.
                score += ROOK_HALF_OPEN_FILE;
            }
        }
        // Tropism.
        score += (TROPISM_BASE - Distance(sq, enemyKing)) * ROOK_TROPISM;
        // A friendly rook ahead on the file.
        if (pos.attacksFrom[sq] & ownRooks & aheadMask[C][sq]) score += ROOK_DOUBLED;
        // On the seventh with the enemy king on the eighth.
        if (RankOf(Relative<C>(sq)) == 6 && RankOf(Relative<C>(enemyKing)) == 7)
            score += ROOK_ON_SEVENTH;
        // X-ray reach.
        score += XraySquares(pos, sq, rookRays[sq]) * ROOK_XRAY;
        // Reached for each rook, so two rooks both add their weight.
        attack.units[C] += evalTables.attackWeight[C][sq][ROOK];
    }
    return ForWhite<C>(score);
}

// Unlike bishops and rooks, queens earn nothing for mobility or X-ray reach.
template <int C>
int Queens(const Position& pos, KingAttackUnits& attack) {
    const int enemyKing = pos.kingSquare[C ^ 1];
    // Taken once before the loop; a queen attacking either rook of this set gets the bonus once,
    // not per rook.
    const Bitboard rooksOnSeventh = pos.pieces[C][ROOK] & seventhRank[C];
    int score = 0;
    Bitboard queens = pos.pieces[C][QUEEN];
    while (queens) {
        const int sq = PopFirstSquare(queens);
        // Square.
        score += TableEntry<C>(queenSquare, sq);
        // Backing a rook on the seventh.
        if (pos.attacksFrom[sq] & rooksOnSeventh) score += QUEEN_WITH_ROOK_ON_SEVENTH;
        // Tropism.
        score += (TROPISM_BASE - Distance(sq, enemyKing)) * QUEEN_TROPISM;
        // King-attack units; a queen far from the king's wing halves the side's attack.
        attack.units[C] += evalTables.attackWeight[C][sq][QUEEN];
        // More than four files apart means five or more: a queen on the a-file against a king on f
        // halves the units, against a king on e it does not. The shift works on the running total,
        // this queen's weight included, and a second distant queen halves it again.
        if (std::abs(FileOf(sq) - FileOf(enemyKing)) > 4) attack.units[C] >>= 1;
    }
    return ForWhite<C>(score);
}

// Judges only the centre pawns, castling rights and queen squares; minor pieces matter just as
// blockers.
template <int C>
int Development(const Position& pos) {
    const Bitboard ownPawns = pos.pieces[C][PAWN];
    const Bitboard occupied = Occupied(pos);
    int score = 0;
    // Centre pawns on their squares, blocked.
    for (const int file : {4, 3}) {
        // For White these are e2 and e3, then d2 and d3. A piece of either colour on the front
        // square blocks the pawn.
        const int start = Relative<C>(8 + file), front = Relative<C>(16 + file);
        if ((ownPawns & SquareBit(start)) && (occupied & SquareBit(front)))
            score += BLOCKED_CENTRE_PAWN;
    }
    // Castling rights.
    const bool rights = (pos.castling & (castleShortRight[C] | castleLongRight[C])) != 0;
    // One remaining right, short or long, is enough for the milder value.
    score += rights ? CASTLING_RIGHT_KEPT : CASTLING_RIGHT_LOST;
    // Early queen.
    Bitboard queens = pos.pieces[C][QUEEN];
    while (queens) score += TableEntry<C>(earlyQueenSquare, PopFirstSquare(queens));
    return ForWhite<C>(score);
}

// Looks at king and rook squares only; the pawns around them are not consulted.
template <int C>
int ShutIn(const Position& pos) {
    const Bitboard rooks = pos.pieces[C][ROOK];
    // The king is brought to White's side of the board so that one set of squares serves both
    // colours; has maps its squares back before testing the real rooks.
    const int king = Relative<C>(pos.kingSquare[C]);
    const auto has = [&](int a, int b, int c) {
        return (rooks & (SquareBit(Relative<C>(a)) | SquareBit(Relative<C>(b)) |
                         SquareBit(Relative<C>(c)))) != 0;
    };
    // The king stands between the rook and the centre, as with the king on f1 and the rook on h1.
    // The penalty is taken once, even if two rooks match.
    if ((king == F1 || king == G1) && has(G1, H1, H1 + 8)) return ForWhite<C>(ROOK_SHUT_IN);
    if ((king == B1 || king == C1) && has(A1, B1, A1 + 8)) return ForWhite<C>(ROOK_SHUT_IN);
    return 0;
}

// A bishop on the corner square of colour C's seventh rank, shut in by a defended enemy pawn.
template <int C>
int TrappedOn(const Position& pos, int corner, int shield) {
    constexpr int THEM = C ^ 1;
    const int bishop = Relative<C>(corner), pawn = Relative<C>(shield);
    // The enemy pawn must be defended, by a piece of any kind, or the bishop could simply take it.
    // For Black the squares a7 and b6 become a2 and b3.
    if ((pos.pieces[C][BISHOP] & SquareBit(bishop)) && (pos.pieces[THEM][PAWN] & SquareBit(pawn)) &&
        (pos.attacksTo[pawn] & pos.pieces[THEM][0]))
        return ForWhite<C>(TRAPPED_BISHOP);
    return 0;
}

}  // namespace

// Covers both colours in one call, and two trapped bishops of opposite colours cancel to 0. The
// squares are given from White's side for Black as well, because TrappedOn mirrors them.
int TrappedBishops(const Position& pos) {
    constexpr int A7 = A8 - 8, H7 = H8 - 8, B6 = B8 - 16, G6 = G8 - 16;
    return TrappedOn<WHITE>(pos, A7, B6) + TrappedOn<WHITE>(pos, H7, G6) +
           TrappedOn<BLACK>(pos, A7, B6) + TrappedOn<BLACK>(pos, H7, G6);
}

int WhiteDevelopment(const Position& pos) {
    return Development<WHITE>(pos);
}

// Already in White's point of view: Black's penalties come back positive, so this is added to
// WhiteDevelopment's value.
int BlackDevelopment(const Position& pos) {
    return Development<BLACK>(pos);
}

// The run-time colour becomes a template argument here, as in the functions below; anything other
// than WHITE is taken as Black.
int RookShutIn(const Position& pos, int colour) {
    return colour == WHITE ? ShutIn<WHITE>(pos) : ShutIn<BLACK>(pos);
}

// Only this colour's entry of attack changes, and it is added to, so the caller must set it to a
// starting value first.
int EvaluateKnights(const Position& pos, int colour, const PawnInfo& info,
                    KingAttackUnits& attack) {
    return colour == WHITE ? Knights<WHITE>(pos, info, attack) : Knights<BLACK>(pos, info, attack);
}

int BishopPair(const Position& pos, int colour) {
    return colour == WHITE ? Pair<WHITE>(pos) : Pair<BLACK>(pos);
}

int EvaluateBishops(const Position& pos, int colour, KingAttackUnits& attack) {
    return colour == WHITE ? Bishops<WHITE>(pos, attack) : Bishops<BLACK>(pos, attack);
}

int EvaluateRooks(const Position& pos, int colour, KingAttackUnits& attack) {
    return colour == WHITE ? Rooks<WHITE>(pos, attack) : Rooks<BLACK>(pos, attack);
}

// To be called after the knights, bishops and rooks of the same colour, because of the halving in
// Queens.
int EvaluateQueens(const Position& pos, int colour, KingAttackUnits& attack) {
    return colour == WHITE ? Queens<WHITE>(pos, attack) : Queens<BLACK>(pos, attack);
}
