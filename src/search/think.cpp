#include "search/think.h"

#include "base/console.h"
#include "base/settings.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/tables.h"
#include "search/hash.h"
#include "search/helpers.h"
#include "search/output.h"
#include "search/root.h"
#include "search/searchstate.h"
#include "search/strength.h"
#include "search/thread.h"
#include "search/timecontrol.h"

Move Think(Position& pos) {
    searchResult.nodeCount = 0;
    // Clock marks.
    searchControl.bestMoveTime = 0;
    searchControl.searchStart = TickCount();
    searchControl.lastPollTime = searchControl.searchStart;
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

    // Flags of the new search, and the playing level it plays at.
    BeginLevelSearch();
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
    // A single legal move is played at once.
    if (n == 1 && searchLimits.searchMode != ModeAnalyse) return list[0];

    // The search's deadlines.
    searchControl.targetEnd = searchControl.searchStart + static_cast<std::uint32_t>(target);
    searchControl.softEnd =
        searchControl.searchStart + static_cast<std::uint32_t>(target * 90 / 100);
    searchControl.hardEnd = searchControl.searchStart + static_cast<std::uint32_t>(maximum);

    // Evaluation tables, hash generation and the output header.
    PrepareEvaluation(pos, settings.playStyle);
    NewHashGeneration();
    PrintPvHeader();

    // The root search: the main thread searches pos itself, the helpers copies of it. The
    // draw values they read are set by the reset first.
    SearchThread* thread = AllocSearchThread(&pos);
    StartEvaluation(thread->eval);
    ResetSearchStats(*thread);
    // A playing level searches on one thread: its budget then means the same on every machine.
    const bool helpers = !levelPlan.active && StartHelpers(pos, searchLimits.depthLimit);
    const bool searched = IterateRoot(*thread);
    StopHelpers();
    // A playing level takes time over its move as a player would, whatever its budget left.
    if (searched) AwaitLevelPace(target);

    // Statistics over all threads.
    SearchTotals totals = SearchTotalsOf(*thread);
    if (helpers) AddHelperTotals(totals);
    searchResult.nodeCount = totals.search.nodes + totals.search.qnodes;
    if (searched) {
        PrintUciStatus(totals, static_cast<int>(TickCount() - searchControl.searchStart));
        PrintSearchStatistics(totals);
    }
    const Move best = thread->bestMove;
    FreeSearchThread(thread);
    return best;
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
