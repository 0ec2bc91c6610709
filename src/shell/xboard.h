// shell/xboard.h: the xboard command table and its handlers.
#pragma once
#include "shell/loop.h"

// State: read-only. 45 commands, then the closing row without a name.
extern const CommandRow xboardCommands[46];

// Sets the clocks that the last time and otim commands gave, now that the engine's colour is
// known: engineSide is the colour it thinks or ponders for. A clock not given again is kept as
// the engine counts it.
void ApplyEngineClocks(int engineSide);
