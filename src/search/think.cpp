#include "search/think.h"

#include <algorithm>

#include "base/console.h"
#include "base/settings.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/tables.h"
#include "search/hash.h"
#include "search/output.h"
#include "search/pool.h"
#include "search/root.h"
#include "search/searchstate.h"
#include "search/strength.h"
#include "search/timecontrol.h"
#include "search/worker.h"

namespace {

// A single legal move on the clock is played at once, after iterations 1 to 4 only: enough for
// the interface's line and score and a move to ponder on, in a few milliseconds.
constexpr int SINGLE_MOVE_DEPTH_LIMIT = 5;

// State: set by Think while it runs; read by the shell's commands, which a search's polling may
// run.
bool searchRunning = false;

// Marks the search running for as long as it lives, whichever way Think returns.
struct RunningMark {
    RunningMark() { searchRunning = true; }
    ~RunningMark() { searchRunning = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

}  // namespace

bool SearchRunning() {
    return searchRunning;
}

namespace {

// The go command's root moves: the legal moves in list, or of them those it named when it named
// any of them.
int FilterRootMoves(const Move* list, int count, Move* moves) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < searchLimits.searchMoveCount; ++j) {
            if (list[i] == searchLimits.searchMoves[j]) {
                moves[kept++] = list[i];
                break;
            }
        }
    }
    if (kept > 0) return kept;
    std::copy(list, list + count, moves);
    return count;
}

// Everything the search reads, copied now: a command that the polling runs may change the
// settings and the limits, but not this search.
void FillJob(SearchJob& job, const Position& pos, const Move* list, int count) {
    job.mode = searchControl.searchMode;
    job.depthLimit = searchLimits.depthLimit;
    job.nodeLimit = searchLimits.nodeLimit;
    job.mateLimit = searchLimits.mateLimit;
    job.start = searchControl.searchStart;
    job.rootMoveCount = FilterRootMoves(list, count, job.rootMoves);
    job.multiPv = settings.multiPv;
    job.threads = settings.threads;
    const int side = static_cast<int>(pos.side);
    job.drawValue[side] = settings.drawScore;
    job.drawValue[side ^ 1] = -settings.drawScore;
    job.playStyle = settings.playStyle;
    job.untimed = searchLimits.fixedMoveTime >= LONGEST_MOVE_TIME;
    job.levelActive = settings.limitStrength;
    if (job.levelActive) job.level = LevelForRating(settings.uciElo);
}

// The clock of a search runs from when the line that asked for it was read, so that the work
// done on the way (tables set up for an option that came without isready) is charged to it.
// A mark from the future or from long ago is no such line's.
std::uint32_t StartTick(std::uint32_t askedAt, std::uint32_t now) {
    constexpr std::uint32_t LONGEST_WAY = 60 * 100;
    if (askedAt == 0 || now - askedAt > LONGEST_WAY) return now;
    return askedAt;
}

}  // namespace

Move Think(Position& pos, std::uint32_t askedAt) {
    const RunningMark running;
    // The helpers of the last search may still be on their way out of it: the evaluation and
    // the hash generation they read are set anew below.
    AwaitHelpers();
    searchResult.nodeCount = 0;
    // Clock marks.
    searchControl.bestMoveTime = 0;
    const std::uint32_t now = TickCount();
    searchControl.searchStart = StartTick(askedAt, now);
    searchControl.lastPollTime = now;
    searchControl.ponderHitTime = searchControl.searchStart;

    // Time allocation.
    int target = 0;
    int maximum = 0;
    AllocateTime(pos, target, maximum);

    // Finding the legal moves makes moves; a record whose history is full could not take the
    // answer either, so there is nothing to play.
    if (!HistoryHasRoom(pos)) return 0;
    Move list[MAX_MOVES];
    const int n = GenerateLegalMoves(pos, list);

    // Flags of the new search.
    searchControl.abortSearch = 0;
    searchControl.rootFailLow = 0;

    // Resign rule. lastScore is the previous search's, from its root side's point of view: it
    // counts only for a search of the same side. Counted for the other side, a lost score of the
    // opponent's gave the game up where the shell, which announces a resignation for the side
    // that searched last, printed nothing, and a go brought neither a move nor a result.
    if (searchResult.lastScore <= -settings.resignThreshold &&
        searchResult.rootSide == static_cast<int>(pos.side)) {
        if (--searchResult.resignCountdown <= 0) return 0;
    } else {
        searchResult.resignCountdown = RESIGN_COUNTDOWN;
    }

    // Mate or stalemate: the caller finds out which.
    if (n == 0) return 0;
    // A single legal move needs no pondering and no prediction.
    const int mode = searchControl.searchMode;
    if (n == 1 && (mode == ModePonder || mode == ModePredict)) return list[0];

    // The search's deadlines.
    searchControl.targetEnd = searchControl.searchStart + static_cast<std::uint32_t>(target);
    searchControl.softEnd =
        searchControl.searchStart + static_cast<std::uint32_t>(target * 90 / 100);
    searchControl.hardEnd = searchControl.searchStart + static_cast<std::uint32_t>(maximum);

    // The search's inputs, the evaluation tables, hash generation and the output header.
    SearchJob job;
    FillJob(job, pos, list, n);
    if (n == 1 && mode == ModeThink && !job.untimed)
        job.depthLimit = std::min(job.depthLimit, SINGLE_MOVE_DEPTH_LIMIT);
    PrepareEvaluation(pos, job.playStyle);
    NewHashGeneration();
    PrintPvHeader();

    // The root search: the main worker searches pos itself, the helpers copies of it.
    ProvideSearchWorkers(job.threads);
    SearchWorker& main = MainWorker();
    ResetSearchWorker(main);
    main.position = &pos;
    main.job = &job;
    // A playing level finds its endgames by itself (see search/strength.h).
    main.noTablebases = job.levelActive;
    BeginLevelSearch(job);
    std::copy(job.drawValue, job.drawValue + 2, main.drawValue);
    StartEvaluation(main.eval);
    ResetSearchStats(main);
    // A playing level searches on one thread: its budget then means the same on every machine.
    const bool helpers = !job.levelActive && StartHelpers(pos, job);
    const bool searched = MainRootSearch(main);
    RaiseHelpersStop();
    // A playing level takes time over its move as a player would, whatever its budget left.
    if (searched) AwaitLevelPace(job, target);

    // Statistics over all workers.
    SearchTotals totals = SearchTotalsOf(main);
    if (helpers) AddHelperTotals(totals);
    searchResult.nodeCount = totals.search.nodes + totals.search.qnodes;
    if (searched) {
        PrintUciStatus(totals, static_cast<int>(TickCount() - searchControl.searchStart));
        PrintSearchStatistics(totals);
    }
    main.position = nullptr;
    main.job = nullptr;
    return main.bestMove;
}

void ResetResignCountdown() {
    searchResult.resignCountdown = RESIGN_COUNTDOWN;
}

const char* ResignationText(const Position& pos) {
    if (!HistoryHasRoom(pos)) return nullptr;
    if (-settings.resignThreshold < searchResult.lastScore || searchResult.resignCountdown > 0)
        return nullptr;
    if (pos.side == BLACK && searchResult.rootSide == BLACK) return "1-0 {Black resign}";
    if (pos.side == WHITE && searchResult.rootSide == WHITE) return "0-1 {White resign}";
    return nullptr;
}
