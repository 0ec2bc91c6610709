// egtb/tablebase.h: the engine's side of endgame tablebase probing.
#pragma once
#include <cstdint>

#include "board/position.h"

// The square lists of a query hold three slots per piece type: enough for five men.
constexpr int TB_MAX_MEN = 5;
constexpr int TB_UNKNOWN = 32767;  // the component's value for "no information"
// Where Debian's gaviotatb package puts the 3-man tables, once per compression. The first
// compression's tables are checked by reading each through in a child process, which takes
// seconds: it comes last.
constexpr const char* TB_SYSTEM_DIRECTORIES[] = {
    "/usr/share/gaviotatb/gtb4",
    "/usr/share/gaviotatb/gtb3",
    "/usr/share/gaviotatb/gtb2",
    "/usr/share/gaviotatb/gtb1",
};

// Registers the tables found along path (directories separated by ',' or ';') and installs a
// cache of cacheMB megabytes; a size of 0 or less keeps the current one (1 at start). With
// lookInSystem, a path that holds no tables gives way to the first of the system's tablebase
// directories (TB_SYSTEM_DIRECTORIES) that holds some.
void TbInit(const char* path, int cacheMB, bool lookInSystem = false);
// The largest number of men, kings included, of any registered table; 0 when none.
int TbMaxPieces();
// The path list the registered tables came from: the one given to TbInit, or the system
// directory that took its place.
const char* TbPath();
// The path list TbInit would take its tables from, without registering any: path itself, or
// with lookInSystem, when path holds no tables, the first system directory that does. path
// when none holds any.
const char* TbPathInForce(const char* path, bool lookInSystem);
// Counted by TbProbe into the probing search thread's record, zeroed by the search when it
// starts, reported with its statistics.
struct TbStats {
    std::int64_t tbProbeCount = 0;
    std::int64_t tbHits = 0;
};

// 1 with the score of pos for the side to move when a table knows it, else 0. ply is the
// distance from the root; drawScore is what a draw is worth to the side to move. Safe from
// several search threads at once: the component serialises its own reads.
int TbProbe(const Position& pos, int& score, int ply, int drawScore, TbStats& stats);
// A tablebase value (0 draw, 32766 - n + 1 mate in n, -32766 + n mated in n) as a search score
// from the side to move's point of view; a draw is drawScore.
int TbValueToScore(int value, int ply, int drawScore);
