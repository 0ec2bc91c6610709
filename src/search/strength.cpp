#include "search/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "base/console.h"
#include "base/settings.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"

namespace {

// State: the level of the running search, written by the main worker only.
LevelPlan levelPlan;

// One row per calibrated rating: between two rows the budget grows geometrically and the rest
// linearly, so that every step up in rating sees a little more and errs a little less. The
// budgets were set by matches against another engine's calibrated levels (see the README's
// table); the first iteration, every root move with its captures, is the least any level sees.
struct LevelAnchor {
    int elo;
    std::int64_t nodeBudget;
    int lines;
    int temperature;
    int maxLoss;
};

constexpr LevelAnchor levelAnchors[] = {
    {1350, 1000, 4, 260, 1500}, {1400, 5000, 4, 200, 1200}, {1550, 9000, 4, 160, 1100},
    {1700, 20000, 3, 115, 850}, {1850, 40000, 2, 70, 480},  {2000, 1500000, 1, 1, 0},
    {2300, 10000000, 1, 1, 0},  {2800, 200000000, 1, 1, 0},
};
constexpr int ANCHOR_COUNT = sizeof levelAnchors / sizeof levelAnchors[0];

// A move that leads every rival by this much (a recapture, the only defence) needs no thought.
constexpr int OBVIOUS_GAP = 1500;
// Rivals this close to the best make a choice that takes time.
constexpr int CLOSE_GAP = 300;
// Shares of the target, in percent: an obvious move, and the least and most of the others.
constexpr int PACE_OBVIOUS = 10;
constexpr int PACE_LEAST = 25;
constexpr int PACE_MOST = 50;
// How often the wait reads the clock and the input, in milliseconds.
constexpr int PACE_POLL_MS = 5;

// The random numbers of the choice: seeded from the system once per process, so that games
// from the same opening differ; the choice itself is a function of the number it is given.
std::uint64_t NextRandom() {
    static std::uint64_t state = 0;
    if (state == 0) {
        std::random_device device;
        state = (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ TickCount();
        if (state == 0) state = 1;
    }
    // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int Lerp(int a, int b, double t) {
    return static_cast<int>(std::lround(a + (b - a) * t));
}

}  // namespace

LevelParameters LevelForRating(int elo) {
    elo = std::clamp(elo, LEVEL_ELO_MIN, LEVEL_ELO_MAX);
    int row = 0;
    while (row + 2 < ANCHOR_COUNT && elo > levelAnchors[row + 1].elo) ++row;
    const LevelAnchor& low = levelAnchors[row];
    const LevelAnchor& high = levelAnchors[row + 1];
    const double t =
        std::clamp(static_cast<double>(elo - low.elo) / (high.elo - low.elo), 0.0, 1.0);
    LevelParameters level;
    level.nodeBudget = static_cast<std::int64_t>(std::llround(
        static_cast<double>(low.nodeBudget) *
        std::pow(static_cast<double>(high.nodeBudget) / static_cast<double>(low.nodeBudget), t)));
    level.lines = std::clamp(Lerp(low.lines, high.lines, t), 1, LEVEL_MAX_LINES);
    level.temperature = std::max(Lerp(low.temperature, high.temperature, t), 1);
    level.maxLoss = std::max(Lerp(low.maxLoss, high.maxLoss, t), 0);
    return level;
}

int ChooseLine(const int* scores, int count, const LevelParameters& level, std::uint64_t random) {
    if (count <= 1) return 0;
    const int best = scores[0];
    // A mate in hand is played: no player of any level lets a mate he has seen go.
    if (best > MATE_BOUND) return 0;
    double weights[LEVEL_MAX_LINES] = {};
    double total = 0;
    const int lines = std::min(count, LEVEL_MAX_LINES);
    for (int i = 0; i < lines; ++i) {
        const int loss = best - scores[i];
        const bool mated = scores[i] < -MATE_BOUND && best >= -MATE_BOUND;
        if (i > 0 && (loss > level.maxLoss || mated)) continue;
        weights[i] = std::exp2(-static_cast<double>(loss) / level.temperature);
        total += weights[i];
    }
    // A uniform number in [0, 1) from the top 53 bits.
    double draw = static_cast<double>(random >> 11) * 0x1.0p-53 * total;
    for (int i = 0; i < lines; ++i) {
        if (weights[i] == 0) continue;
        if (draw < weights[i]) return i;
        draw -= weights[i];
    }
    return 0;
}

int PaceTime(int target, const int* scores, int count) {
    if (target <= 0) return 0;
    // A single line says nothing of the choice: an ordinary share.
    int share = count < 2 ? PACE_LEAST : PACE_OBVIOUS;
    if (count >= 2 && scores[0] - scores[1] < OBVIOUS_GAP) {
        int close = 0;
        for (int i = 1; i < count; ++i)
            if (scores[0] - scores[i] <= CLOSE_GAP) ++close;
        share = PACE_LEAST + (PACE_MOST - PACE_LEAST) * close / (count - 1);
    }
    const std::int64_t pace = static_cast<std::int64_t>(target) * share / 100;
    return static_cast<int>(std::min<std::int64_t>(pace, LEVEL_PACE_CAP));
}

void BeginLevelSearch(const SearchJob& job) {
    levelPlan.active = job.levelActive;
    levelPlan.keptLines = 0;
    levelPlan.budgetSpent = false;
    if (levelPlan.active) levelPlan.parameters = job.level;
}

const LevelPlan& CurrentLevel() {
    return levelPlan;
}

std::int64_t LevelNodeBudget() {
    return levelPlan.active ? levelPlan.parameters.nodeBudget : 0;
}

bool StopAtLevelBudget(std::int64_t nodeTotal, int iteration) {
    if (!levelPlan.active || iteration < 2 || nodeTotal < levelPlan.parameters.nodeBudget)
        return false;
    levelPlan.budgetSpent = true;
    return true;
}

void KeepLevelLines(const Move* moves, const int* scores, int count) {
    levelPlan.keptLines = std::min(count, LEVEL_MAX_LINES);
    for (int i = 0; i < levelPlan.keptLines; ++i) {
        levelPlan.keptMoves[i] = moves[i];
        levelPlan.keptScores[i] = scores[i];
    }
}

Move ChooseLevelMove(Move fallback) {
    // A level that compares no lines plays as the search does: the best move so far, also one
    // that a stopped iteration found.
    if (levelPlan.keptLines == 0 || levelPlan.parameters.lines <= 1) return fallback;
    const int line =
        ChooseLine(levelPlan.keptScores, levelPlan.keptLines, levelPlan.parameters, NextRandom());
    return levelPlan.keptMoves[line];
}

void AwaitLevelPace(const SearchJob& job, int target) {
    // The poll that spent the budget read no command that stopped the search (it returns at the
    // first), and none had before it (it returns before reading any): the stop was the budget's.
    if (levelPlan.budgetSpent) searchControl.abortSearch = 0;
    // A search without a clock, or one that asked for a depth, is no game move to pace.
    if (!levelPlan.active || job.untimed || job.depthLimit < MAX_PLY) return;
    const int pace = PaceTime(target, levelPlan.keptScores, levelPlan.keptLines);
    for (;;) {
        if (searchControl.abortSearch != 0) return;
        const int mode = searchControl.searchMode;
        const std::uint32_t now = TickCount();
        if (mode == ModeThink) {
            // A ponder hit starts the move's time afresh under xboard; under UCI the hit keeps
            // the go's start, as the clock does.
            if (now - searchControl.ponderHitTime >= static_cast<std::uint32_t>(pace)) return;
        } else if (!(mode == ModePonder || (mode == ModeAnalyse && protocol.uciMode))) {
            return;
        }
        searchControl.lastPollTime = now;
        // Nobody waits for a move once the input has ended.
        bool ended = false;
        if (PollWaitingLines(now, &ended) == 1 || ended) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(PACE_POLL_MS));
    }
}
