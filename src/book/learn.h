// book/learn.h: changing the learn values of the book in place: from game results and from
// files of preferred lines.
#pragma once
#include "board/position.h"

constexpr const char* LEARN_FILE_NAME = "opening.lrn";
constexpr int LEARN_STEP = 5;
constexpr int LEARN_MAX = 128;
constexpr int LEARN_FIRST_PLY = 3;
constexpr int LEARN_LAST_PLY = 20;
constexpr int PREFERRED_LINE_SIZE = 1024;  // a line holds up to 1023 characters

// With the learning mode on: raises (outcome 1) or lowers (outcome 0) by LEARN_STEP the learn
// values of the book positions after colour's moves among plies 3 to 20 of the game on pos (other
// outcomes change nothing), then appends the game's opening to "opening.lrn". pos is unchanged.
void LearnFromGame(Position& pos, int colour, int outcome);
// Each line of the file is a line of play from the starting position in algebraic notation; a
// move marked "!" or "?" sets the learn value of the book position after it to 100 or 25.
// Returns 1 when the file was read; 0 when it or the book cannot be opened, or it is no regular
// file.
int PreferBookLines(const char* fileName);
// The book moves of pos with their statistics, most played first; those of the Polyglot book
// when one is set.
void ShowBook(Position& pos);
