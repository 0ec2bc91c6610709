// shell/state.h: the shell's flags and the settings, one instance each.
#pragma once
#include "board/position.h"

constexpr const char* ENGINE_NAME = "Varnok";
constexpr const char* ENGINE_VERSION = "3.05";
constexpr const char* ENGINE_AUTHOR = "the Varnok developers";

enum LoopState : int { LoopIdle = 0, LoopThink = 1, LoopPonder = 2, LoopAnalyse = 3, LoopQuit = 4 };

struct ShellState {
    Position* gamePosition = nullptr;
    int loopState = LoopIdle;
    bool uciMode = true;
    bool xboardMode = false;
    bool forceMode = true;
    bool noPonder = false;
    bool post = false;
    int pendingPing = 0;
};

struct Settings {
    char hashSize[32] = "8";  // megabytes, as text; longer values are cut to fit
    char tbPath[1024] = "EGTB";
    int tbCache = 0;    // megabytes; 0 keeps the tablebase interface's own default
    int drawScore = 0;  // 1/1000 pawn
    int playStyle = 1;  // 0 solid, 1 normal, 2 active
};

// State: written by the command line, the configuration file and the protocol handlers.
extern ShellState shell;
extern Settings settings;

// The built-in defaults of every setting, including the output level, the resign threshold and
// the book switches that live with their subsystems. The shell flags keep their own defaults.
void SetDefaultSettings();
