#include "base/memory.h"

#include <cstdlib>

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
