/*
 * Builds, clears and frees a search thread's record together with the five arrays it points to.
 * The record owns those arrays; the position, the evaluation caches and the stop flag come from
 * elsewhere and are not released here. The reset rewinds the record's cursors, so it belongs
 * between searches.
 */
#include "search/thread.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/memory.h"
#include "search/hash.h"

SearchThread* AllocSearchThread(Position* position) {
    auto* thread = new (std::nothrow) SearchThread();
    if (thread == nullptr) ExitOutOfMemory();
    thread->frames = static_cast<PlyFrame*>(AllocateOrExit(PLY_FRAMES, sizeof(PlyFrame)));
    thread->killerSlots = static_cast<KillerSlot*>(AllocateOrExit(PLY_FRAMES, sizeof(KillerSlot)));
    thread->moves = static_cast<Move*>(AllocateOrExit(MOVE_STACK_SIZE, sizeof(Move)));
    thread->moveScores =
        static_cast<std::int32_t*>(AllocateOrExit(MOVE_STACK_SIZE, sizeof(std::int32_t)));
    thread->copies = static_cast<Position*>(AllocateOrExit(PLY_FRAMES, sizeof(Position)));
    thread->position = position;
    // frame and killers begin at the first slot; frames and killerSlots keep the start of each
    // block, which the reset and free need.
    thread->frame = thread->frames;
    thread->killers = thread->killerSlots;
    thread->eval.caches = hashTables.evalCaches;
    thread->abort = &searchControl.abortSearch;
    return thread;
}

void ResetSearchThread(SearchThread& thread) {
    // frames and killerSlots are pointers, so sizeof on them would give a pointer's size; the
    // length repeats the allocation's.
    std::memset(thread.frames, 0, PLY_FRAMES * sizeof(PlyFrame));
    std::memset(thread.killerSlots, 0, PLY_FRAMES * sizeof(KillerSlot));
    std::memset(thread.counterMove, 0, sizeof thread.counterMove);
    std::memset(thread.historyScore, 0, sizeof thread.historyScore);
    std::memset(thread.plyBestMove, 0, sizeof thread.plyBestMove);
    thread.frame = thread.frames;
    thread.killers = thread.killerSlots;
    thread.searchPly = 0;
    thread.bestMove = 0;
    thread.iteration = 0;
    thread.rootMoveCount = 0;
    thread.rootMoveIndex = 0;
    thread.selDepth = 0;
    thread.quiescencePromotions = 0;
    thread.stats = {};
    thread.eval.stats = {};
    thread.tbStats = {};
}

void FreeSearchThread(SearchThread* thread) {
    if (thread == nullptr) return;
    std::free(thread->frames);
    std::free(thread->killerSlots);
    std::free(thread->moves);
    std::free(thread->moveScores);
    std::free(thread->copies);
    delete thread;
}
