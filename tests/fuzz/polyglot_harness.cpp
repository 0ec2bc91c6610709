// A Polyglot book file: the input is the file, any bytes. It is read as the BookFile setting
// reads it; a line of book moves is then followed from the starting position, each step probed
// and listed, and every entry's move word is also read in each position of the line. The moves
// the book gives must be legal, carry the weights of the entries that name them, and be drawn
// only with a weight; the file is never written, and a fault is reported at most once.
#include <algorithm>
#include <string>

#include "base/settings.h"
#include "base/text.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "book/learn.h"
#include "book/polyglot.h"
#include "book/polyglotkey.h"
#include "book/probe.h"
#include "fuzz/harness.h"

namespace {

constexpr int WALK_PLIES = 24;
constexpr long ENTRY_WORDS_READ = 256;  // enough to try every kind of move word in each position

// The weight the entries of pos give move, summed, found by a scan of the whole book.
std::uint64_t ScannedWeight(Position& pos, Move move) {
    const std::uint64_t key = PolyglotKey(pos);
    std::uint64_t weight = 0;
    for (long i = 0; i < polyglotBook.count; ++i) {
        const PolyglotEntry& entry = polyglotBook.entries[i];
        if (entry.key == key && PolyglotMoveToMove(pos, entry.move) == move) weight += entry.weight;
    }
    return weight;
}

// The book moves of pos, each checked; their count.
int CheckedChoices(Position& pos, PolyglotChoice* choices) {
    const int count = CollectPolyglotMoves(pos, choices);
    if (count < 0 || count > MAX_MOVES) FuzzFailure("book move count out of range");
    for (int i = 0; i < count; ++i) {
        if (!IsLegal(pos, choices[i].move)) FuzzFailure("a book move is not legal");
        for (int j = 0; j < i; ++j) {
            if (choices[j].move == choices[i].move) FuzzFailure("a book move comes twice");
        }
        if (choices[i].weight != ScannedWeight(pos, choices[i].move))
            FuzzFailure("a book move's weight is not its entries' weight");
    }
    return count;
}

// Every entry's move word, in this position: none or a legal move.
void CheckEntryWords(Position& pos) {
    for (long i = 0; i < std::min(polyglotBook.count, ENTRY_WORDS_READ); ++i) {
        const Move move = PolyglotMoveToMove(pos, polyglotBook.entries[i].move);
        if (move != 0 && !IsLegal(pos, move))
            FuzzFailure("an entry's move word gives no legal move");
    }
}

// The reports, in the UCI form that the harness's default protocol gives them.
int CountComplaints(const std::string& output) {
    const std::string report = "info string Polyglot book ";
    int count = 0;
    for (std::size_t at = output.find(report); at != std::string::npos;
         at = output.find(report, at + 1))
        ++count;
    return count;
}

}  // namespace

void FuzzPolyglotBook(const std::uint8_t* data, std::size_t size) {
    EngineIo io("");
    const std::string book(reinterpret_cast<const char*>(data), size);
    EngineIo::WriteScratchFile("book.bin", book);
    const Settings savedSettings = settings;
    settings.useBook = true;
    settings.bookBestMove = size % 2 != 0;
    CopyCut(settings.bookFile, sizeof settings.bookFile, "book.bin");
    SeedPolyglotRandom(size);

    const bool usable = LoadPolyglotBook(settings.bookFile);
    if (usable != (polyglotBook.entries != nullptr)) FuzzFailure("the load's answer is wrong");
    if (usable && polyglotBook.count != static_cast<long>(size / POLYGLOT_ENTRY_SIZE))
        FuzzFailure("the whole entries are not all read");
    for (long i = 1; usable && i < polyglotBook.count; ++i) {
        if (polyglotBook.entries[i].key < polyglotBook.entries[i - 1].key)
            FuzzFailure("a book out of order is used");
    }

    Position* pos = NewGamePosition(false);
    for (int ply = 0; ply < WALK_PLIES && HistoryHasRoom(*pos); ++ply) {
        CheckEntryWords(*pos);
        PolyglotChoice choices[MAX_MOVES];
        const int count = CheckedChoices(*pos, choices);
        const Move probed = ProbeBook(*pos);
        std::uint64_t highest = 0;
        bool found = probed == 0;
        for (int i = 0; i < count; ++i) {
            highest = std::max(highest, choices[i].weight);
            if (choices[i].move != probed) continue;
            if (choices[i].weight == 0) FuzzFailure("a move of weight 0 is drawn");
            found = true;
        }
        if (!found) FuzzFailure("the probe gives a move that is not a book move");
        if (probed == 0 && highest > 0) FuzzFailure("a book with a move to give gives none");
        if (settings.bookBestMove && probed != 0) {
            for (int i = 0; i < count; ++i) {
                if (choices[i].move == probed && choices[i].weight != highest)
                    FuzzFailure("the best move is not the heaviest");
            }
        }
        ShowBook(*pos);
        if (count == 0) break;
        MakeMove(*pos, probed != 0 ? probed : choices[0].move);
    }
    FreePosition(pos);
    // At most a cut last entry and then an entry naming no legal move, or one fault that
    // leaves nothing to play.
    if (CountComplaints(io.TakeOutput()) > 2) FuzzFailure("a fault is reported more than once");
    if (EngineIo::ReadScratchFile("book.bin") != book) FuzzFailure("probing wrote the book");

    FreePolyglotBook();
    settings = savedSettings;
    EngineIo::RemoveScratchFile("book.bin");
}
