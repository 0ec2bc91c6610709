// shell/state.h: the shell's flags, one instance.
#pragma once
#include <cstdint>

#include "base/settings.h"
#include "board/position.h"

constexpr const char* ENGINE_NAME = "Varnok";
constexpr const char* ENGINE_VERSION = "3.05";
constexpr const char* ENGINE_AUTHOR = "the Varnok developers";

enum LoopState : int { LoopIdle = 0, LoopThink = 1, LoopPonder = 2, LoopAnalyse = 3, LoopQuit = 4 };

// Written by the UCI handlers only.
struct UciState {
    // 1 while the last GO named a depth; PONDERHIT then ends the search instead of timing it.
    int depthLimited = 0;
};

struct ShellState {
    Position* gamePosition = nullptr;
    int loopState = LoopIdle;
    bool forceMode = true;
    int pendingPing = 0;
    // When the last line was read (ticks): the clock of the search it asks for starts there.
    std::uint32_t lineReadAt = 0;
    UciState uci;
};

// State: written by the command line, the configuration file and the protocol handlers.
extern ShellState shell;
