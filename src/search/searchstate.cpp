#include "search/searchstate.h"

int searchMode = ModeThink;
int abortSearch = 0;
int depthLimit = 63;
int lastScore = 0;
int currentScore = 0;
int resignThreshold = 9000;
int rootSide = 0;
int drawValue[2] = {0, 0};
int resignCountdown = 0;
