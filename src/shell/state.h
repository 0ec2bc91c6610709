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
    // The interface's last position was refused (no playable FEN, a move list too long to
    // hold): gamePosition is the one before it, which the interface no longer shows, so nothing
    // is searched or played on it until a position is set up again.
    bool positionRefused = false;
    int loopState = LoopIdle;
    bool forceMode = true;
    int pendingPing = 0;
    // When the last line was read (ticks): the clock of the search it asks for starts there.
    std::uint32_t lineReadAt = 0;
    UciState uci;
    // Set by the command line and the uci command: a uci handshake has chosen the protocol,
    // and an xboard command no longer switches to the xboard one.
    bool uciChosen = false;
};

// State: written by the command line, the configuration file and the protocol handlers.
extern ShellState shell;

// Makes pos, set up whole from what the interface sent, the game position, which the shell owns
// from now on: the one before is freed, a refusal is over, the resign rule starts afresh, and
// the book is asked in it however it was set up (a FEN may well be a book position).
void AdoptGamePosition(Position* pos);
// The interface's position was refused: see ShellState::positionRefused.
void RefuseGamePosition();
