// search/searchstate.h: the global search state that the shell and the game records read.
#pragma once
#include <cstdint>

constexpr int MATE_SCORE = 327680;  // a mate p plies from the root scores MATE_SCORE - p
constexpr int MATE_BOUND = 163840;  // beyond this, a score is a mate score
constexpr int ONE_PLY = 16;
constexpr int MAX_PLY = 63;

enum SearchMode : int { ModeThink = 1, ModePonder, ModePredict, ModeAnalyse, ModeStopped };

// State: persists between searches. The search writes the scores and rootSide; the shell and
// the configuration write the settings (resignThreshold); set-up from text resets resignCountdown.
extern int searchMode;
extern int abortSearch;
extern int depthLimit;
extern int lastScore;
extern int currentScore;
extern int resignThreshold;
extern int rootSide;
extern int drawValue[2];
extern int resignCountdown;
