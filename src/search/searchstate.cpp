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

int showOutput = 0;
int firstMovePending = 1;
int rootFailLow = 0;
int stopAtPonderHit = 0;
std::uint32_t searchStart = 0;
std::uint32_t lastPollTime = 0;
std::uint32_t ponderHitTime = 0;
std::uint32_t targetEnd = 0;
std::uint32_t softEnd = 0;
std::uint32_t hardEnd = 0;
int bestMoveTime = 0;
int pollInterval = 0;
std::int64_t nextPollAt = 0;
std::int64_t nodeLimit = 0;

std::int64_t nodes = 0;
std::int64_t qnodes = 0;
std::int64_t checkNodes = 0;
std::int64_t doubleChecks = 0;
std::int64_t discoveredChecks = 0;
std::int64_t singleReplies = 0;
std::int64_t recaptures = 0;
std::int64_t pawnPushExtensions = 0;
std::int64_t zugzwangs = 0;
std::int64_t threatExtensions = 0;
std::int64_t mateCount = 0;
std::int64_t hashProbes = 0;
std::int64_t hashCuts = 0;
std::int64_t tbProbeCount = 0;
std::int64_t tbHits = 0;
std::int64_t pawnProbeCount = 0;
std::int64_t pawnHashHits = 0;
