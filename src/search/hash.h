// search/hash.h: the transposition table, the pawn hash and the evaluation cache.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/move.h"
#include "eval/pawninfo.h"

// HashEntry::flags: the generation of the store in the low bits, then the threat and bound bits.
constexpr std::uint16_t HASH_GENERATION = 0x003F;
constexpr std::uint16_t HASH_THREAT = 0x1000;
constexpr std::uint16_t HASH_EXACT = 0x2000;
constexpr std::uint16_t HASH_LOWER = 0x4000;  // the score failed high
constexpr std::uint16_t HASH_UPPER = 0x8000;  // the score failed low

// Marks an empty pawn-hash or evaluation-cache entry. Not a multiple of 16, so no quantised
// evaluation can take this value.
constexpr int HASH_EMPTY_SCORE = 65535;

// Answers of the probes.
enum HashAnswer : int {
    HashExact = 0,
    HashLowerBound = 1,
    HashUpperBound = 2,
    HashTooShallow = 3,  // move and threat only
    HashNoEntry = 4,
    HashHit = 3,  // pawn hash and evaluation cache; a miss is HashNoEntry
};

struct HashEntry {
    std::uint32_t lock;  // lower half of the hashKey
    Move move;           // 0 for none
    std::int32_t score;  // a mate score counts its distance from this node, not from the root
    std::uint16_t flags;
    std::int16_t depth;  // 1/16 ply
};
static_assert(sizeof(HashEntry) == 16);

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

// State: the exponents are set by SizeHashTables (and lowered by AllocateHashTables when memory
// is short); tables, counts and masks by AllocateHashTables and FreeHashTables (nullptr and 0
// while no tables exist). The search advances tableGeneration with NewHashGeneration.
extern int ttBits;
extern int pawnBits;
extern int evalBits;
extern HashEntry* hashTable;
extern std::size_t hashCount;
extern std::uint32_t hashMask;
extern PawnHashEntry* pawnHashTable;
extern std::size_t pawnHashCount;
extern std::uint32_t pawnHashMask;
extern EvalCacheEntry* evalCache;
extern std::size_t evalCacheCount;
extern std::uint32_t evalCacheMask;
extern int tableGeneration;

// Sets the three exponents from a whole number of megabytes given as text, read like the
// standard decimal conversion; anything that is no number, or below 64 KB, gives 64 KB in all.
void SizeHashTables(const char* text);
// Replaces the tables by zero-filled ones of the sized exponents. When the machine cannot
// provide them, it says so and halves all three until it can.
void AllocateHashTables();
void FreeHashTables();
// The sum of the three table sizes, each in whole kilobytes.
int HashTablesKB();
void NewHashGeneration();
// Empties the pawn hash and the evaluation cache.
void ClearEvalTables();
// Zero-fills the allocated tables in place: the state AllocateHashTables leaves, without
// handing the memory back to the system and faulting it in again.
void ClearHashTables();

// The probes and stores below need allocated tables.
// Start loading the slots a later probe of key reads, so that the probe finds them in the cache.
inline void PrefetchHashEntry(std::uint64_t key) {
    __builtin_prefetch(&hashTable[static_cast<std::uint32_t>(key >> 32) & hashMask]);
}
inline void PrefetchEvalCache(std::uint64_t key) {
    __builtin_prefetch(&evalCache[static_cast<std::uint32_t>(key >> 32) & evalCacheMask]);
}

// HashExact, HashLowerBound or HashUpperBound with score; HashTooShallow when the entry is
// shallower than depth; HashNoEntry. move and threat (non-zero when set) are written on every
// answer but HashNoEntry.
int HashProbe(std::uint64_t key, int& score, int depth, Move& move, int& threat, int ply);
void HashStore(std::uint64_t key, int score, int alpha, int beta, Move move, int depth, int threat,
               int ply);
// HashHit with score and info, or HashNoEntry.
int PawnHashProbe(std::uint64_t pawnKey, int& score, PawnInfo& info);
void PawnHashStore(std::uint64_t pawnKey, int score, const PawnInfo& info);
// HashHit with score, or HashNoEntry.
int EvalCacheProbe(std::uint64_t hashKey, int& score);
void EvalCacheStore(std::uint64_t hashKey, int score);
