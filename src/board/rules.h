// board/rules.h: check, castling, validity, legality and repetition tests.
#pragma once
#include "board/move.h"
#include "board/position.h"

inline bool InCheck(const Position& pos, int colour) {
    return (pos.attacksTo[pos.kingSquare[colour]] & pos.pieces[colour ^ 1][0]) != 0;
}

// Whether the castling word may be played now: it is this position's castling of a right held
// (its king and rook), the squares the two pieces cross are free, and the king is not in check
// and crosses no attacked square. A castling so allowed is legal. The same test in both variants,
// read from the tables SetUpCastling made.
bool CastlingAllowed(const Position& pos, Move move);
// Pseudo-legality of a move taken from elsewhere (hash, killer slot): no king-safety test.
bool IsMoveValid(const Position& pos, Move move);
// The move must be pseudo-legal and, when castling, already accepted by CastlingAllowed.
bool IsMoveLegal(Position& pos, Move move);
// A fast estimate judged before the move is made; see the note in the source for what it misses.
bool GivesCheck(const Position& pos, Move move);
// 3 for the fifty-move rule; otherwise, with countAll, the number of earlier equal positions
// within the fifty-move span, and without it 1 at the first.
int RepetitionCount(const Position& pos, bool countAll);
