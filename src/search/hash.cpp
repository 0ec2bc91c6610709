#include "search/hash.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/memory.h"
#include "base/settings.h"
#include "search/pool.h"
#include "search/searchstate.h"

namespace {

// State: the tables, written by the functions of this file only.
HashTables tables;

// A table of 2^32 entries is as large as a slot's 32-bit index reaches.
constexpr std::uint64_t MAX_TT_ENTRIES = std::uint64_t{1} << 32;
// Every search empties the pawn hash and the evaluation cache first: past 4 MB each, a larger
// table costs more in that emptying than it saves.
constexpr int MAX_PAWN_BITS = 17;
constexpr int MAX_EVAL_BITS = 19;
constexpr std::int64_t MIN_TABLES_BYTES = 65536;
constexpr std::int64_t BYTES_PER_MB = 1048576;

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

std::uint64_t CachesBytes() {
    return (std::uint64_t{sizeof(PawnHashEntry)} << tables.pawnBits) +
           (std::uint64_t{sizeof(EvalCacheEntry)} << tables.evalBits);
}

std::uint64_t TablesBytes() {
    return tables.ttCount * sizeof(HashEntry) + CachesBytes();
}

// Tables larger than half the physical memory could be reserved, but filling them would leave
// the machine (and the interface, and the opponent) too little: such sizes count as impossible.
std::uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// The slot of a key's index: its low bits in a table whose count is a power of two, else the
// index scaled to the count. Both spread the keys evenly; the first keeps the slots of the
// tables the engine has always had.
std::size_t SlotOf(std::uint32_t index) {
    if (tables.hashMask != 0) return index & tables.hashMask;
    return static_cast<std::size_t>((std::uint64_t{index} * tables.hashCount) >> 32);
}

std::size_t NextSlot(std::size_t slot) {
    return slot + 1 < tables.hashCount ? slot + 1 : 0;
}

// Runs work(start, length) over the table's bytes, a share for each processor: a table of
// gigabytes has its pages committed in a fraction of the time one thread takes. It runs between
// commands, when the search threads are idle.
template <typename Work>
void InShares(Work work) {
    const std::size_t bytes = tables.hashCount * sizeof(HashEntry);
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr std::size_t SMALL_TABLE = std::size_t{16} << 20;
    if (threads == 1 || bytes <= SMALL_TABLE) {
        work(std::size_t{0}, bytes);
        return;
    }
    const std::size_t share = (bytes / threads + 4095) & ~std::size_t{4095};
    std::vector<std::thread> workers;
    for (std::size_t start = share; start < bytes; start += share)
        workers.emplace_back([=] { work(start, std::min(share, bytes - start)); });
    work(std::size_t{0}, std::min(share, bytes));
    for (std::thread& worker : workers) worker.join();
}

void FillTableWithZeros() {
    auto* base = reinterpret_cast<unsigned char*>(tables.hashTable);
    InShares(
        [base](std::size_t start, std::size_t length) { std::memset(base + start, 0, length); });
}

// The transposition table at the sized count, or none.
bool TryAllocateTable(TablePages pages) {
    if (TablesBytes() > PhysicalMemory() / 2) return false;
    tables.hashTable = static_cast<HashEntry*>(
        AllocateTable(tables.ttCount * sizeof(HashEntry), pages == TablePages::Committed));
    if (tables.hashTable == nullptr) return false;
    tables.hashCount = tables.ttCount;
    const bool powerOfTwo = (tables.hashCount & (tables.hashCount - 1)) == 0;
    tables.hashMask = powerOfTwo ? static_cast<std::uint32_t>(tables.hashCount - 1) : 0;
    return true;
}

// The replacement rule: the same position always; else the shallower slot when the new entry
// is at least as deep; else a slot left by an earlier search; else none. Another thread may
// write the slots meanwhile: the rule then picks from what it read, which is only a choice.
HashEntry* HashSlotForStore(std::uint64_t key, int depth) {
    const std::uint32_t lock = KeyLock(key);
    const std::size_t a = SlotOf(KeyIndex(key));
    HashEntry* slotA = &tables.hashTable[a];
    HashEntry* slotB = &tables.hashTable[NextSlot(a)];
    const HashSlot contentA = ReadHashEntry(*slotA);
    const HashSlot contentB = ReadHashEntry(*slotB);
    if (contentA.lock == lock) return slotA;
    if (contentB.lock == lock) return slotB;
    const bool bShallower = contentB.depth < contentA.depth;
    if ((bShallower ? contentB.depth : contentA.depth) <= depth) return bShallower ? slotB : slotA;
    if ((contentA.flags & HASH_GENERATION) != tables.tableGeneration) return slotA;
    if ((contentB.flags & HASH_GENERATION) != tables.tableGeneration) return slotB;
    return nullptr;
}

// The largest power-of-two exponent, up to cap, whose table of entrySize-byte entries fits
// into bytes; at least 1.
int BitsWithin(std::int64_t bytes, std::int64_t entrySize, int cap) {
    int bits = 1;
    while (bits < cap && (entrySize << (bits + 1)) <= bytes) ++bits;
    return bits;
}

// The sizes of a budget of total bytes.
void SizeWithin(std::int64_t total) {
    tables.pawnBits = BitsWithin(total / 4, sizeof(PawnHashEntry), MAX_PAWN_BITS);
    tables.evalBits = BitsWithin(total / 4, sizeof(EvalCacheEntry), MAX_EVAL_BITS);
    const auto rest = static_cast<std::uint64_t>(total) - CachesBytes();
    tables.ttCount = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(rest / sizeof(HashEntry), 2, MAX_TT_ENTRIES));
}

}  // namespace

const HashTables& hashTables = tables;

// Every change to the tables below first waits for the helpers of the last search, which may
// still be on their way out of it and read the tables until then (see AwaitHelpers).

void SizeHashTables(int megabytes) {
    AwaitHelpers();
    SizeWithin(std::max(std::int64_t{megabytes} * BYTES_PER_MB, MIN_TABLES_BYTES));
}

void AllocateHashTables(TablePages pages) {
    AwaitHelpers();
    FreeHashTables();
    const int requestedKB = HashTablesKB();
    bool reduced = false;
    while (!TryAllocateTable(pages)) {
        const auto total = static_cast<std::int64_t>(TablesBytes());
        if (total <= MIN_TABLES_BYTES) ExitOutOfMemory();
        SizeWithin(std::max(total / 2, MIN_TABLES_BYTES));
        reduced = true;
    }
    // An interface shows what an engine says in an info string; any other line it may take for
    // a protocol error.
    if (reduced)
        Print(0, "%sNot enough memory for hash tables of %d KB, using %d KB\n",
              protocol.uciMode ? "info string " : "", requestedKB, HashTablesKB());
    if (pages == TablePages::Committed) FillTableWithZeros();
}

void FreeHashTables() {
    AwaitHelpers();
    ReleaseTable(tables.hashTable, tables.hashCount * sizeof(HashEntry));
    tables.hashTable = nullptr;
    tables.hashCount = 0;
    tables.hashMask = 0;
}

void HashTableSizesKB(int& transposition, int& pawns, int& evaluations) {
    transposition = static_cast<int>(tables.ttCount * sizeof(HashEntry) / 1024);
    pawns = static_cast<int>((std::uint64_t{sizeof(PawnHashEntry)} << tables.pawnBits) / 1024);
    evaluations =
        static_cast<int>((std::uint64_t{sizeof(EvalCacheEntry)} << tables.evalBits) / 1024);
}

int HashTablesKB() {
    return static_cast<int>(TablesBytes() / 1024);
}

void NewHashGeneration() {
    AwaitHelpers();
    tables.tableGeneration = (tables.tableGeneration + 1) & HASH_GENERATION;
}

void ResetHashGeneration() {
    AwaitHelpers();
    tables.tableGeneration = 0;
}

void ClearHashTables(TablePages pages) {
    AwaitHelpers();
    if (tables.hashTable == nullptr) return;
    if (pages == TablePages::Committed) {
        FillTableWithZeros();
        return;
    }
    const std::size_t bytes = tables.hashCount * sizeof(HashEntry);
    ReleaseTable(tables.hashTable, bytes);
    tables.hashTable = static_cast<HashEntry*>(AllocateTable(bytes, false));
    // The memory was just handed back: should it be gone meanwhile, the sizes are found anew.
    if (tables.hashTable == nullptr) AllocateHashTables(pages);
}

void CommitHashTables() {
    AwaitHelpers();
    if (tables.hashTable == nullptr) return;
    // A lazily had table was left without huge pages; from now on its first touch is here.
    AdviseHugePages(tables.hashTable, tables.hashCount * sizeof(HashEntry));
    // A write commits the page; the byte written back is the one there.
    auto* base = reinterpret_cast<volatile unsigned char*>(tables.hashTable);
    InShares([base](std::size_t start, std::size_t length) {
        constexpr std::size_t PAGE = 4096;
        for (std::size_t at = start; at < start + length; at += PAGE) base[at] = base[at];
    });
}

void PrefetchHashEntry(std::uint64_t key) {
    __builtin_prefetch(&tables.hashTable[SlotOf(KeyIndex(key))]);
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
    if (tables.hashCount < SAMPLE) return 0;
    int used = 0;
    for (std::size_t i = 0; i < SAMPLE; ++i) {
        const HashSlot slot = ReadHashEntry(tables.hashTable[i]);
        if (slot.flags != 0 && (slot.flags & HASH_GENERATION) == tables.tableGeneration) ++used;
    }
    return used;
}

int HashProbe(std::uint64_t key, int& score, int depth, Move& move, int& threat, int ply) {
    // Slot A, else its neighbour B.
    const std::uint32_t lock = KeyLock(key);
    const std::size_t a = SlotOf(KeyIndex(key));
    HashSlot entry = ReadHashEntry(tables.hashTable[a]);
    if (entry.lock != lock) {
        entry = ReadHashEntry(tables.hashTable[NextSlot(a)]);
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
    int flags = tables.tableGeneration;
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
