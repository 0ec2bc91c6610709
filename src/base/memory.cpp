#include "base/memory.h"

#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "base/console.h"

void ExitOutOfMemory() {
    Print(0, "Error not enougth memory\n");
    std::exit(1);
}

void* AllocateOrExit(std::size_t count, std::size_t size) {
    void* memory = std::calloc(count, size);
    if (memory == nullptr) ExitOutOfMemory();
    return memory;
}

void* AllocateTable(std::size_t bytes) {
    constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    if (bytes < HUGE_PAGE) return std::calloc(1, bytes);
    const std::size_t rounded = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    void* memory = std::aligned_alloc(HUGE_PAGE, rounded);
    if (memory == nullptr) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    std::memset(memory, 0, bytes);
    return memory;
}
