// shell/xboard.h: the xboard command table and its handlers.
#pragma once
#include "shell/loop.h"

// State: read-only. 33 commands, then the closing row without a name.
extern const CommandRow xboardCommands[34];
