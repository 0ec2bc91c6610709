// egtb/tablebase.h: the engine's side of endgame tablebase probing.
#pragma once
#include "board/position.h"

// The square lists of a query hold three slots per piece type: enough for five men.
constexpr int TB_MAX_MEN = 5;
constexpr int TB_UNKNOWN = 32767;  // the component's value for "no information"

// Registers the tables found along path (directories separated by ',' or ';') and installs a
// cache of cacheMB megabytes; a size of 0 or less keeps the current one (1 at start).
void TbInit(const char* path, int cacheMB);
// The largest number of men, kings included, of any registered table; 0 when none.
int TbMaxPieces();
// 1 with the score of pos for the side to move when a table knows it, else 0. ply is the
// distance from the root.
int TbProbe(const Position& pos, int& score, int ply);
// A tablebase value (0 draw, 32766 - n + 1 mate in n, -32766 + n mated in n) as a search score
// from the side to move's point of view; a draw is drawValue[side].
int TbValueToScore(int value, int ply, int side);
