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

// State: the flags and clock marks of the running search. Set when a search starts and by the
// iteration loop, the root search and the polling; ticks are compared unsigned.
extern int showOutput;
extern int firstMovePending;
extern int rootFailLow;
extern int stopAtPonderHit;
extern std::uint32_t searchStart;
extern std::uint32_t lastPollTime;
extern std::uint32_t ponderHitTime;
extern std::uint32_t targetEnd;
extern std::uint32_t softEnd;
extern std::uint32_t hardEnd;
extern int bestMoveTime;  // centiseconds from the search start to the last new best root move
extern int pollInterval;  // kept from one search to the next; 0 polls at every node
extern std::int64_t nextPollAt;  // node total (nodes + qnodes) of the next poll
// A search stops at its first poll past this node total (nodes + qnodes), once it has read the
// input waiting there; 0 for no limit. No protocol command sets it: the fuzz harnesses do, so
// that no search of theirs outlasts its input, whatever clock the input sets.
extern std::int64_t nodeLimit;

// State: statistics of the running search, zeroed when it starts and reported at its end (the
// evaluation keeps its own two). 64-bit: a long analysis passes 2^31 nodes.
extern std::int64_t nodes;   // full-width nodes, plus one per iteration
extern std::int64_t qnodes;  // quiescence nodes plus the moves made in quiescence
extern std::int64_t checkNodes;
extern std::int64_t doubleChecks;
extern std::int64_t discoveredChecks;
extern std::int64_t singleReplies;
extern std::int64_t recaptures;
extern std::int64_t pawnPushExtensions;
extern std::int64_t zugzwangs;
extern std::int64_t threatExtensions;
extern std::int64_t mateCount;
extern std::int64_t hashProbes;
extern std::int64_t hashCuts;
extern std::int64_t tbProbeCount;
extern std::int64_t tbHits;
extern std::int64_t pawnProbeCount;
extern std::int64_t pawnHashHits;
