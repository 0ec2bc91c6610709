// search/timecontrol.h: the time allocation, the polling during a search and the clock charge.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "search/searchstate.h"
#include "search/worker.h"

// Interfaces send the whole game with every move: a line holds the longest game a record can
// take, six characters a move, with a FEN before it.
constexpr int INPUT_LINE_SIZE = 6 * HISTORY_SIZE + 1024;

// No search is planned longer than a day: the marks of a search are derived from its times
// with multiplications that must stay inside an int, whatever a clock from outside says. As a
// fixed move time it stands for no time limit at all.
constexpr int LONGEST_MOVE_TIME = 24 * 60 * 60 * 100;

// Target and maximum thinking time for the side to move of pos.
void AllocateTime(const Position& pos, int& target, int& maximum);

// A fixed time a move (centiseconds) as the search may spend it: interfaces flag a move that
// reaches them after the fixed time, and it must still be sent and taken after the search ends,
// so a twentieth and at least 10 cs are kept for that (but never more than half the time).
int FixedTimeWithMargin(int time);
// Called on entry to every full-width and quiescence node; 1 when the search must stop. A
// helper only reads its stop. The main worker reads the clock and the input only every
// pollInterval nodes, hands each line to the pollLineHandler, and raises its stop itself when it
// decides the search ends.
int PollInput(SearchWorker& worker);
// Reads every line already waiting (a bounded number) and hands each to the pollLineHandler:
// its answer to the first line that decides (1 stop, 0 go on), -1 when none did. Sets ended,
// when given, at the end of the input. Also for the waits of a search that has nothing left to
// search.
int PollWaitingLines(std::uint32_t now, bool* ended = nullptr);
// Charges used to the side to move of pos, the engine, and reloads its clock when a period ends.
void UpdateClock(const Position& pos, int used);
