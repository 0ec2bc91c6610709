// search/timecontrol.h: the clock, the time allocation, the polling during a search and the
// pondering state that the polling sets.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "search/thread.h"

// State: all times in centiseconds. Written by the xboard level and time commands and by the
// UCI go command; the search charges the engine's clock after each move.
extern int movesPerPeriod;  // moves per time-control period; 0 = the rest of the game
extern int movesToGo[2];    // per colour, moves left until the clock is reloaded; 0 = no reload
extern int periodTime;      // added to a clock when a period ends
extern int timeLeft[2];     // per colour, the remaining clock time
extern int increment;       // added to a clock after each move
extern int fixedMoveTime;   // when not 0, the time of every move whatever the clocks say

// State: pondering. Set by Ponder before its search and by PollInput while it runs.
extern Move expectedMove;  // the opponent move the engine ponders on
extern int ponderHit;      // the opponent played expectedMove
extern Move receivedMove;  // the opponent's other move, or the move that ended a prediction

// What the shell does with a line that the poll read during a search; line is nullptr at the end
// of input. 1 stops the search, 0 lets it go on, -1 lets it go on with the clock deciding.
using PollLineHandler = int (*)(char* line, std::uint32_t now);
// State: installed by the shell's command loop; while it is nullptr the poll reads no input.
extern PollLineHandler pollLineHandler;

// Target and maximum thinking time for the side to move of pos.
void AllocateTime(const Position& pos, int& target, int& maximum);
// Called on entry to every full-width node; 1 when the search must stop. Reads the clock and
// the input only every pollInterval nodes, and hands each line to pollLineHandler.
int PollInput(SearchThread& thread);
// Charges used to the side to move of pos, the engine, and reloads its clock when a period ends.
void UpdateClock(const Position& pos, int used);
