// book/makebook.h: building the opening book from a PGN file.
#pragma once

constexpr int BOOK_TABLE_SIZE = 200000;
constexpr int BOOK_TABLE_USABLE = BOOK_TABLE_SIZE - 1;  // positions a book can hold
constexpr int BOOK_MAX_PLIES = 20;                      // recorded plies per game
constexpr int BOOK_PROGRESS_GAMES = 100;                // games per progress dot

// Replaces "opening.dat" by the book of the decisive and drawn games of the PGN file: for every
// position after each of a game's first 20 legal moves, the game's result for the side that made
// the move. Positions beyond the first BOOK_TABLE_USABLE are lost. Returns 1 when the new book is
// in place; 0, with a message and the old book kept, when the PGN file is no regular file or
// cannot be read whole, or the book cannot be written.
int MakeBook(const char* pgnFileName);
