#include "egtb/component.h"

#include <cstdlib>

#include "egtb/tablebase.h"

// The probing component of this build reads no table files: it registers no tables along any
// path, so the engine's probes stop at the piece-count test, as they do when no tables are
// installed. It still owns the cache buffer it is handed, as any component would.

namespace {

// State: the decompression cache installed by the last TbSetCacheBuffer.
void* cacheBuffer = nullptr;

}  // namespace

int TbInitialisePaths(const char*) {
    return 0;
}

bool TbPathHoldsTables(const char*) {
    return false;
}

void TbSetCacheBuffer(void* buffer, std::size_t) {
    std::free(cacheBuffer);
    cacheBuffer = buffer;
}

int TbFindTable(const int*) {
    return 0;
}

int TbTableAvailable(int, int) {
    return 0;
}

std::int64_t TbComputeIndex(int, int, const int*, const int*, int, int) {
    return 0;
}

int TbReadValue(int, int, std::int64_t) {
    return TB_UNKNOWN;
}
