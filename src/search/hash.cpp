#include "search/hash.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/memory.h"
#include "base/settings.h"
#include "base/text.h"
#include "search/helpers.h"
#include "search/searchstate.h"

HashTables hashTables;

namespace {

// The sizing rule names table exponents from 1 to 31 only.
constexpr int MAX_TABLE_BITS = 31;
// Every search empties the pawn hash and the evaluation cache first: past 4 MB each, a larger
// table costs more in that emptying (seconds at a hash size of gigabytes) than it saves.
constexpr int MAX_PAWN_BITS = 17;
constexpr int MAX_EVAL_BITS = 19;
constexpr std::int64_t MIN_TABLES_BYTES = 65536;

bool freeRegistered = false;

// The helpers search in the tables: they stop before the tables go.
void ReleaseSearchMemory() {
    ShutDownHelpers();
    FreeHashTables();
}

std::uint64_t LoadWord(const std::uint64_t& word) {
    return std::atomic_ref<const std::uint64_t>(word).load(std::memory_order_relaxed);
}

void StoreWord(std::uint64_t& word, std::uint64_t value) {
    std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
}

std::uint64_t PackData(std::int32_t score, std::uint16_t flags, std::int16_t depth) {
    return static_cast<std::uint32_t>(score) | std::uint64_t{flags} << 32 |
           std::uint64_t{static_cast<std::uint16_t>(depth)} << 48;
}

std::uint64_t PackCheck(std::uint32_t lock, Move move) {
    return lock | std::uint64_t{move} << 32;
}

std::uint64_t TablesBytes() {
    return (std::uint64_t{sizeof(HashEntry)} << hashTables.ttBits) +
           (std::uint64_t{sizeof(PawnHashEntry)} << hashTables.pawnBits) +
           (std::uint64_t{sizeof(EvalCacheEntry)} << hashTables.evalBits);
}

// Tables larger than the physical memory could be reserved, but emptying them before every
// search would bring the machine down; such sizes count as impossible.
std::uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

template <typename Entry>
Entry* NewTable(int bits) {
    return static_cast<Entry*>(AllocateTable((std::size_t{1} << bits) * sizeof(Entry)));
}

// All three tables at the current exponents, or none of them.
bool TryAllocateTables() {
    if (TablesBytes() > PhysicalMemory()) return false;
    hashTables.hashTable = NewTable<HashEntry>(hashTables.ttBits);
    hashTables.hashCount =
        hashTables.hashTable != nullptr ? std::size_t{1} << hashTables.ttBits : 0;
    if (hashTables.hashTable == nullptr ||
        !AllocateEvalCaches(hashTables.evalCaches, hashTables.pawnBits, hashTables.evalBits)) {
        FreeHashTables();
        return false;
    }
    hashTables.hashMask = static_cast<std::uint32_t>(hashTables.hashCount - 1);
    return true;
}

// The replacement rule: the same position always; else the shallower slot when the new entry
// is at least as deep; else a slot left by an earlier search; else none. Another thread may
// write the slots meanwhile: the rule then picks from what it read, which is only a choice.
HashEntry* HashSlotForStore(std::uint64_t key, int depth) {
    const std::uint32_t lock = KeyLock(key);
    const std::uint32_t a = KeyIndex(key) & hashTables.hashMask;
    HashEntry* slotA = &hashTables.hashTable[a];
    HashEntry* slotB = &hashTables.hashTable[(a + 1) & hashTables.hashMask];
    const HashSlot contentA = ReadHashEntry(*slotA);
    const HashSlot contentB = ReadHashEntry(*slotB);
    if (contentA.lock == lock) return slotA;
    if (contentB.lock == lock) return slotB;
    const bool bShallower = contentB.depth < contentA.depth;
    if ((bShallower ? contentB.depth : contentA.depth) <= depth) return bShallower ? slotB : slotA;
    if ((contentA.flags & HASH_GENERATION) != hashTables.tableGeneration) return slotA;
    if ((contentB.flags & HASH_GENERATION) != hashTables.tableGeneration) return slotB;
    return nullptr;
}

}  // namespace

void SizeHashTables(int megabytes) {
    // The budget, and the transposition table's share of it.
    const std::int64_t total = std::max(std::int64_t{megabytes} * 1048576, MIN_TABLES_BYTES);
    const std::int64_t share = total * 4 / 5;
    // The largest transposition table that fits into the share.
    hashTables.ttBits = 1;
    while (hashTables.ttBits < MAX_TABLE_BITS &&
           (std::int64_t{16} << (hashTables.ttBits + 1)) <= share)
        ++hashTables.ttBits;
    // The largest pawn hash that fits into half the rest.
    const std::int64_t rest = total - (std::int64_t{16} << hashTables.ttBits);
    hashTables.pawnBits = 1;
    while (hashTables.pawnBits < MAX_PAWN_BITS &&
           (std::int64_t{32} << (hashTables.pawnBits + 1)) <= rest / 2)
        ++hashTables.pawnBits;
    // The largest evaluation cache that fits into what remains.
    const std::int64_t rest2 = rest - (std::int64_t{32} << hashTables.pawnBits);
    hashTables.evalBits = 1;
    while (hashTables.evalBits < MAX_EVAL_BITS &&
           (std::int64_t{8} << (hashTables.evalBits + 1)) <= rest2)
        ++hashTables.evalBits;
}

void AllocateHashTables() {
    if (!freeRegistered) {
        std::atexit(ReleaseSearchMemory);
        freeRegistered = true;
    }
    FreeHashTables();
    const int requestedKB = HashTablesKB();
    bool reduced = false;
    while (!TryAllocateTables()) {
        if (hashTables.ttBits == 1 && hashTables.pawnBits == 1 && hashTables.evalBits == 1)
            ExitOutOfMemory();
        hashTables.ttBits = std::max(hashTables.ttBits - 1, 1);
        hashTables.pawnBits = std::max(hashTables.pawnBits - 1, 1);
        hashTables.evalBits = std::max(hashTables.evalBits - 1, 1);
        reduced = true;
    }
    // An interface shows what an engine says in an info string; any other line it may take for
    // a protocol error.
    if (reduced)
        Print(0, "%sNot enough memory for hash tables of %d KB, using %d KB\n",
              protocol.uciMode ? "info string " : "", requestedKB, HashTablesKB());
    // Every search clears these two first; done here as well, their pages are in place before
    // the first search, which would otherwise spend tens of milliseconds of its clock on them.
    ClearEvalTables(hashTables.evalCaches);
}

void FreeHashTables() {
    ReleaseTable(hashTables.hashTable, hashTables.hashCount * sizeof(HashEntry));
    hashTables.hashTable = nullptr;
    hashTables.hashCount = 0;
    hashTables.hashMask = 0;
    FreeEvalCaches(hashTables.evalCaches);
}

int HashTablesKB() {
    return static_cast<int>((std::uint64_t{sizeof(HashEntry)} << hashTables.ttBits) / 1024 +
                            (std::uint64_t{sizeof(PawnHashEntry)} << hashTables.pawnBits) / 1024 +
                            (std::uint64_t{sizeof(EvalCacheEntry)} << hashTables.evalBits) / 1024);
}

void NewHashGeneration() {
    hashTables.tableGeneration = (hashTables.tableGeneration + 1) & HASH_GENERATION;
}

void ClearHashTables() {
    if (hashTables.hashTable != nullptr)
        std::memset(hashTables.hashTable, 0, hashTables.hashCount * sizeof(HashEntry));
    const EvalCaches& caches = hashTables.evalCaches;
    if (caches.pawnHashTable != nullptr)
        std::memset(caches.pawnHashTable, 0, caches.pawnHashCount * sizeof(PawnHashEntry));
    if (caches.evalCache != nullptr)
        std::memset(caches.evalCache, 0, caches.evalCacheCount * sizeof(EvalCacheEntry));
    ClearEvalTables(caches);
}

HashSlot ReadHashEntry(const HashEntry& entry) {
    const std::uint64_t data = LoadWord(entry.data);
    const std::uint64_t check = LoadWord(entry.check) ^ data;
    return {static_cast<std::uint32_t>(check), static_cast<Move>(check >> 32),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(data)),
            static_cast<std::uint16_t>(data >> 32), static_cast<std::int16_t>(data >> 48)};
}

int HashFull() {
    constexpr std::size_t SAMPLE = 1000;
    if (hashTables.hashCount < SAMPLE) return 0;
    int used = 0;
    for (std::size_t i = 0; i < SAMPLE; ++i) {
        const HashSlot slot = ReadHashEntry(hashTables.hashTable[i]);
        if (slot.flags != 0 && (slot.flags & HASH_GENERATION) == hashTables.tableGeneration) ++used;
    }
    return used;
}

int HashProbe(std::uint64_t key, int& score, int depth, Move& move, int& threat, int ply) {
    // Slot A, else its neighbour B.
    const std::uint32_t lock = KeyLock(key);
    const std::uint32_t a = KeyIndex(key) & hashTables.hashMask;
    HashSlot entry = ReadHashEntry(hashTables.hashTable[a]);
    if (entry.lock != lock) {
        entry = ReadHashEntry(hashTables.hashTable[(a + 1) & hashTables.hashMask]);
        if (entry.lock != lock) return HashNoEntry;
    }
    // Move and threat serve even an entry too shallow for its score.
    move = entry.move;
    threat = entry.flags & HASH_THREAT;
    // Too shallow for the score.
    if (entry.depth < depth) return HashTooShallow;
    // A mate distance counted from the stored node becomes one from this root again.
    score = entry.score;
    if (score > MATE_BOUND) score -= ply;
    if (score < -MATE_BOUND) score += ply;
    // Bound.
    if (entry.flags & HASH_EXACT) return HashExact;
    if (entry.flags & HASH_LOWER) return HashLowerBound;
    if (entry.flags & HASH_UPPER) return HashUpperBound;
    return HashNoEntry;
}

void HashStore(std::uint64_t key, int score, int alpha, int beta, Move move, int depth, int threat,
               int ply) {
    // Slot.
    HashEntry* slot = HashSlotForStore(key, depth);
    if (slot == nullptr) return;
    // Mate scores count from this node, so that they hold at any distance from the root.
    int stored = score;
    if (score > MATE_BOUND) stored = score + ply;
    if (score < -MATE_BOUND) stored = score - ply;
    // The bound follows the unadjusted score.
    int flags = hashTables.tableGeneration;
    if (score <= alpha)
        flags |= HASH_UPPER;
    else if (score < beta)
        flags |= HASH_EXACT;
    else
        flags |= HASH_LOWER;
    if (threat) flags |= HASH_THREAT;
    const std::uint64_t data =
        PackData(stored, static_cast<std::uint16_t>(flags), static_cast<std::int16_t>(depth));
    StoreWord(slot->data, data);
    StoreWord(slot->check, PackCheck(KeyLock(key), move) ^ data);
}
