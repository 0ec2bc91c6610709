#include "book/polyglot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/text.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "book/polyglotkey.h"

namespace {

// State: written by LoadPolyglotBook and the random draws only.
PolyglotBook book;

}  // namespace

const PolyglotBook& polyglotBook = book;

namespace {

constexpr int READ_CHUNK_ENTRIES = 4096;
constexpr char promotionLetters[] = " nbrq???";

// The format's promotion codes, 1 knight to 4 queen, as the engine's flags.
constexpr Move promotionFlags[5] = {0, MOVE_PROMO_KNIGHT, MOVE_PROMO_BISHOP, MOVE_PROMO_ROOK,
                                    MOVE_PROMO_QUEEN};

// One line to the user in the form of the protocol in use: an interface shows it as it shows
// the engine's other complaints, and a person at the console reads it as it is.
[[gnu::format(printf, 1, 2)]] void ReportBookTrouble(const char* format, ...) {
    char text[sizeof Settings::bookFile + 256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (protocol.uciMode) {
        Print(0, "info string %s\n", text);
    } else if (protocol.xboardMode) {
        Print(0, "tellusererror %s\n", text);
    } else {
        Print(0, "%s\n", text);
    }
}

int MoveOrigin(std::uint16_t move) {
    return (move >> 6) & 63;
}
int MoveDestination(std::uint16_t move) {
    return move & 63;
}
int MovePromotion(std::uint16_t move) {
    return (move >> 12) & 7;
}

// The entry's move word as coordinates, whatever it holds: the report of a move that is not
// legal cannot go through the engine's move text.
const char* RawMoveText(std::uint16_t move) {
    static char text[6];
    const int from = MoveOrigin(move);
    const int to = MoveDestination(move);
    text[0] = static_cast<char>('a' + FileOf(from));
    text[1] = static_cast<char>('1' + RankOf(from));
    text[2] = static_cast<char>('a' + FileOf(to));
    text[3] = static_cast<char>('1' + RankOf(to));
    text[4] = MovePromotion(move) != 0 ? promotionLetters[MovePromotion(move)] : '\0';
    text[5] = '\0';
    return text;
}

// The one of the legal moves that the move word names, or 0.
Move MatchLegalMove(const Position& pos, const Move* legal, int count, std::uint16_t polyglotMove) {
    const int from = MoveOrigin(polyglotMove);
    const int to = MoveDestination(polyglotMove);
    const int promotion = MovePromotion(polyglotMove);
    if (promotion >= 5) return 0;
    const Move castling = PolyglotCastlingMove(pos, from, to);
    for (int i = 0; i < count; ++i) {
        const Move move = legal[i];
        if (castling != 0 ? move == castling
                          : MoveFrom(move) == from && MoveTo(move) == to &&
                                (move & MOVE_PROMO_ANY) == promotionFlags[promotion])
            return move;
    }
    return 0;
}

// Step 1 of the load. The file, opened without waiting (a pipe or a device named by mistake
// would otherwise block the engine) and checked to be a regular file; -1 after the report.
int OpenBookFile(const char* path, long& size) {
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        ReportBookTrouble("Polyglot book %s cannot be opened (%s): no book moves", path,
                          std::strerror(errno));
        return -1;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ReportBookTrouble("Polyglot book %s is not a file: no book moves", path);
        close(descriptor);
        return -1;
    }
    size = static_cast<long>(status.st_size);
    return descriptor;
}

// Step 2 of the load. count whole entries into entries, decoded; false after the report when
// the file ends early or a read fails.
bool ReadEntries(int descriptor, const char* path, long count, PolyglotEntry* entries) {
    unsigned char buffer[READ_CHUNK_ENTRIES * POLYGLOT_ENTRY_SIZE];
    long done = 0;
    while (done < count) {
        const long wanted = std::min<long>(count - done, READ_CHUNK_ENTRIES) * POLYGLOT_ENTRY_SIZE;
        long got = 0;
        while (got < wanted) {
            const ssize_t n =
                read(descriptor, buffer + got, static_cast<std::size_t>(wanted - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ReportBookTrouble("Polyglot book %s could not be read: no book moves", path);
                return false;
            }
            got += n;
        }
        for (long i = 0; i < got / POLYGLOT_ENTRY_SIZE; ++i)
            entries[done + i] = DecodePolyglotEntry(buffer + i * POLYGLOT_ENTRY_SIZE);
        done += got / POLYGLOT_ENTRY_SIZE;
    }
    return true;
}

// Step 3 of the load. The binary search needs the keys in order, and a book of weights 0 has no
// move to give; false after the report.
bool EntriesArePlayable(const char* path, long count, const PolyglotEntry* entries) {
    bool anyWeight = false;
    for (long i = 0; i < count; ++i) {
        if (i > 0 && entries[i].key < entries[i - 1].key) {
            ReportBookTrouble("Polyglot book %s is not sorted by key (entry %ld): no book moves",
                              path, i + 1);
            return false;
        }
        anyWeight = anyWeight || entries[i].weight != 0;
    }
    if (!anyWeight) {
        ReportBookTrouble("Polyglot book %s gives every move weight 0: no book moves", path);
        return false;
    }
    return true;
}

// xorshift64*: the draws of one run differ from those of the next, and successive probes are
// independent, unlike a generator seeded afresh from the clock for each probe.
std::uint64_t NextRandom() {
    std::uint64_t& x = book.randomState;
    if (x == 0) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        SeedPolyglotRandom(static_cast<std::uint64_t>(now) ^
                           (static_cast<std::uint64_t>(getpid()) << 40));
    }
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x * 0x2545f4914f6cdd1dULL;
}

}  // namespace

PolyglotEntry DecodePolyglotEntry(const unsigned char* bytes) {
    PolyglotEntry entry{};
    for (int i = 0; i < 8; ++i) entry.key = entry.key << 8 | bytes[i];
    entry.move = static_cast<std::uint16_t>(bytes[8] << 8 | bytes[9]);
    entry.weight = static_cast<std::uint16_t>(bytes[10] << 8 | bytes[11]);
    for (int i = 12; i < 16; ++i) entry.learn = entry.learn << 8 | bytes[i];
    return entry;
}

void FreePolyglotBook() {
    std::free(book.entries);
    book.entries = nullptr;
    book.count = 0;
    book.path[0] = '\0';
    book.loaded = false;
    book.unplayableShown = false;
}

bool LoadPolyglotBook(const char* path) {
    FreePolyglotBook();
    CopyCut(book.path, sizeof book.path, path);
    book.loaded = true;
    if (path[0] == '\0') return false;
    long size = 0;
    const int descriptor = OpenBookFile(path, size);
    if (descriptor < 0) return false;
    const long count = size / POLYGLOT_ENTRY_SIZE;
    if (count == 0) {
        ReportBookTrouble("Polyglot book %s holds no entries: no book moves", path);
        close(descriptor);
        return false;
    }
    // A cut file still holds its whole entries in order; the user hears of the cut.
    if (size % POLYGLOT_ENTRY_SIZE != 0)
        ReportBookTrouble("Polyglot book %s ends in %ld bytes that make no whole entry: ignored",
                          path, size % POLYGLOT_ENTRY_SIZE);
    auto* entries = static_cast<PolyglotEntry*>(
        std::malloc(static_cast<std::size_t>(count) * sizeof(PolyglotEntry)));
    if (entries == nullptr) {
        ReportBookTrouble("Polyglot book %s does not fit in memory: no book moves", path);
        close(descriptor);
        return false;
    }
    const bool read = ReadEntries(descriptor, path, count, entries);
    close(descriptor);
    if (!read || !EntriesArePlayable(path, count, entries)) {
        std::free(entries);
        return false;
    }
    book.entries = entries;
    book.count = count;
    return true;
}

bool PolyglotBookSet() {
    return settings.bookFile[0] != '\0';
}

bool PolyglotBookReady() {
    if (!book.loaded || std::strcmp(book.path, settings.bookFile) != 0)
        LoadPolyglotBook(settings.bookFile);
    return book.entries != nullptr;
}

Move PolyglotCastlingMove(const Position& pos, int from, int to) {
    const int side = static_cast<int>(pos.side);
    const int king = side == WHITE ? KING : -KING;
    const int rook = side == WHITE ? ROOK : -ROOK;
    if (pos.board[from] != king || pos.board[to] != rook || RankOf(from) != RankOf(to)) return 0;
    return to > from ? castleShortMove[side] : castleLongMove[side];
}

Move PolyglotMoveToMove(Position& pos, std::uint16_t polyglotMove) {
    if (!HistoryHasRoom(pos)) return 0;
    Move legal[MAX_MOVES];
    const int count = GenerateLegalMoves(pos, legal);
    return MatchLegalMove(pos, legal, count, polyglotMove);
}

int CollectPolyglotMoves(Position& pos, PolyglotChoice* choices) {
    // Finding the legal moves plays each of them, which needs a free history entry.
    if (!PolyglotBookReady() || !HistoryHasRoom(pos)) return 0;
    const std::uint64_t key = PolyglotKey(pos);
    const PolyglotEntry* begin = book.entries;
    const PolyglotEntry* end = begin + book.count;
    const PolyglotEntry* entry = std::lower_bound(
        begin, end, key, [](const PolyglotEntry& e, std::uint64_t k) { return e.key < k; });
    if (entry == end || entry->key != key) return 0;
    Move legal[MAX_MOVES];
    const int legalCount = GenerateLegalMoves(pos, legal);
    int count = 0;
    for (; entry != end && entry->key == key; ++entry) {
        const Move move = MatchLegalMove(pos, legal, legalCount, entry->move);
        if (move == 0) {
            if (!book.unplayableShown)
                ReportBookTrouble(
                    "Polyglot book %s names %s, no legal move in its position: skipped", book.path,
                    RawMoveText(entry->move));
            book.unplayableShown = true;
            continue;
        }
        // Each legal move once: a file naming a move twice adds its weights.
        int i = 0;
        while (i < count && choices[i].move != move) ++i;
        if (i == count) choices[count++] = PolyglotChoice{move, 0};
        choices[i].weight += entry->weight;
    }
    return count;
}

Move ChoosePolyglotMove(int count, const PolyglotChoice* choices, bool best, std::uint64_t draw) {
    Move chosen = 0;
    std::uint64_t highest = 0;
    for (int i = 0; i < count; ++i) {
        if (best) {
            if (choices[i].weight > highest) {
                highest = choices[i].weight;
                chosen = choices[i].move;
            }
            continue;
        }
        if (draw < choices[i].weight) return choices[i].move;
        draw -= choices[i].weight;
    }
    return chosen;
}

void SeedPolyglotRandom(std::uint64_t seed) {
    // splitmix64 spreads a small seed over the whole state, which must not be 0.
    seed += 0x9e3779b97f4a7c15ULL;
    seed = (seed ^ (seed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    seed = (seed ^ (seed >> 27)) * 0x94d049bb133111ebULL;
    seed ^= seed >> 31;
    book.randomState = seed != 0 ? seed : 1;
}

Move ProbePolyglotBook(Position& pos) {
    PolyglotChoice choices[MAX_MOVES];
    const int count = CollectPolyglotMoves(pos, choices);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += choices[i].weight;
    if (total == 0) return 0;
    return ChoosePolyglotMove(count, choices, settings.bookBestMove, NextRandom() % total);
}

void ShowPolyglotBook(Position& pos) {
    PolyglotChoice choices[MAX_MOVES];
    const int count = CollectPolyglotMoves(pos, choices);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += choices[i].weight;
    // The heaviest first; equal weights keep the file's order.
    std::stable_sort(
        choices, choices + count,
        [](const PolyglotChoice& a, const PolyglotChoice& b) { return a.weight > b.weight; });
    Print(0, "\n   Move  Weight   Share\n");
    Print(0, "------------------------\n");
    for (int i = 0; i < count; ++i) {
        const double share = total == 0 ? 0.0 : 100.0 * choices[i].weight / total;
        Print(0, "%7s  %6llu  %5.1f%%\n", MoveToText(pos, choices[i].move),
              static_cast<unsigned long long>(choices[i].weight), share);
    }
    Print(0, "------------------------\n");
    Print(0, "\n");
}
