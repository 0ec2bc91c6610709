#include "eval/cache.h"

#include <cstdlib>

#include "base/memory.h"

EvalCaches evalCaches;

bool AllocateEvalCaches(int pawnBits, int evalBits) {
    FreeEvalCaches();
    evalCaches.pawnHashTable = static_cast<PawnHashEntry*>(
        AllocateTable((std::size_t{1} << pawnBits) * sizeof(PawnHashEntry)));
    evalCaches.evalCache = static_cast<EvalCacheEntry*>(
        AllocateTable((std::size_t{1} << evalBits) * sizeof(EvalCacheEntry)));
    if (evalCaches.pawnHashTable == nullptr || evalCaches.evalCache == nullptr) {
        FreeEvalCaches();
        return false;
    }
    evalCaches.pawnHashCount = std::size_t{1} << pawnBits;
    evalCaches.pawnHashMask = static_cast<std::uint32_t>(evalCaches.pawnHashCount - 1);
    evalCaches.evalCacheCount = std::size_t{1} << evalBits;
    evalCaches.evalCacheMask = static_cast<std::uint32_t>(evalCaches.evalCacheCount - 1);
    return true;
}

void FreeEvalCaches() {
    std::free(evalCaches.pawnHashTable);
    std::free(evalCaches.evalCache);
    evalCaches = EvalCaches{};
}

void ClearEvalTables() {
    for (std::size_t i = 0; i < evalCaches.pawnHashCount; ++i)
        evalCaches.pawnHashTable[i].score = HASH_EMPTY_SCORE;
    for (std::size_t i = 0; i < evalCaches.evalCacheCount; ++i)
        evalCaches.evalCache[i].score = HASH_EMPTY_SCORE;
}

bool PawnHashProbe(std::uint64_t pawnKey, int& score, PawnInfo& info) {
    const PawnHashEntry& entry =
        evalCaches.pawnHashTable[KeyIndex(pawnKey) & evalCaches.pawnHashMask];
    if (entry.lock != KeyLock(pawnKey) || entry.score == HASH_EMPTY_SCORE) return false;
    score = entry.score;
    info = entry.info;
    return true;
}

void PawnHashStore(std::uint64_t pawnKey, int score, const PawnInfo& info) {
    PawnHashEntry& entry = evalCaches.pawnHashTable[KeyIndex(pawnKey) & evalCaches.pawnHashMask];
    entry.lock = KeyLock(pawnKey);
    entry.score = score;
    entry.info = info;
}

bool EvalCacheProbe(std::uint64_t hashKey, int& score) {
    const EvalCacheEntry& entry =
        evalCaches.evalCache[KeyIndex(hashKey) & evalCaches.evalCacheMask];
    if (entry.lock != KeyLock(hashKey) || entry.score == HASH_EMPTY_SCORE) return false;
    score = entry.score;
    return true;
}

void EvalCacheStore(std::uint64_t hashKey, int score) {
    EvalCacheEntry& entry = evalCaches.evalCache[KeyIndex(hashKey) & evalCaches.evalCacheMask];
    entry.lock = KeyLock(hashKey);
    entry.score = score;
}
