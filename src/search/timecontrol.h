// search/timecontrol.h: the clock variables that the protocol handlers set and the search reads.
#pragma once

// State: all times in centiseconds. Written by the xboard level and time commands and by the
// UCI go command; the search charges the engine's clock after each move.
extern int movesPerPeriod;  // moves per time-control period; 0 = the rest of the game
extern int movesToGo[2];    // per colour, moves left until the clock is reloaded; 0 = no reload
extern int periodTime;      // added to a clock when a period ends
extern int timeLeft[2];     // per colour, the remaining clock time
extern int increment;       // added to a clock after each move
