// search/hash.h: the transposition table, and the sizing of all three hash tables (the pawn hash
// and the evaluation cache belong to the evaluation).
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/move.h"
#include "eval/cache.h"

// HashEntry::flags: the generation of the store in the low bits, then the threat and bound bits.
constexpr std::uint16_t HASH_GENERATION = 0x003F;
constexpr std::uint16_t HASH_THREAT = 0x1000;
constexpr std::uint16_t HASH_EXACT = 0x2000;
constexpr std::uint16_t HASH_LOWER = 0x4000;  // the score failed high
constexpr std::uint16_t HASH_UPPER = 0x8000;  // the score failed low

// Answers of the probes.
enum HashAnswer : int {
    HashExact = 0,
    HashLowerBound = 1,
    HashUpperBound = 2,
    HashTooShallow = 3,  // move and threat only
    HashNoEntry = 4,
};

// A slot of the transposition table, which every search thread reads and writes without a lock.
// Its contents are two words, each read and written whole (a relaxed atomic access, a plain move
// on x86): data packs score, flags and depth; check is the lock and the move packed, xor data.
// A slot that two threads wrote at once may hold one's data beside the other's check: its lock
// then comes out wrong, and the slot reads as another position's, which the lock test rejects
// like any other stranger. A torn entry is never taken as valid.
struct HashEntry {
    alignas(8) std::uint64_t check;
    std::uint64_t data;
};
static_assert(sizeof(HashEntry) == 16);

// A slot's contents unpacked.
struct HashSlot {
    std::uint32_t lock;  // lower half of the hashKey
    Move move;           // 0 for none
    std::int32_t score;  // a mate score counts its distance from this node, not from the root
    std::uint16_t flags;
    std::int16_t depth;  // 1/16 ply
};

// The sizes are set by SizeHashTables (and lowered by AllocateHashTables when memory is short);
// the table, count and mask by AllocateHashTables and FreeHashTables (nullptr and 0 while no
// table exists). The search advances tableGeneration with NewHashGeneration before its workers
// start. pawnBits and evalBits size the main worker's evaluation caches, which are part of the
// memory the Hash setting gives; every helper has smaller ones of its own.
struct HashTables {
    std::size_t ttCount = 1 << 17;  // transposition table entries, as sized
    int pawnBits = 15;
    int evalBits = 15;
    HashEntry* hashTable = nullptr;
    std::size_t hashCount = 0;
    // hashCount - 1 when hashCount is a power of two, and a slot is then the key's low index
    // bits; else 0, and a slot is the key's index scaled to the count.
    std::uint32_t hashMask = 0;
    int tableGeneration = 0;
};

// State: written by hash.cpp only, through the functions below.
extern const HashTables& hashTables;

// Sizes the tables from a whole number of megabytes (0 or less gives 64 KB in all): the pawn
// hash and the evaluation cache each take the largest power of two within a quarter of it (at
// most 4 MB each: every search empties them), the transposition table all the rest.
void SizeHashTables(int megabytes);
// How a table's memory is had. Committed: every page touched by a thread for each processor,
// between commands, so that no search pays for the first touch of its pages. Lazy: fresh pages
// from the system, which are zero and cost nothing until the search touches them; what a
// search's own clock waits for must be quick, however large the table.
enum class TablePages { Committed, Lazy };

// Replaces the transposition table by a zero-filled one of the sized count. When the machine
// cannot provide it, it says so and halves the sizes until it can.
void AllocateHashTables(TablePages pages = TablePages::Committed);
// Touches every page of a table that was had lazily, keeping what it holds; between commands
// only, when no search reads it.
void CommitHashTables();
void FreeHashTables();
// The sum of the three table sizes, each in whole kilobytes.
int HashTablesKB();
// The sizes in use, in whole kilobytes: the transposition table, the pawn hash, the evaluation
// cache.
void HashTableSizesKB(int& transposition, int& pawns, int& evaluations);
void NewHashGeneration();
// Starts the generation count afresh, as a new table does.
void ResetHashGeneration();
// Empties the transposition table: committed, zero-filled in place with a thread for each
// processor; lazily, by handing its pages back for fresh ones.
void ClearHashTables(TablePages pages = TablePages::Committed);
// The contents of a slot, read whole.
HashSlot ReadHashEntry(const HashEntry& entry);
// The per mille of the first thousand slots that the current search generation wrote: the
// table's fill as interfaces show it.
int HashFull();

// The probes and stores below need allocated tables.
// Start loading the slots a later probe of key reads, so that the probe finds them in the cache.
void PrefetchHashEntry(std::uint64_t key);

// HashExact, HashLowerBound or HashUpperBound with score; HashTooShallow when the entry is
// shallower than depth; HashNoEntry. move and threat (non-zero when set) are written on every
// answer but HashNoEntry.
int HashProbe(std::uint64_t key, int& score, int depth, Move& move, int& threat, int ply);
void HashStore(std::uint64_t key, int score, int alpha, int beta, Move move, int depth, int threat,
               int ply);
