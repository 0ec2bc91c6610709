// records/pgn.h: games written as PGN text, and PGN files read game by game.
#pragma once
#include <cstdio>

#include "board/position.h"

constexpr int PGN_LINE_SIZE = 1024;  // a line holds up to 1023 characters
constexpr int PGN_MOVE_SIZE = 32;    // a move word's buffer; longer words are cut to fit
constexpr int PGN_DATE_SIZE = 16;
constexpr int PGN_RESULT_SIZE = 8;  // the Result tag keeps up to 7 characters
constexpr int PGN_FEN_SIZE = 128;

// The tags of one game that the program uses.
struct PgnHeader {
    char result[PGN_RESULT_SIZE];
    // The FEN tag, empty when the game starts from the standard position.
    char fen[PGN_FEN_SIZE];
    // The Variant tag names Fischer random chess (Chess960, fischerandom).
    bool chess960;
};

// Today's local date as "%Y.%m.%d" into a buffer of PGN_DATE_SIZE characters.
void PgnDate(char* text);

// Appends the game on pos (all its moves since setup) to the file, on a line of its own after an
// empty line. pos is as before afterwards. Returns 0 when the file cannot be opened or is no
// regular file (the FileRefusal in refusal, when given), 1 when the game was written. A game of
// Fischer random chess (pos.chess960) is tagged Variant "Chess960", with its start in the FEN
// tag.
int SavePgn(Position& pos, const char* fileName, int* refusal = nullptr);
// Appends the opening of the game (its first 20 plies) to the learning file, the engine named for
// rootSide. pos is as before afterwards.
void AppendLearnGame(Position& pos, const char* fileName);
// Sets pos up for the first game of the file (from its FEN tag, else as it stands) and plays the
// game's legal moves on it. Returns 0, leaving pos unchanged, when the file cannot be opened or
// is no regular file (the FileRefusal in refusal, when given). pos takes the game's variant: a
// game tagged as Fischer random chess reads its FEN tag as such and plays on as one.
int LoadPgn(Position& pos, const char* fileName, int* refusal = nullptr);

// The reader works on a file the caller has opened, in binary or text mode. ReadPgnHeader reads
// the tag section of the next game: 1 at the end of the file, 0 when a header was read. Each call
// also starts the move reader afresh, so nothing of an earlier game or file is read as this
// game's moves.
int ReadPgnHeader(std::FILE* file, PgnHeader& header);
// The next move word of the game into move (PGN_MOVE_SIZE characters), with any "!" or "?" that
// follows it: 0. At the end of the game or of the file: 1.
int ReadPgnMove(std::FILE* file, char* move);
// Forgets the move reader's line; for a caller that reads moves without a header first.
void ResetPgnReader();
