// search/searchstate.h: the search's state, one record per concern, one instance each.
#pragma once
#include <cstdint>

#include "base/relaxed.h"
#include "board/move.h"
#include "board/movegen.h"

constexpr int MATE_SCORE = 327680;  // a mate p plies from the root scores MATE_SCORE - p
constexpr int MATE_BOUND = 163840;  // beyond this, a score is a mate score
constexpr int ONE_PLY = 16;
constexpr int MAX_PLY = 63;
constexpr int PV_TEXT_SIZE = 2048;

enum SearchMode : int { ModeThink = 1, ModePonder, ModePredict, ModeAnalyse, ModeStopped };

// What the shell does with a line that the poll read during a search; line is nullptr at the end
// of input. 1 stops the search, 0 lets it go on, -1 lets it go on with the clock deciding.
using PollLineHandler = int (*)(char* line, std::uint32_t now);

// What the next search may do: the clocks and the limits. Written by the shell (the protocols'
// level, time, otim, st, sd and go commands); UpdateClock charges the engine's clock after each
// move. A search reads it once, when it starts (see SearchJob). Times in centiseconds.
struct SearchLimits {
    int depthLimit = MAX_PLY;     // the iterations stop before this one
    int movesPerPeriod = 40;      // moves per time-control period; 0 = the rest of the game
    int movesToGo[2] = {40, 40};  // per colour, moves left until the clock is reloaded; 0 = none
    int periodTime = 30000;       // added to a clock when a period ends
    int timeLeft[2] = {30000, 30000};  // per colour, the remaining clock time
    int increment = 0;                 // added to a clock after each move
    int fixedMoveTime = 0;             // when not 0, the time of every move whatever the clocks say
    // The limits of one UCI go: a node total (0 for none), a mate distance in moves that ends
    // the search once proven (0 for none), and the root moves to search (none: all of them).
    std::int64_t nodeLimit = 0;
    int mateLimit = 0;
    int searchMoveCount = 0;
    Move searchMoves[MAX_MOVES] = {};
};

// What one rating means to the search. Scores in 1/1000 pawn.
struct LevelParameters {
    std::int64_t nodeBudget = 0;  // nodes + qnodes a move; the first iteration always finishes
    int lines = 1;                // root lines searched with exact scores and chosen among
    int temperature = 0;          // how far a line's loss against the best weighs in the choice
    int maxLoss = 0;  // a line that loses more than this against the best is never chosen
};

// The inputs of one search, fixed when it starts: the limits, the root moves and the options in
// force. Nothing a search or its output reads may change under it: an option sent during a
// search counts from the next one. Written by Think before the search starts; the helpers get
// a copy.
struct SearchJob {
    int mode = ModeThink;  // the mode the search started in; the live one is the control's
    int depthLimit = MAX_PLY;
    std::int64_t nodeLimit = 0;  // the go command's node total; 0 for none
    int mateLimit = 0;           // moves; 0 for none
    std::uint32_t start = 0;     // when the line that asked for the search was read (ticks)
    // The root moves: the legal moves, or of them those the go command named.
    int rootMoveCount = 0;
    Move rootMoves[MAX_MOVES] = {};
    int multiPv = 1;
    int threads = 1;
    int drawValue[2] = {0, 0};  // what a draw is worth to each side to move
    int playStyle = 1;
    // No clock limits the search (a go with a depth, nodes or mate and no time, or infinite).
    bool untimed = false;
    // A playing level for people (see search/strength.h): the search plays at its strength, on
    // one thread and without tablebases.
    bool levelActive = false;
    LevelParameters level;
};

// Pondering. Set by Ponder before its search and by the poll while it runs.
struct PonderState {
    Move expectedMove = 0;  // the opponent move the engine ponders on
    int ponderHit = 0;      // the opponent played expectedMove
    Move receivedMove = 0;  // the opponent's other move, or the move that ended a prediction
};

// The flags and clock marks of the running search: the main worker's. Set when a search starts
// and by the main worker's iteration loop, root search and polling; the shell sets the mode
// before a search, and the commands that the poll runs change it (a ponder hit, a stop). Ticks
// are compared unsigned. pollInterval is kept from one search to the next; the shell installs
// pollLineHandler before its first search. Helpers read none of it.
struct SearchControl {
    int searchMode = ModeThink;
    Relaxed<int> abortSearch = 0;  // the main thread's stop; the helpers stop when it is done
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
    int bestMoveTime = 0;  // centiseconds from the search start to the last new best root move
    int pollInterval = 0;  // 0 polls at every node
    std::int64_t nextPollAt = 0;  // node total (nodes + qnodes) of the next poll
    // A search stops at its first poll past this node total (nodes + qnodes), once it has read
    // the input waiting there; 0 for no limit. No protocol command sets it: the fuzz harnesses
    // do, so that no search of theirs outlasts its input, whatever clock the input sets.
    std::int64_t nodeLimit = 0;
    int linesShown = 0;  // principal-variation lines printed by the running search
    PollLineHandler pollLineHandler = nullptr;  // while nullptr the poll reads no input
    PonderState ponder;
};

// Statistics of one search thread, zeroed when a search starts and added up over the threads at
// its end (the evaluation and the tablebases keep their own). 64-bit: a long analysis passes
// 2^31 nodes. The main thread reads the helpers' node counts while they search, for the
// thinking output.
struct SearchStats {
    Relaxed<std::int64_t> nodes = 0;   // full-width nodes, plus one per iteration
    Relaxed<std::int64_t> qnodes = 0;  // quiescence nodes plus the moves made in quiescence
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
};

// What the searches leave behind: written by the root search (the scores, rootSide, the
// principal variation) and by the resign rule; read by the shell, the resign rule and pondering.
// ponderMove is also cleared by the root search when a later root move fails high.
struct SearchResult {
    int lastScore = 0;
    int currentScore = 0;
    int rootSide = 0;
    char pvText[PV_TEXT_SIZE] = "";  // moves, each followed by one space
    Move ponderMove = 0;             // the second move of the last principal variation, or 0
    int resignCountdown = 0;
    std::int64_t nodeCount = 0;  // nodes + qnodes of every thread of the last search
};

extern SearchLimits searchLimits;
extern SearchControl searchControl;
extern SearchResult searchResult;
