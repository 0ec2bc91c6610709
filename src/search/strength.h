// search/strength.h: the playing levels of UCI_LimitStrength and UCI_Elo: what a rating lets
// the search see, how it chooses among its best root lines, and how long it takes over a move.
#pragma once
#include <cstdint>

#include "base/settings.h"
#include "board/move.h"
#include "search/searchstate.h"

// The most root lines a level compares.
constexpr int LEVEL_MAX_LINES = 8;
// No move of a level is paced longer than this (centiseconds), however long the clock.
constexpr int LEVEL_PACE_CAP = 1000;

// The level of the running search: set by BeginLevelSearch when a search starts from its job,
// read by the poll (the budget), the root search (lines and choice) and the pacing; all on the
// main worker, since a limited search runs no helpers.
struct LevelPlan {
    bool active = false;
    LevelParameters parameters;
    // The budget ended the search. It stops the search as a command would (abortSearch), but
    // it is no command: the protocol's own ends of the search (stop, ponderhit, the clock) are
    // still to come.
    bool budgetSpent = false;
    // The lines of the last completed iteration, best first.
    int keptLines = 0;
    Move keptMoves[LEVEL_MAX_LINES] = {};
    int keptScores[LEVEL_MAX_LINES] = {};
};

// The parameters of a rating, clamped to [LEVEL_ELO_MIN, LEVEL_ELO_MAX]: interpolated between
// the calibrated anchors, so that a higher rating never sees less or errs more.
LevelParameters LevelForRating(int elo);

// Which of count lines (scores best first, count >= 1) a level plays, given a uniform random
// number: each line within maxLoss of the best is drawn with a weight that halves with every
// temperature of loss. A mate the best line finds is never given up, and a line that is mated
// is never chosen while another is not.
int ChooseLine(const int* scores, int count, const LevelParameters& level, std::uint64_t random);

// How long (centiseconds) a level takes over a move whose clock allows target, given the lines
// it compared: a move with no rival near it goes quickly, one among several close choices takes
// longer, and never the whole target, which a budgeted search could not use.
int PaceTime(int target, const int* scores, int count);

// The start of every search: activates the plan of the job's level, or clears it.
void BeginLevelSearch(const SearchJob& job);
// The running search's level: active or not, and its parameters.
const LevelPlan& CurrentLevel();
// The node budget of the running search's level; 0 without a level.
std::int64_t LevelNodeBudget();
// Whether the level's node budget ends the search at this node total in this iteration (the
// first always finishes); remembered in budgetSpent.
bool StopAtLevelBudget(std::int64_t nodeTotal, int iteration);
// The lines of an iteration that completed, best first (scores from the root side's view).
void KeepLevelLines(const Move* moves, const int* scores, int count);
// The move the level plays: one of the kept lines, drawn by ChooseLine; fallback, the search's
// own best move, when no iteration completed or the level compares no lines.
Move ChooseLevelMove(Move fallback);
// Waits, reading the input, until the level's move has taken its paced time out of target
// (counted from the search's start, or from a ponder hit), or until a command stops the search
// or the input ends.
// Waits on the opponent's time too (pondering, or a UCI infinite search) until a hit or a stop.
// First takes back the stop of a spent budget. Returns at once when the level is not active, or
// the search has no clock or a depth limit.
void AwaitLevelPace(const SearchJob& job, int target);
