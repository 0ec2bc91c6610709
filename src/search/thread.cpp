#include "search/thread.h"

#include <cstdlib>

#include "base/memory.h"

SearchThread* AllocSearchThread(Position* position) {
    auto* thread = static_cast<SearchThread*>(AllocateOrExit(1, sizeof(SearchThread)));
    thread->frames = static_cast<PlyFrame*>(AllocateOrExit(PLY_FRAMES, sizeof(PlyFrame)));
    thread->killerSlots = static_cast<KillerSlot*>(AllocateOrExit(PLY_FRAMES, sizeof(KillerSlot)));
    thread->moves = static_cast<Move*>(AllocateOrExit(MOVE_STACK_SIZE, sizeof(Move)));
    thread->moveScores =
        static_cast<std::int32_t*>(AllocateOrExit(MOVE_STACK_SIZE, sizeof(std::int32_t)));
    thread->copies = static_cast<Position*>(AllocateOrExit(PLY_FRAMES, sizeof(Position)));
    thread->position = position;
    thread->frame = thread->frames;
    thread->killers = thread->killerSlots;
    return thread;
}

void FreeSearchThread(SearchThread* thread) {
    if (thread == nullptr) return;
    std::free(thread->frames);
    std::free(thread->killerSlots);
    std::free(thread->moves);
    std::free(thread->moveScores);
    std::free(thread->copies);
    std::free(thread);
}
