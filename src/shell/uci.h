// shell/uci.h: the UCI command table and its handlers.
#pragma once
#include "shell/loop.h"

// State: read-only. 10 commands, then the closing row without a name.
extern const CommandRow uciCommands[11];
