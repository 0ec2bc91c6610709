#include "search/timecontrol.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/console.h"
#include "base/numbers.h"
#include "base/settings.h"
#include "search/pool.h"
#include "search/searchstate.h"
#include "search/strength.h"

namespace {

// A line read during a search is read whole, as in the idle loop: a setboard sent during an
// analysis is longer than any short buffer, and its pieces would be read as other commands.
char pollLine[INPUT_LINE_SIZE];

// The most lines one poll reads.
constexpr int POLL_LINES = 16;

// The first iteration always finishes: it takes microseconds in any sound position, and
// without it even a mate in one is missed at the shortest clock. One whose capture trees explode
// stops all the same this long after the hard limit.
constexpr std::uint32_t FIRST_ITERATION_GRACE = 100;

// The node limit in force: the lowest of the go command's, the one a harness sets and a playing
// level's budget.
std::int64_t NodeLimit(const SearchWorker& worker) {
    std::int64_t limit = 0;
    for (const std::int64_t a : {worker.job != nullptr ? worker.job->nodeLimit : 0,
                                 searchControl.nodeLimit, LevelNodeBudget()})
        if (a != 0 && (limit == 0 || a < limit)) limit = a;
    return limit;
}

// The main worker's poll: 1 when the search must stop.
int PollMainInput(SearchWorker& thread) {
    // Not yet time to poll.
    const std::int64_t nodes = thread.stats.nodes + thread.stats.qnodes;
    if (nodes <= searchControl.nextPollAt) return 0;
    // Next poll; under a node limit no later than where the limit falls.
    const std::uint32_t now = TickCount();
    searchControl.nextPollAt = searchControl.pollInterval + nodes;
    const std::int64_t nodeLimit = NodeLimit(thread);
    const std::int64_t total = nodes + HelperNodes();
    if (nodeLimit != 0)
        searchControl.nextPollAt = std::min(searchControl.nextPollAt,
                                            nodes + std::max<std::int64_t>(nodeLimit - total, 0));
    // Already stopped.
    if (searchControl.abortSearch != 0) return 1;
    // Poll mark; thinking output from iteration 3 on.
    searchControl.lastPollTime = now;
    if (now > searchControl.searchStart && thread.iteration >= 3) searchControl.showOutput = 1;
    // Input.
    const int answer = PollWaitingLines(now);
    if (answer >= 0) return answer;
    // A harness's limit ends any search; the go command's and a playing level's, like the
    // clock, let the first iteration finish.
    if (searchControl.nodeLimit != 0 && nodes >= searchControl.nodeLimit) return 1;
    const std::int64_t goNodes = thread.job != nullptr ? thread.job->nodeLimit : 0;
    if (goNodes != 0 && total >= goNodes && thread.iteration >= 2) return 1;
    if (StopAtLevelBudget(total, thread.iteration)) return 1;
    // Only a timed search stops on the clock.
    if (searchControl.searchMode != ModeThink) return 0;
    // Hard limit, from the second iteration: it can take longer than the whole clock in a
    // position whose capture trees explode.
    if (thread.iteration < 2 &&
        searchControl.lastPollTime < searchControl.hardEnd + FIRST_ITERATION_GRACE)
        return 0;
    if (searchControl.lastPollTime >= searchControl.hardEnd) return 1;
    // The first iterations otherwise finish.
    if (thread.iteration < 3) return 0;
    const std::uint32_t target = searchControl.targetEnd - searchControl.searchStart;
    // Score dropping: up to twice the target.
    if (searchResult.lastScore - 25 > searchResult.currentScore)
        return searchControl.lastPollTime >= searchControl.searchStart + 2 * target ? 1 : 0;
    // Root fail low: up to three times the target.
    if (searchControl.rootFailLow != 0)
        return searchControl.lastPollTime >= searchControl.searchStart + 3 * target ? 1 : 0;
    // Target, or the soft end while the first move is pending.
    return searchControl.lastPollTime >= (searchControl.firstMovePending != 0
                                              ? searchControl.softEnd
                                              : searchControl.targetEnd)
               ? 1
               : 0;
}

}  // namespace

void AllocateTime(const Position& pos, int& target, int& maximum) {
    const int s = static_cast<int>(pos.side);
    // What the interface and the link take of every move is not the engine's to spend.
    const std::int64_t overhead =
        (std::clamp(settings.moveOverhead, 0, MAX_MOVE_OVERHEAD) + 9) / 10;
    const std::int64_t left = std::max<std::int64_t>(searchLimits.timeLeft[s] - overhead, 0);
    const std::int64_t inc34 = static_cast<std::int64_t>(searchLimits.increment) * 3 / 4;
    std::int64_t t;
    std::int64_t m;
    // Sudden death.
    if (searchLimits.movesPerPeriod <= 0) {
        t = left / 40 + inc34;
    } else {
        // Moves per period.
        if (searchLimits.movesToGo[s] <= 0) {
            t = std::min<std::int64_t>(left / 30, searchLimits.periodTime / 40) + inc34;
        } else {
            t = std::min(inc34 + (static_cast<std::int64_t>(searchLimits.periodTime) * 13 /
                                  searchLimits.movesPerPeriod) /
                                     8,
                         inc34 + (left * 7 / searchLimits.movesToGo[s]) / 8);
        }
    }
    // The clock caps every allocation, also the incremental one: an increment only
    // arrives after the move, so a large one must not buy more time than the clock holds.
    m = 4 * t;
    if (m > left) m = left / 2;
    if (t > m) t = m * 2 / 3;
    // A short search all the same, but never one the clock cannot pay for: the fixed 90 would
    // lose on time with under a second left in every fast game.
    if (t < 50) {
        const std::int64_t share = t;
        t = 30;
        m = 90;
        if (m > left / 3) m = std::max<std::int64_t>(left / 3, 1);
        if (t > m * 2 / 3) t = m * 2 / 3;
        // Never more than the clock's own share, though: 30 for each of 40 moves in a
        // five-second period, or a third of a one-second clock move after move, loses on time.
        if (t > share) t = std::max<std::int64_t>(share, 0);
    }
    // Fixed move time.
    if (searchLimits.fixedMoveTime != 0) t = m = searchLimits.fixedMoveTime;
    target = ClampToInt(t, 0, LONGEST_MOVE_TIME);
    maximum = ClampToInt(m, 0, LONGEST_MOVE_TIME);
}

int FixedTimeWithMargin(int time) {
    if (time <= 0) return 0;
    return std::max(time - std::max(10, time / 20), std::max(time / 2, 1));
}

int PollInput(SearchWorker& worker) {
    // A helper has no clock and no input: it stops when the main worker is done.
    if (worker.index != 0) return Stopped(worker) ? 1 : 0;
    const int stop = PollMainInput(worker);
    if (stop != 0) worker.abort->store(1);
    return stop;
}

int PollWaitingLines(std::uint32_t now, bool* ended) {
    // Every line already waiting, not one a poll. An xboard move comes after its time and otim
    // lines, and reading them a poll apiece left a missed ponder running for three poll
    // intervals, which a one-second game could not pay. The count is bounded so that a flood of
    // input cannot hold the clock checks of the search back for long.
    for (int lines = 0;
         lines < POLL_LINES && searchControl.pollLineHandler != nullptr && InputWaiting() != 0;
         ++lines) {
        bool truncated = false;
        const bool read = ReadWholeLine(pollLine, INPUT_LINE_SIZE, truncated) != 0;
        // Part of a line is not what the interface meant: it is dropped.
        if (!read || !truncated) {
            const int answer = searchControl.pollLineHandler(read ? pollLine : nullptr, now);
            if (ended != nullptr && !read) *ended = true;
            if (answer >= 0) return answer;
        }
        if (!read) break;
    }
    return -1;
}

void UpdateClock(const Position& pos, int used) {
    const int s = static_cast<int>(pos.side);
    // Charge the time and add the increment.
    searchLimits.timeLeft[s] = ClampToInt(static_cast<std::int64_t>(searchLimits.timeLeft[s]) +
                                          searchLimits.increment - used);
    // Reload at the end of a period.
    if (searchLimits.movesToGo[s] > 0 && --searchLimits.movesToGo[s] == 0) {
        searchLimits.movesToGo[s] = searchLimits.movesPerPeriod;
        searchLimits.timeLeft[s] = ClampToInt(static_cast<std::int64_t>(searchLimits.timeLeft[s]) +
                                              searchLimits.periodTime);
    }
}
