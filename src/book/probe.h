// book/probe.h: the book switches, the random draw and the probe that picks a book move.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "book/bookfile.h"

constexpr int MAX_BOOK_MOVES = 32;

// Park-Miller minimal standard generator behind a 32-entry Bays-Durham shuffle. A seed of 0 or
// below, or the first call, restarts it from the seed's absolute value. Returns [0, 0.99999988].
double BookRandom(std::int64_t* seed);

// The legal moves of pos, in generation order, whose resulting position is in the open book,
// appended to moves and records from *count on, at most MAX_BOOK_MOVES in all.
void CollectBookMoves(BookFile& book, Position& pos, int* count, Move* moves, BookRecord* records);
// By descending number of games; equal numbers keep their order.
void SortBookMoves(int count, Move* moves, BookRecord* records);
// The probability of each move; all 0 when no move qualifies.
void BookWeights(int count, const BookRecord* records, double* weights);
// The first move, walking in order and subtracting each positive weight from r, at which r
// falls to 0 or below; 0 when the walk ends first.
Move ChooseBookMove(int count, const Move* moves, const double* weights, double r);
// A book move for pos drawn from "opening.dat", or 0. Opens and closes the file. With a Polyglot
// book set (book/polyglot.h), the move comes from that book instead. The consecutive
// misses that stop a side's probes are counted by the players (search/play.h).
Move ProbeBook(Position& pos);
