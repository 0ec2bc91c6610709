// search/play.h: the command loop's ways into the search: play a move, ponder, analyse.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// Finds the engine's move for the game position (from the book or by searching a copy),
// charges the clock, announces the move in xboard mode and plays it. Plays nothing when there
// is no move or when a command ended the search. askedAt is when the line that asked for the
// move was read, where the clock starts (see Think).
void PlayMove(Position& game, std::uint32_t askedAt);
// Thinks on the opponent's time. 0: nothing was played; 1: the opponent played another move,
// now on the board; 2: the opponent played the expected move and the engine's answer has been
// announced and played too.
int Ponder(Position& game);
// One analysis search of a copy of the game position; plays nothing. Returns the search's move:
// 0 when there was nothing to search (no legal move, or the resign rule), so that the command
// loop, which otherwise reads input only through the search's polling, waits for a line.
Move Analyse(Position& game);

// The opening book's probe: a book move for the position, or 0. Handed down by the shell at
// start-up, because the book lives above the search; nullptr plays without a book.
using BookProbe = Move (*)(Position& pos);
constexpr int BOOK_MISS_LIMIT = 3;  // a side stops probing after this many misses in a row
// Set once by the start-up sequence, and by tests that play from a book.
void SetBookProbe(BookProbe probe);

// The book's move for the side to move of pos while that side has missed fewer than
// BOOK_MISS_LIMIT times in a row; a hit resets its count, a miss adds one. 0 without a book, and
// 0 when the go command named root moves (searchLimits.searchMoves) and the book's is not one.
Move ProbeBookCounted(Position& pos);
// A new game: what the searches of the last one left behind for the next (their scores, line and
// ponder move, the resign rule's count, the polling rate) is forgotten, as in a freshly started
// engine.
void ForgetLastGame();
