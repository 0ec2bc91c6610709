// eval/cache.h: the evaluation's two caches, the pawn hash and the evaluation cache. Every search
// thread has its own pair; the search sizes the main thread's together with its transposition
// table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "eval/pawninfo.h"

// Marks an empty pawn-hash or evaluation-cache entry. Not a multiple of 16, so no quantised
// evaluation can take this value.
constexpr int HASH_EMPTY_SCORE = 65535;

// Every table of the engine takes its slot from the upper half of a key and its lock from the
// lower half.
inline std::uint32_t KeyIndex(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}
inline std::uint32_t KeyLock(std::uint64_t key) {
    return static_cast<std::uint32_t>(key);
}

struct PawnHashEntry {
    std::uint32_t lock;  // lower half of the pawnKey
    std::int32_t score;  // HASH_EMPTY_SCORE when empty
    PawnInfo info;
};
static_assert(sizeof(PawnHashEntry) == 32);

struct EvalCacheEntry {
    std::uint32_t lock;  // lower half of the hashKey
    std::int32_t score;  // HASH_EMPTY_SCORE when empty
};
static_assert(sizeof(EvalCacheEntry) == 8);

// One thread's pair of caches. Written by AllocateEvalCaches and FreeEvalCaches (nullptr and 0
// while no caches exist); the entries by the evaluation of the thread that owns them.
struct EvalCaches {
    PawnHashEntry* pawnHashTable = nullptr;
    std::size_t pawnHashCount = 0;
    std::uint32_t pawnHashMask = 0;
    EvalCacheEntry* evalCache = nullptr;
    std::size_t evalCacheCount = 0;
    std::uint32_t evalCacheMask = 0;
};

// Start loading the entry a later probe of key reads, so that the probe finds it in the cache.
inline void PrefetchEvalCache(const EvalCaches& caches, std::uint64_t key) {
    __builtin_prefetch(
        &caches.evalCache[static_cast<std::uint32_t>(key >> 32) & caches.evalCacheMask]);
}

// Replaces both caches by zero-filled ones of 2^pawnBits and 2^evalBits entries; false, with no
// caches, when the memory is not there.
bool AllocateEvalCaches(EvalCaches& caches, int pawnBits, int evalBits);
void FreeEvalCaches(EvalCaches& caches);
// Empties the pawn hash and the evaluation cache.
void ClearEvalTables(const EvalCaches& caches);

// The probes and stores below need allocated caches. A probe answers true with the entry's
// contents, or false when the key has no entry.
bool PawnHashProbe(const EvalCaches& caches, std::uint64_t pawnKey, int& score, PawnInfo& info);
void PawnHashStore(const EvalCaches& caches, std::uint64_t pawnKey, int score,
                   const PawnInfo& info);
bool EvalCacheProbe(const EvalCaches& caches, std::uint64_t hashKey, int& score);
void EvalCacheStore(const EvalCaches& caches, std::uint64_t hashKey, int score);
