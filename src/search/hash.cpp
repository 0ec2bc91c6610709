#include "search/hash.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "search/searchstate.h"

int ttBits = 17;
int pawnBits = 15;
int evalBits = 15;
HashEntry* hashTable = nullptr;
std::size_t hashCount = 0;
std::uint32_t hashMask = 0;
PawnHashEntry* pawnHashTable = nullptr;
std::size_t pawnHashCount = 0;
std::uint32_t pawnHashMask = 0;
EvalCacheEntry* evalCache = nullptr;
std::size_t evalCacheCount = 0;
std::uint32_t evalCacheMask = 0;
int tableGeneration = 0;

namespace {

// The sizing rule names table exponents from 1 to 31 only.
constexpr int MAX_TABLE_BITS = 31;
constexpr std::int64_t MIN_TABLES_BYTES = 65536;

bool freeRegistered = false;

inline std::uint32_t KeyIndex(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}
inline std::uint32_t KeyLock(std::uint64_t key) {
    return static_cast<std::uint32_t>(key);
}

// The leading whole number of text as the standard decimal conversion reads it (white space, a
// sign, digits; 0 when there is none), held within the int range so that every typed text can
// be scaled to bytes safely.
std::int64_t Megabytes(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<std::int64_t>(value * 10 + (*text - '0'), INT_MAX);
    return negative ? -value : value;
}

std::uint64_t TablesBytes() {
    return (std::uint64_t{sizeof(HashEntry)} << ttBits) +
           (std::uint64_t{sizeof(PawnHashEntry)} << pawnBits) +
           (std::uint64_t{sizeof(EvalCacheEntry)} << evalBits);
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
    return static_cast<Entry*>(std::calloc(std::size_t{1} << bits, sizeof(Entry)));
}

// All three tables at the current exponents, or none of them.
bool TryAllocateTables() {
    if (TablesBytes() > PhysicalMemory()) return false;
    hashTable = NewTable<HashEntry>(ttBits);
    pawnHashTable = NewTable<PawnHashEntry>(pawnBits);
    evalCache = NewTable<EvalCacheEntry>(evalBits);
    if (hashTable == nullptr || pawnHashTable == nullptr || evalCache == nullptr) {
        FreeHashTables();
        return false;
    }
    hashCount = std::size_t{1} << ttBits;
    hashMask = static_cast<std::uint32_t>(hashCount - 1);
    pawnHashCount = std::size_t{1} << pawnBits;
    pawnHashMask = static_cast<std::uint32_t>(pawnHashCount - 1);
    evalCacheCount = std::size_t{1} << evalBits;
    evalCacheMask = static_cast<std::uint32_t>(evalCacheCount - 1);
    return true;
}

// 4. The replacement rule: the same position always; else the shallower slot when the new entry
// is at least as deep; else a slot left by an earlier search; else none.
HashEntry* HashSlotForStore(std::uint64_t key, int depth) {
    const std::uint32_t lock = KeyLock(key);
    const std::uint32_t a = KeyIndex(key) & hashMask;
    HashEntry* slotA = &hashTable[a];
    HashEntry* slotB = &hashTable[(a + 1) & hashMask];
    if (slotA->lock == lock) return slotA;
    if (slotB->lock == lock) return slotB;
    HashEntry* shallower = slotB->depth < slotA->depth ? slotB : slotA;
    if (shallower->depth <= depth) return shallower;
    if ((slotA->flags & HASH_GENERATION) != tableGeneration) return slotA;
    if ((slotB->flags & HASH_GENERATION) != tableGeneration) return slotB;
    return nullptr;
}

}  // namespace

void SizeHashTables(const char* text) {
    // 1-2. The budget, and the transposition table's share of it.
    const std::int64_t total = std::max(Megabytes(text) * 1048576, MIN_TABLES_BYTES);
    const std::int64_t share = total * 4 / 5;
    // 3. The largest transposition table that fits into the share.
    ttBits = 1;
    while (ttBits < MAX_TABLE_BITS && (std::int64_t{16} << (ttBits + 1)) <= share) ++ttBits;
    // 4. The largest pawn hash that fits into half the rest.
    const std::int64_t rest = total - (std::int64_t{16} << ttBits);
    pawnBits = 1;
    while (pawnBits < MAX_TABLE_BITS && (std::int64_t{32} << (pawnBits + 1)) <= rest / 2)
        ++pawnBits;
    // 5. The largest evaluation cache that fits into what remains.
    const std::int64_t rest2 = rest - (std::int64_t{32} << pawnBits);
    evalBits = 1;
    while (evalBits < MAX_TABLE_BITS && (std::int64_t{8} << (evalBits + 1)) <= rest2) ++evalBits;
}

void AllocateHashTables() {
    if (!freeRegistered) {
        std::atexit(FreeHashTables);
        freeRegistered = true;
    }
    FreeHashTables();
    const int requestedKB = HashTablesKB();
    bool reduced = false;
    while (!TryAllocateTables()) {
        if (ttBits == 1 && pawnBits == 1 && evalBits == 1) {
            Print(0, "Error not enougth memory\n");
            std::exit(1);
        }
        ttBits = std::max(ttBits - 1, 1);
        pawnBits = std::max(pawnBits - 1, 1);
        evalBits = std::max(evalBits - 1, 1);
        reduced = true;
    }
    if (reduced)
        Print(0, "Not enough memory for hash tables of %d KB, using %d KB\n", requestedKB,
              HashTablesKB());
}

void FreeHashTables() {
    std::free(hashTable);
    std::free(pawnHashTable);
    std::free(evalCache);
    hashTable = nullptr;
    pawnHashTable = nullptr;
    evalCache = nullptr;
    hashCount = pawnHashCount = evalCacheCount = 0;
    hashMask = pawnHashMask = evalCacheMask = 0;
}

int HashTablesKB() {
    return static_cast<int>((std::uint64_t{sizeof(HashEntry)} << ttBits) / 1024 +
                            (std::uint64_t{sizeof(PawnHashEntry)} << pawnBits) / 1024 +
                            (std::uint64_t{sizeof(EvalCacheEntry)} << evalBits) / 1024);
}

void NewHashGeneration() {
    tableGeneration = (tableGeneration + 1) & HASH_GENERATION;
}

void ClearEvalTables() {
    for (std::size_t i = 0; i < pawnHashCount; ++i) pawnHashTable[i].score = HASH_EMPTY_SCORE;
    for (std::size_t i = 0; i < evalCacheCount; ++i) evalCache[i].score = HASH_EMPTY_SCORE;
}

void ClearHashTables() {
    if (hashTable) std::memset(hashTable, 0, hashCount * sizeof(HashEntry));
    if (pawnHashTable) std::memset(pawnHashTable, 0, pawnHashCount * sizeof(PawnHashEntry));
    if (evalCache) std::memset(evalCache, 0, evalCacheCount * sizeof(EvalCacheEntry));
}

int HashProbe(std::uint64_t key, int& score, int depth, Move& move, int& threat, int ply) {
    // 1. Slot A, else its neighbour B.
    const std::uint32_t lock = KeyLock(key);
    const std::uint32_t a = KeyIndex(key) & hashMask;
    const HashEntry* entry = &hashTable[a];
    if (entry->lock != lock) {
        entry = &hashTable[(a + 1) & hashMask];
        if (entry->lock != lock) return HashNoEntry;
    }
    // 2. Move and threat serve even an entry too shallow for its score.
    move = entry->move;
    threat = entry->flags & HASH_THREAT;
    // 3.
    if (entry->depth < depth) return HashTooShallow;
    // 4. A mate distance counted from the stored node becomes one from this root again.
    score = entry->score;
    if (score > MATE_BOUND) score -= ply;
    if (score < -MATE_BOUND) score += ply;
    // 5.
    if (entry->flags & HASH_EXACT) return HashExact;
    if (entry->flags & HASH_LOWER) return HashLowerBound;
    if (entry->flags & HASH_UPPER) return HashUpperBound;
    return HashNoEntry;
}

void HashStore(std::uint64_t key, int score, int alpha, int beta, Move move, int depth, int threat,
               int ply) {
    // 1.
    HashEntry* slot = HashSlotForStore(key, depth);
    if (slot == nullptr) return;
    // 2. Mate scores count from this node, so that they hold at any distance from the root.
    int stored = score;
    if (score > MATE_BOUND) stored = score + ply;
    if (score < -MATE_BOUND) stored = score - ply;
    // 3. The bound follows the unadjusted score.
    int flags = tableGeneration;
    if (score <= alpha)
        flags |= HASH_UPPER;
    else if (score < beta)
        flags |= HASH_EXACT;
    else
        flags |= HASH_LOWER;
    if (threat) flags |= HASH_THREAT;
    slot->lock = KeyLock(key);
    slot->move = move;
    slot->depth = static_cast<std::int16_t>(depth);
    slot->score = stored;
    slot->flags = static_cast<std::uint16_t>(flags);
}

int PawnHashProbe(std::uint64_t pawnKey, int& score, PawnInfo& info) {
    const PawnHashEntry& entry = pawnHashTable[KeyIndex(pawnKey) & pawnHashMask];
    if (entry.lock != KeyLock(pawnKey) || entry.score == HASH_EMPTY_SCORE) return HashNoEntry;
    score = entry.score;
    info = entry.info;
    return HashHit;
}

void PawnHashStore(std::uint64_t pawnKey, int score, const PawnInfo& info) {
    PawnHashEntry& entry = pawnHashTable[KeyIndex(pawnKey) & pawnHashMask];
    entry.lock = KeyLock(pawnKey);
    entry.score = score;
    entry.info = info;
}

int EvalCacheProbe(std::uint64_t hashKey, int& score) {
    const EvalCacheEntry& entry = evalCache[KeyIndex(hashKey) & evalCacheMask];
    if (entry.lock != KeyLock(hashKey) || entry.score == HASH_EMPTY_SCORE) return HashNoEntry;
    score = entry.score;
    return HashHit;
}

void EvalCacheStore(std::uint64_t hashKey, int score) {
    EvalCacheEntry& entry = evalCache[KeyIndex(hashKey) & evalCacheMask];
    entry.lock = KeyLock(hashKey);
    entry.score = score;
}
