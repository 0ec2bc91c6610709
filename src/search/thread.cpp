#include "search/thread.h"

#include <cstdlib>

#include "base/console.h"

namespace {

void* AllocateZeroedOrExit(std::size_t count, std::size_t size) {
    void* block = std::calloc(count, size);
    if (block == nullptr) {
        Print(0, "Error not enougth memory\n");
        std::exit(1);
    }
    return block;
}

}  // namespace

SearchThread* AllocSearchThread(Position* position) {
    auto* thread = static_cast<SearchThread*>(AllocateZeroedOrExit(1, sizeof(SearchThread)));
    thread->frames = static_cast<PlyFrame*>(AllocateZeroedOrExit(PLY_FRAMES, sizeof(PlyFrame)));
    thread->killerSlots =
        static_cast<KillerSlot*>(AllocateZeroedOrExit(PLY_FRAMES, sizeof(KillerSlot)));
    thread->moves = static_cast<Move*>(AllocateZeroedOrExit(MOVE_STACK_SIZE, sizeof(Move)));
    thread->moveScores =
        static_cast<std::int32_t*>(AllocateZeroedOrExit(MOVE_STACK_SIZE, sizeof(std::int32_t)));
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
    std::free(thread);
}
