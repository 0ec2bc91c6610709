/*
 * Allocates, clears, probes and fills one thread's pawn hash and evaluation cache, two
 * direct-mapped tables in which a key has a single possible slot. The upper half of the key, cut
 * by the table's mask, picks the slot, and the lower half is the lock a probe compares. Fresh
 * memory is zero-filled, and a zero score does not mark an entry empty, so ClearEvalTables has to
 * run between allocation and the first probe.
 */
#include "eval/cache.h"

#include <cstdlib>

#include "base/memory.h"

bool AllocateEvalCaches(EvalCaches& caches, int pawnBits, int evalBits) {
    FreeEvalCaches(caches);
    caches.pawnHashTable = static_cast<PawnHashEntry*>(
        AllocateTable((std::size_t{1} << pawnBits) * sizeof(PawnHashEntry)));
    caches.evalCache = static_cast<EvalCacheEntry*>(
        AllocateTable((std::size_t{1} << evalBits) * sizeof(EvalCacheEntry)));
    if (caches.pawnHashTable == nullptr || caches.evalCache == nullptr) {
        FreeEvalCaches(caches);
        return false;
    }
    // Counts are powers of two so that count - 1 works as an index mask: 10 bits give 1024 entries
    // and mask 1023.
    caches.pawnHashCount = std::size_t{1} << pawnBits;
    caches.pawnHashMask = static_cast<std::uint32_t>(caches.pawnHashCount - 1);
    caches.evalCacheCount = std::size_t{1} << evalBits;
    caches.evalCacheMask = static_cast<std::uint32_t>(caches.evalCacheCount - 1);
    return true;
}

void FreeEvalCaches(EvalCaches& caches) {
    std::free(caches.pawnHashTable);
    std::free(caches.evalCache);
    caches = EvalCaches{};
}

// Resetting the score is enough, as probes reject the marker whatever the lock. Without caches the
// counts are 0 and neither loop runs.
void ClearEvalTables(const EvalCaches& caches) {
    for (std::size_t i = 0; i < caches.pawnHashCount; ++i)
        caches.pawnHashTable[i].score = HASH_EMPTY_SCORE;
    for (std::size_t i = 0; i < caches.evalCacheCount; ++i)
        caches.evalCache[i].score = HASH_EMPTY_SCORE;
}

bool PawnHashProbe(const EvalCaches& caches, std::uint64_t pawnKey, int& score, PawnInfo& info) {
    const PawnHashEntry& entry = caches.pawnHashTable[KeyIndex(pawnKey) & caches.pawnHashMask];
    // On a miss score and info keep the caller's values.
    if (entry.lock != KeyLock(pawnKey) || entry.score == HASH_EMPTY_SCORE) return false;
    score = entry.score;
    info = entry.info;
    return true;
}

void PawnHashStore(const EvalCaches& caches, std::uint64_t pawnKey, int score,
                   const PawnInfo& info) {
    // The newest result replaces whatever held the slot.
    PawnHashEntry& entry = caches.pawnHashTable[KeyIndex(pawnKey) & caches.pawnHashMask];
    entry.lock = KeyLock(pawnKey);
    entry.score = score;
    entry.info = info;
}

bool EvalCacheProbe(const EvalCaches& caches, std::uint64_t hashKey, int& score) {
    const EvalCacheEntry& entry = caches.evalCache[KeyIndex(hashKey) & caches.evalCacheMask];
    if (entry.lock != KeyLock(hashKey) || entry.score == HASH_EMPTY_SCORE) return false;
    score = entry.score;
    return true;
}

void EvalCacheStore(const EvalCaches& caches, std::uint64_t hashKey, int score) {
    EvalCacheEntry& entry = caches.evalCache[KeyIndex(hashKey) & caches.evalCacheMask];
    entry.lock = KeyLock(hashKey);
    entry.score = score;
}
