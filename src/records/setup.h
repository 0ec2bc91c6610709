// records/setup.h: positions from FEN and EPD, the board display and the game-end test.
#pragma once
#include "board/move.h"
#include "board/position.h"

constexpr int EPD_MOVES_CAPACITY = 256;
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The "bm" and "am" operations of an EPD line, each list ended by a 0 entry.
struct EpdMoves {
    Move best[EPD_MOVES_CAPACITY + 1] = {};
    Move avoid[EPD_MOVES_CAPACITY + 1] = {};
};

// A new record set up from the text (book off for it). Prints the memory error and exits on
// allocation failure. Returns nullptr when the text does not give a playable position (not
// exactly one king per colour, or the side not to move in check). The castling field is read
// for Fischer random chess when chess960 is set (by default when protocol.chess960 is): any
// rook file, and letters that name no rook beside the king refuse the text; in standard chess
// a right whose king and rook are not at home is dropped.
Position* NewPositionFromFen(const char* fen);
Position* NewPositionFromFen(const char* fen, bool chess960);
// The same for an EPD line, whose move lists go to moves (emptied first, also when the line is
// refused).
Position* NewPositionFromEpd(const char* epd, EpdMoves& moves);
Position* NewGamePosition();
// Fills pos from the text, and moves, when given, from its EPD operations; returns false, leaving
// a position that must not be searched, when the placement is not playable.
bool LoadFen(Position& pos, const char* fen);
bool LoadFen(Position& pos, const char* fen, bool chess960, EpdMoves* moves = nullptr);
// The placement and the castling fields of FEN text written at out, unterminated; each returns
// the end of what it wrote.
char* WriteFenPlacement(const std::int8_t* board, char* out);
char* WriteFenCastling(const Position& pos, char* out);
void ShowBoard(const Position& pos);
// The result text when the game on the board is over, else nullptr.
const char* GameResultText(Position& pos);
