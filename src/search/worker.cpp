/*
 * Builds, resets and frees the record a search thread works with, including its ply arrays and its
 * own evaluation caches. A worker is allocated once and reset before each search; the reset leaves
 * position, job and the draw values alone, so the caller sets those afterwards.
 */
#include "search/worker.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/memory.h"
#include "search/hash.h"

SearchWorker* AllocSearchWorker(Position* position, int pawnBits, int evalBits) {
    // The parentheses zero the record: index starts at 0, the main worker's number, and job and
    // main at nullptr.
    auto* worker = new (std::nothrow) SearchWorker();
    if (worker == nullptr) ExitOutOfMemory();
    worker->frames = static_cast<PlyFrame*>(AllocateOrExit(PLY_FRAMES, sizeof(PlyFrame)));
    worker->killerSlots = static_cast<KillerSlot*>(AllocateOrExit(PLY_FRAMES, sizeof(KillerSlot)));
    worker->moves = static_cast<Move*>(AllocateOrExit(MOVE_STACK_SIZE, sizeof(Move)));
    worker->moveScores =
        static_cast<std::int32_t*>(AllocateOrExit(MOVE_STACK_SIZE, sizeof(std::int32_t)));
    worker->copies = static_cast<Position*>(AllocateOrExit(PLY_FRAMES, sizeof(Position)));
    worker->position = position;
    worker->frame = worker->frames;
    worker->killers = worker->killerSlots;
    worker->abort = &searchControl.abortSearch;
    // Only a failure of the caches is reported to the caller; the arrays already allocated are
    // released first.
    if (!AllocateEvalCaches(worker->eval.caches, pawnBits, evalBits)) {
        FreeSearchWorker(worker);
        return nullptr;
    }
    // Emptied here as well as at every root: the pages are in place before the first search,
    // which would otherwise spend milliseconds of its clock on them.
    ClearEvalTables(worker->eval.caches);
    return worker;
}

SearchWorker* AllocSearchWorker(Position* position) {
    SearchWorker* worker = AllocSearchWorker(position, hashTables.pawnBits, hashTables.evalBits);
    if (worker == nullptr) ExitOutOfMemory();
    return worker;
}

void ResetSearchWorker(SearchWorker& worker) {
    // This also empties the move stack: PushPly starts a ply's moves at its parent's end, so with
    // the root's end back at 0 the stack fills from the bottom again.
    std::memset(worker.frames, 0, PLY_FRAMES * sizeof(PlyFrame));
    std::memset(worker.killerSlots, 0, PLY_FRAMES * sizeof(KillerSlot));
    std::memset(worker.counterMove, 0, sizeof worker.counterMove);
    std::memset(worker.historyScore, 0, sizeof worker.historyScore);
    std::memset(worker.plyBestMove, 0, sizeof worker.plyBestMove);
    // frame, killers and searchPly move together in PushPly and PopPly, so they must be rewound
    // together.
    worker.frame = worker.frames;
    worker.killers = worker.killerSlots;
    worker.searchPly = 0;
    // Think returns bestMove, where 0 means no move; a leftover would pass for this search's
    // answer.
    worker.bestMove = 0;
    worker.iteration = 0;
    worker.rootMoveCount = 0;
    worker.rootMoveIndex = 0;
    worker.selDepth = 0;
    worker.quiescencePromotions = 0;
    worker.stats = {};
    worker.eval.stats = {};
    worker.tbStats = {};
}

void FreeSearchWorker(SearchWorker* worker) {
    if (worker == nullptr) return;
    std::free(worker->frames);
    std::free(worker->killerSlots);
    std::free(worker->moves);
    std::free(worker->moveScores);
    std::free(worker->copies);
    FreeEvalCaches(worker->eval.caches);
    delete worker;
}
