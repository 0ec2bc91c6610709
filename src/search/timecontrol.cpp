#include "search/timecontrol.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/console.h"
#include "search/searchstate.h"
#include "shell/loop.h"
#include "shell/state.h"

int movesPerPeriod = 40;
int movesToGo[2] = {40, 40};
int periodTime = 30000;
int timeLeft[2] = {30000, 30000};
int increment = 0;
int fixedMoveTime = 0;

Move expectedMove = 0;
int ponderHit = 0;
Move receivedMove = 0;

namespace {

// No search is planned longer than a day: the marks of a search are derived from its times
// with multiplications that must stay inside an int, whatever a clock from outside says.
constexpr std::int64_t LONGEST_THINK = 24 * 60 * 60 * 100;

// A line read during a search is read whole, as in the idle loop: a setboard sent during an
// analysis is longer than any short buffer, and its pieces would be read as other commands.
char pollLine[INPUT_LINE_SIZE];
char pollLineCopy[INPUT_LINE_SIZE];

// The clocks come from the protocol and may hold any int: the arithmetic is done in 64 bits and
// the results brought back into the int range.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Steps 5.1 to 5.4 of the poll: what the line read means for the running search. -1 when the
// search goes on and the clock decides.
int HandleLine(const ParsedLine& parsed, std::uint32_t now) {
    if (parsed.move != 0) {
        switch (searchMode) {
            case ModePonder:
                if (parsed.move == expectedMove) {
                    ponderHit = 1;
                    searchMode = ModeThink;
                    ponderHitTime = now;
                    return lastPollTime >= hardEnd ? 1 : stopAtPonderHit;
                }
                ponderHit = 0;
                receivedMove = parsed.move;
                return 1;
            case ModePredict:
                receivedMove = parsed.move;
                return 1;
            case ModeAnalyse:
                // Under UCI an infinite go searches the game position itself, which must not
                // change under the search: the move is ignored there.
                if (shell.uciMode) return -1;
                ExecuteLine(parsed);
                return 1;
            default:
                return -1;
        }
    }
    if (!parsed.runsWhileSearching) {
        // Pondering and analysing are not the engine's move: an xboard interface sends what the
        // user does meanwhile (take a move back, set up or edit a position) and expects it done.
        // The search stops and the command runs when it has ended. A UCI go ends only by stop
        // or ponderhit; other lines are dropped there.
        if (shell.uciMode || searchMode == ModeThink) return -1;
        DeferLine(pollLineCopy);
        searchMode = ModeStopped;
        return 1;
    }
    ExecuteLine(parsed);
    if (parsed.endsSearch) {
        searchMode = ModeStopped;
        return 1;
    }
    // force and ? raise abortSearch: stop now rather than at the node search's next test.
    return abortSearch != 0 ? 1 : -1;
}

}  // namespace

void AllocateTime(const Position& pos, int& target, int& maximum) {
    const int s = static_cast<int>(pos.side);
    const std::int64_t left = timeLeft[s];
    const std::int64_t inc34 = static_cast<std::int64_t>(increment) * 3 / 4;
    std::int64_t t;
    std::int64_t m;
    // 1.
    if (movesPerPeriod <= 0) {
        t = left / 40 + inc34;
    } else {
        // 2.
        if (movesToGo[s] <= 0) {
            t = std::min<std::int64_t>(left / 30, periodTime / 40) + inc34;
        } else {
            t = std::min(inc34 + (static_cast<std::int64_t>(periodTime) * 13 / movesPerPeriod) / 8,
                         inc34 + (left * 7 / movesToGo[s]) / 8);
        }
    }
    // The clock caps every allocation, also the incremental one: an increment only arrives
    // after the move, so a large one must not buy more time than the clock holds.
    m = 4 * t;
    if (m > left) m = left / 2;
    if (t > m) t = m * 2 / 3;
    // 3. A short search all the same, but never one the clock cannot pay for: the fixed 90 would
    // lose on time with under a second left in every fast game.
    if (t < 50) {
        t = 30;
        m = 90;
        if (m > left / 3) m = std::max<std::int64_t>(left / 3, 1);
        if (t > m * 2 / 3) t = m * 2 / 3;
    }
    // 4.
    if (fixedMoveTime != 0) t = m = fixedMoveTime;
    target = static_cast<int>(std::clamp<std::int64_t>(t, 0, LONGEST_THINK));
    maximum = static_cast<int>(std::clamp<std::int64_t>(m, 0, LONGEST_THINK));
}

int PollInput(SearchThread& thread) {
    // 1.
    if (nodes + qnodes <= nextPollAt) return 0;
    // 2.
    const std::uint32_t now = TickCount();
    nextPollAt = pollInterval + qnodes + nodes;
    // 3.
    if (abortSearch != 0) return 1;
    // 4.
    lastPollTime = now;
    if (now > searchStart && thread.iteration >= 3) showOutput = 1;
    // 5.
    if (InputWaiting() != 0) {
        bool truncated = false;
        if (ReadWholeLine(pollLine, INPUT_LINE_SIZE, truncated) == 0) {
            // The end of input is no input: a search on the clock or to a depth runs to its end
            // and gives its move, then the command loop ends the program. Only a search that
            // nothing could stop any more (analysis, pondering, a prediction) stops here.
            shell.loopState = LoopQuit;
            if (searchMode != ModeThink) {
                searchMode = ModeStopped;
                return 1;
            }
        } else if (!truncated) {
            std::memcpy(pollLineCopy, pollLine, std::strlen(pollLine) + 1);
            if (const ParsedLine* parsed = ParseLine(pollLine)) {
                const int answer = HandleLine(*parsed, now);
                if (answer >= 0) return answer;
            }
        }
    }
    // 6.
    if (searchMode != ModeThink) return 0;
    // 8. The maximum holds from the first iteration: the first two can take longer than the
    // whole clock in a position whose capture trees explode.
    if (lastPollTime >= hardEnd) return 1;
    // 7.
    if (thread.iteration < 3) return 0;
    const std::uint32_t target = targetEnd - searchStart;
    // 9.
    if (lastScore - 25 > currentScore) return lastPollTime >= searchStart + 2 * target ? 1 : 0;
    // 10.
    if (rootFailLow != 0) return lastPollTime >= searchStart + 3 * target ? 1 : 0;
    // 11.
    return lastPollTime >= (firstMovePending != 0 ? softEnd : targetEnd) ? 1 : 0;
}

void UpdateClock(const Position& pos, int used) {
    const int s = static_cast<int>(pos.side);
    // 1.
    timeLeft[s] = ClampToInt(static_cast<std::int64_t>(timeLeft[s]) + increment - used);
    // 2.
    if (movesToGo[s] > 0 && --movesToGo[s] == 0) {
        movesToGo[s] = movesPerPeriod;
        timeLeft[s] = ClampToInt(static_cast<std::int64_t>(timeLeft[s]) + periodTime);
    }
}
