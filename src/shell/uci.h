// shell/uci.h: the UCI command table and its handlers.
#pragma once
#include "shell/loop.h"

// State: read-only. 8 commands, then the closing row without a name.
extern const CommandRow uciCommands[9];
// Written by the UCI handlers only.
struct UciState {
    // 0 until the first ISREADY (or GO) has set up the hash tables; 1 for the rest of the run.
    int engineReady = 0;
    // 1 while the last GO named a depth; PONDERHIT then ends the search instead of timing it.
    int depthLimited = 0;
};

extern UciState uciState;
