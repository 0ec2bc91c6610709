// The opening book file: the input is the file, any bytes. A line of book moves is followed from
// the starting position, each step probed, shown and checked: the moves found must be legal and
// lead to the positions of the records found for them. Then the game is learned from, for both
// colours and both outcomes: learning may change only the learn values of the file's records.
#include <cmath>
#include <string>

#include "base/settings.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "book/bookfile.h"
#include "book/learn.h"
#include "book/probe.h"
#include "fuzz/harness.h"

namespace {

// The handle the tests open and close.
BookFile bookFile;

constexpr int WALK_PLIES = 24;

std::uint64_t Games(const BookRecord& record) {
    return static_cast<std::uint64_t>(record.wins) + record.losses + record.draws;
}

// The book moves of pos, sorted and weighted, checked at every step; 0 count when none.
int CheckedBookMoves(Position& pos, Move* moves, BookRecord* records) {
    int count = 0;
    if (OpenBook(bookFile, BOOK_FILE_NAME, "rb") == 0) FuzzFailure("the book does not open");
    CollectBookMoves(bookFile, pos, &count, moves, records);
    CloseBook(bookFile);
    if (count < 0 || count > MAX_BOOK_MOVES) FuzzFailure("book move count out of range");
    for (int i = 0; i < count; ++i) {
        if (!IsLegal(pos, moves[i])) FuzzFailure("a book move is not legal");
        MakeMove(pos, moves[i]);
        const std::uint64_t key = pos.hashKey;
        UnmakeMove(pos, moves[i]);
        if (BookKey(records[i]) != key) FuzzFailure("a book move comes with another record");
    }
    SortBookMoves(count, moves, records);
    for (int i = 1; i < count; ++i) {
        if (Games(records[i - 1]) < Games(records[i])) FuzzFailure("book moves out of order");
    }
    double weights[MAX_BOOK_MOVES];
    BookWeights(count, records, weights);
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        if (!(weights[i] >= 0 && weights[i] <= 1)) FuzzFailure("a book weight is out of range");
        sum += weights[i];
    }
    if (sum != 0 && std::fabs(sum - 1) > 1e-9) FuzzFailure("the book weights do not add up");
    return count;
}

// Learning rewrites records in place: the file keeps its size, and of each record only the
// learn value may change.
void CheckOnlyLearnValuesChanged(const std::string& before, const std::string& after) {
    if (after.size() != before.size()) FuzzFailure("learning changed the book's size");
    const std::size_t whole = before.size() / BOOK_RECORD_SIZE * BOOK_RECORD_SIZE;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (i >= whole || i % BOOK_RECORD_SIZE != 8) FuzzFailure("learning wrote out of place");
    }
}

}  // namespace

void FuzzBook(const std::uint8_t* data, std::size_t size) {
    EngineIo io("");
    const std::string book(reinterpret_cast<const char*>(data), size);
    EngineIo::WriteScratchFile(BOOK_FILE_NAME, book);
    const Settings savedSettings = settings;
    settings.useBook = true;
    settings.useLearnBook = size > 0 && (data[0] & 1) != 0;
    settings.learningMode = true;

    Position* pos = NewGamePosition(false);
    for (int ply = 0; ply < WALK_PLIES && HistoryHasRoom(*pos); ++ply) {
        Move moves[MAX_BOOK_MOVES];
        BookRecord records[MAX_BOOK_MOVES];
        const int count = CheckedBookMoves(*pos, moves, records);
        const Move probed = ProbeBook(*pos);
        bool found = probed == 0;
        for (int i = 0; i < count && !found; ++i) found = moves[i] == probed;
        if (!found) FuzzFailure("the probe gives a move that is not a book move");
        ShowBook(*pos);
        if (count == 0) break;
        MakeMove(*pos, moves[0]);
    }
    if (EngineIo::ReadScratchFile(BOOK_FILE_NAME) != book) FuzzFailure("probing wrote the book");

    for (const int colour : {WHITE, BLACK}) {
        for (const int outcome : {0, 1, 2}) {
            const std::string before = EngineIo::ReadScratchFile(BOOK_FILE_NAME);
            LearnFromGame(*pos, colour, outcome);
            CheckOnlyLearnValuesChanged(before, EngineIo::ReadScratchFile(BOOK_FILE_NAME));
        }
    }
    FreePosition(pos);
    settings = savedSettings;
    EngineIo::RemoveScratchFile(BOOK_FILE_NAME);
    EngineIo::RemoveScratchFile(LEARN_FILE_NAME);
}
