#include "base/memory.h"

#include <cstdint>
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

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

std::size_t RoundToHugePages(std::size_t bytes) {
    return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
}

}  // namespace

void* AllocateTable(std::size_t bytes, bool hugePages) {
    if (bytes < HUGE_PAGE) return std::calloc(1, bytes);
#if defined(__linux__)
    // Fresh pages from the system are zero already and cost nothing until touched: a table of
    // gigabytes is there at once, not after seconds of zero-filling. The mapping is placed on a
    // huge-page boundary (what lies before and after it is handed back), so that the system can
    // back it with huge pages.
    const std::size_t rounded = RoundToHugePages(bytes);
    void* mapped = mmap(nullptr, rounded + HUGE_PAGE, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::size_t tail = start + rounded + HUGE_PAGE - (aligned + rounded);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + rounded), tail);
    void* memory = reinterpret_cast<void*>(aligned);
    if (hugePages) AdviseHugePages(memory, rounded);
    return memory;
#else
    return std::calloc(1, bytes);
#endif
}

void AdviseHugePages(void* table, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (table != nullptr && bytes >= HUGE_PAGE)
        madvise(table, RoundToHugePages(bytes), MADV_HUGEPAGE);
#else
    (void)table;
    (void)bytes;
#endif
}

void ReleaseTable(void* table, std::size_t bytes) {
    if (table == nullptr) return;
#if defined(__linux__)
    if (bytes >= HUGE_PAGE) {
        munmap(table, RoundToHugePages(bytes));
        return;
    }
#endif
    std::free(table);
}
