#include "search/timecontrol.h"

int movesPerPeriod = 40;
int movesToGo[2] = {40, 40};
int periodTime = 30000;
int timeLeft[2] = {30000, 30000};
int increment = 0;
