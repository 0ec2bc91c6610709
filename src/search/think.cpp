#include "search/think.h"

#include "base/console.h"
#include "base/settings.h"
#include "board/movegen.h"
#include "eval/tables.h"
#include "search/hash.h"
#include "search/output.h"
#include "search/root.h"
#include "search/searchstate.h"
#include "search/thread.h"
#include "search/timecontrol.h"

Move Think(Position& pos) {
    // 1.
    searchControl.bestMoveTime = 0;
    searchControl.searchStart = TickCount();
    searchControl.lastPollTime = searchControl.searchStart;
    searchControl.ponderHitTime = searchControl.searchStart;

    // 2.
    int target = 0;
    int maximum = 0;
    AllocateTime(pos, target, maximum);

    // 3. Finding the legal moves makes moves; a record whose history is full could not take the
    // answer either, so there is nothing to play.
    if (!HistoryHasRoom(pos)) return 0;
    Move list[MAX_MOVES];
    const int n = GenerateLegalMoves(pos, list);

    // 4.
    searchControl.abortSearch = 0;
    searchControl.rootFailLow = 0;

    // 5. Resign rule.
    if (searchResult.lastScore <= -settings.resignThreshold) {
        if (--searchResult.resignCountdown <= 0) return 0;
    } else {
        searchResult.resignCountdown = RESIGN_COUNTDOWN;
    }

    // 6. Mate or stalemate: the caller finds out which.
    if (n == 0) return 0;
    // 7.
    if (n == 1 && searchLimits.searchMode != ModeAnalyse) return list[0];

    // 8.
    searchControl.targetEnd = searchControl.searchStart + static_cast<std::uint32_t>(target);
    searchControl.softEnd =
        searchControl.searchStart + static_cast<std::uint32_t>(target * 90 / 100);
    searchControl.hardEnd = searchControl.searchStart + static_cast<std::uint32_t>(maximum);

    // 9.-11.
    PrepareEvaluation(pos, settings.playStyle);
    NewHashGeneration();
    PrintPvHeader();

    // 12.-13.
    SearchThread* thread = AllocSearchThread(&pos);
    RootSearch(*thread);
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
