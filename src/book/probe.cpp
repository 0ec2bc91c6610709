#include "book/probe.h"

#include <ctime>

#include "base/settings.h"
#include "board/movegen.h"
#include "book/polyglot.h"

namespace {

// State: this file's book handle, opened and closed within each of its operations.
BookFile bookHandle;

constexpr std::int64_t RANDOM_MULTIPLIER = 16807;
constexpr std::int64_t RANDOM_MODULUS = 2147483647;
constexpr std::int64_t RANDOM_QUOTIENT = 127773;  // modulus / multiplier
constexpr std::int64_t RANDOM_REMAINDER = 2836;   // modulus % multiplier
constexpr int SHUFFLE_SIZE = 32;
constexpr std::int64_t SHUFFLE_DIVISOR = 1 + (RANDOM_MODULUS - 1) / SHUFFLE_SIZE;
constexpr double RANDOM_SCALE = 4.656612875245797e-10;  // 1 / modulus
constexpr double RANDOM_CEILING = 0.99999988;

struct RandomState {
    std::int64_t shuffle[SHUFFLE_SIZE];
    std::int64_t last;  // 0 until the first restart
};
RandomState randomState;

// seed * 16807 mod (2^31 - 1) without overflow (Schrage's method).
std::int64_t RandomStep(std::int64_t seed) {
    const std::int64_t k = seed / RANDOM_QUOTIENT;
    std::int64_t next = RANDOM_MULTIPLIER * (seed - k * RANDOM_QUOTIENT) - RANDOM_REMAINDER * k;
    if (next < 0) next += RANDOM_MODULUS;
    return next;
}

std::uint64_t Games(const BookRecord& record) {
    return static_cast<std::uint64_t>(record.wins) + record.losses + record.draws;
}

}  // namespace

double BookRandom(std::int64_t* seed) {
    if (*seed <= 0 || randomState.last == 0) {
        *seed = *seed < 0 ? -*seed : *seed == 0 ? 1 : *seed;
        for (int j = SHUFFLE_SIZE + 7; j >= 0; --j) {
            *seed = RandomStep(*seed);
            if (j < SHUFFLE_SIZE) randomState.shuffle[j] = *seed;
        }
        randomState.last = randomState.shuffle[0];
    }
    *seed = RandomStep(*seed);
    const int j = static_cast<int>(randomState.last / SHUFFLE_DIVISOR);
    randomState.last = randomState.shuffle[j];
    randomState.shuffle[j] = *seed;
    const double value = static_cast<double>(randomState.last) * RANDOM_SCALE;
    return value > RANDOM_CEILING ? RANDOM_CEILING : value;
}

void CollectBookMoves(BookFile& book, Position& pos, int* count, Move* moves, BookRecord* records) {
    // Playing the moves needs one free history entry; a full game has no book moves anyway.
    if (!HistoryHasRoom(pos)) return;
    Move legal[MAX_MOVES];
    const int legalCount = GenerateLegalMoves(pos, legal);
    for (int i = 0; i < legalCount && *count < MAX_BOOK_MOVES; ++i) {
        MakeMove(pos, legal[i]);
        const std::uint64_t key = pos.hashKey;
        UnmakeMove(pos, legal[i]);
        if (FindBookRecord(book, static_cast<std::uint32_t>(key),
                           static_cast<std::uint32_t>(key >> 32)) == 0)
            continue;
        moves[*count] = legal[i];
        records[*count] = book.record;
        ++*count;
    }
}

void SortBookMoves(int count, Move* moves, BookRecord* records) {
    // Insertion sort: stable, and the lists are at most 32 long.
    for (int i = 1; i < count; ++i) {
        const Move move = moves[i];
        const BookRecord record = records[i];
        int j = i;
        for (; j > 0 && Games(records[j - 1]) < Games(record); --j) {
            moves[j] = moves[j - 1];
            records[j] = records[j - 1];
        }
        moves[j] = move;
        records[j] = record;
    }
}

void BookWeights(int count, const BookRecord* records, double* weights) {
    // 64-bit sums: 32 moves of up to 3 * (2^32 - 1) games each cannot overflow them.
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += Games(records[i]);
    const std::uint64_t threshold = total / 10;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const BookRecord& record = records[i];
        weights[i] = 0;
        // A move must carry more than a tenth of the games.
        if (Games(record) <= threshold) continue;
        weights[i] = 2000.0 * (2.0 * record.wins + record.draws);
        if (settings.useLearnBook) {
            if (record.learn > LEARN_NEUTRAL) weights[i] *= 2;
            if (record.learn < LEARN_DOUBTFUL) weights[i] = 0;
        }
        if (record.wins == 0) weights[i] = 0;
        sum += weights[i];
    }
    if (sum == 0) return;
    for (int i = 0; i < count; ++i) weights[i] /= sum;
}

Move ChooseBookMove(int count, const Move* moves, const double* weights, double r) {
    for (int i = 0; i < count; ++i) {
        if (!(weights[i] > 0)) continue;
        r -= weights[i];
        if (r <= 0) return moves[i];
    }
    return 0;
}

Move ProbeBook(Position& pos) {
    // Step 1. A generator freshly seeded from the clock, so that probes within one second agree
    std::int64_t seed = -static_cast<std::int64_t>(std::time(nullptr));
    const double r = BookRandom(&seed);
    // Step 2. The switch; the books hold standard chess only
    if (!settings.useBook || pos.chess960) return 0;
    // A Polyglot book, when one is set, takes the place of "opening.dat"
    if (PolyglotBookSet()) return ProbePolyglotBook(pos);
    // Step 3. The file
    if (OpenBook(bookHandle, BOOK_FILE_NAME, "rb") == 0) return 0;
    // Step 4. The moves found
    Move moves[MAX_BOOK_MOVES];
    BookRecord records[MAX_BOOK_MOVES];
    int count = 0;
    CollectBookMoves(bookHandle, pos, &count, moves, records);
    CloseBook(bookHandle);
    if (count == 0) return 0;
    // Step 5. Order and weights
    SortBookMoves(count, moves, records);
    double weights[MAX_BOOK_MOVES];
    BookWeights(count, records, weights);
    // Step 6. The draw
    return ChooseBookMove(count, moves, weights, r);
}
