// board/fen.h: positions set up from FEN and EPD text, and written back as FEN.
#pragma once
#include "board/move.h"
#include "board/position.h"

constexpr int EPD_MOVES_CAPACITY = 256;
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// The longest text PositionToFen writes, its end included.
constexpr int FEN_WRITTEN_SIZE = 96;

// The "bm" and "am" operations of an EPD line, each list ended by a 0 entry.
struct EpdMoves {
    Move best[EPD_MOVES_CAPACITY + 1] = {};
    Move avoid[EPD_MOVES_CAPACITY + 1] = {};
};

// chess960 below names the variant of the position set up, which keeps it (Position::chess960).
// Its castling field is then read for Fischer random chess: any rook file, and letters that name
// no rook beside the king refuse the text; in standard chess a right whose king and rook are not
// at home is dropped.

// A new record set up from the text (book off for it). Prints the memory error and exits on
// allocation failure. Returns nullptr when the text does not give a playable position (not
// exactly one king per colour, or the side not to move in check).
Position* NewPositionFromFen(const char* fen, bool chess960);
// The same for an EPD line, whose move lists go to moves (emptied first, also when the line is
// refused).
Position* NewPositionFromEpd(const char* epd, bool chess960, EpdMoves& moves);
// The start of a game, the book on for it.
Position* NewGamePosition(bool chess960);
// Sets a record from the functions above up anew from the text, as NewPositionFromFen would, in
// the buffers it owns; false, with pos unchanged, when the text gives no playable position.
bool SetUpFromFen(Position& pos, const char* fen, bool chess960);
// Fills a record from the functions above from the text, and moves, when given, from its EPD
// operations; returns false, leaving a position that must not be searched, when the placement is
// not playable.
bool LoadFen(Position& pos, const char* fen, bool chess960, EpdMoves* moves = nullptr);
// The placement and the castling fields of FEN text written at out, unterminated; each returns
// the end of what it wrote.
char* WriteFenPlacement(const std::int8_t* board, char* out);
char* WriteFenCastling(const Position& pos, char* out);
// The position as FEN text into fen (FEN_WRITTEN_SIZE characters), with its half-move clock
// and full-move number.
void PositionToFen(const Position& pos, char* fen);
// The full-move number of the position: the set-up's number and the moves made since.
int FullMoveNumber(const Position& pos);
