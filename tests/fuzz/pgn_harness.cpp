// PGN files, as load reads the first game of one and makebook builds the opening book from all of
// them. The input is the file. The loaded game must be a line of legal moves through consistent
// positions that survives being saved and loaded again; the book must hold exactly the positions
// and results of the games' first moves, in the order the binary search needs.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "book/bookfile.h"
#include "book/makebook.h"
#include "fuzz/harness.h"
#include "records/pgn.h"

namespace {

constexpr const char* PGN_NAME = "fuzz.pgn";
constexpr const char* SAVED_NAME = "saved.pgn";

// The moves of the game on pos since its setup, which pos is taken back to.
std::vector<Move> TakeBackAll(Position& pos) {
    std::vector<Move> line;
    for (const HistoryEntry* entry = pos.historyBase; entry < pos.history; ++entry) {
        line.push_back(entry->move);
    }
    for (auto move = line.rbegin(); move != line.rend(); ++move) UnmakeMove(pos, *move);
    return line;
}

// Takes the game back to its setup and plays it again, checking every step.
void CheckGame(Position& pos) {
    if (!PositionIsConsistent(pos)) FuzzFailure("the loaded position is inconsistent");
    const std::uint64_t loadedKey = pos.hashKey;
    const std::vector<Move> line = TakeBackAll(pos);
    if (!PositionIsConsistent(pos)) FuzzFailure("the loaded game's setup is inconsistent");
    for (const Move move : line) {
        if (!IsLegal(pos, move)) FuzzFailure("the loaded game holds an illegal move");
        MakeMove(pos, move);
        if (!PositionIsConsistent(pos))
            FuzzFailure("a loaded move leaves an inconsistent position");
    }
    if (pos.hashKey != loadedKey) FuzzFailure("replaying the loaded game ends elsewhere");
}

// What makebook must have written for one position.
struct Tally {
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
    std::uint32_t draws = 0;
    int learn = 0;
};

struct ExpectedBook {
    std::map<std::uint64_t, Tally> positions;
    bool exact = true;  // false where the builder's limits make the contents hard to predict
};

// A second reading of the file, through the same reader, in the way the builder's contract
// describes: every position after each of the first 20 legal moves of a decided or drawn game
// from the standard position, counted for the side that made the move.
ExpectedBook ExpectBook(const std::string& path) {
    ExpectedBook book;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) FuzzFailure("cannot read the PGN file back");
    PgnHeader header;
    while (ReadPgnHeader(file, header) == 0) {
        int result = 2;
        if (std::strcmp(header.result, "1-0") == 0) result = 1;
        if (std::strcmp(header.result, "0-1") == 0) result = -1;
        if (std::strcmp(header.result, "1/2-1/2") == 0) result = 0;
        const bool standard = header.fen[0] == '\0' ||
                              std::strncmp(header.fen, START_FEN, std::strlen(START_FEN)) == 0;
        if (result == 2 || !standard) continue;
        Position* pos = NewGamePosition(false);
        int recorded = 0;
        char word[PGN_MOVE_SIZE];
        while (ReadPgnMove(file, word) == 0) {
            if (std::strlen(word) >= PGN_MOVE_SIZE) FuzzFailure("a move word overflows");
            if (recorded == BOOK_MAX_PLIES) continue;
            int learn = LEARN_NEUTRAL;
            if (std::strchr(word, '!') != nullptr) {
                learn = LEARN_PREFERRED;
            } else if (std::strchr(word, '?') != nullptr) {
                learn = LEARN_DOUBTFUL;
            }
            const std::size_t length = std::strlen(word);
            if (length > 0 && (word[length - 1] == '!' || word[length - 1] == '?')) {
                word[length - 1] = '\0';
            }
            const Move move = ParseSanMove(*pos, word);
            if (move == 0) continue;
            if (!IsLegal(*pos, move)) FuzzFailure("a book game's move is not legal");
            MakeMove(*pos, move);
            ++recorded;
            if (pos->hashKey == 0) book.exact = false;
            Tally& tally = book.positions[pos->hashKey];
            const int outcome = pos->side == BLACK ? result : -result;
            tally.wins += outcome > 0 ? 1 : 0;
            tally.losses += outcome < 0 ? 1 : 0;
            tally.draws += outcome == 0 ? 1 : 0;
            tally.learn = learn;
        }
        FreePosition(pos);
    }
    ResetPgnReader();
    std::fclose(file);
    if (book.positions.size() > static_cast<std::size_t>(BOOK_TABLE_USABLE)) book.exact = false;
    return book;
}

void CheckBook(const std::string& bytes, const ExpectedBook& expected) {
    if (bytes.size() % BOOK_RECORD_SIZE != 0) FuzzFailure("the book ends within a record");
    const std::size_t count = bytes.size() / BOOK_RECORD_SIZE;
    if (count > static_cast<std::size_t>(BOOK_TABLE_USABLE)) FuzzFailure("the book is too long");
    if (expected.exact && count != expected.positions.size()) {
        FuzzFailure("the book does not hold one record per position");
    }
    for (std::size_t i = 0; i < count; ++i) {
        const BookRecord record = DecodeBookRecord(
            reinterpret_cast<const unsigned char*>(bytes.data()) + i * BOOK_RECORD_SIZE);
        const std::uint64_t key = BookKey(record);
        if (i > 0) {
            const BookRecord previous = DecodeBookRecord(
                reinterpret_cast<const unsigned char*>(bytes.data()) + (i - 1) * BOOK_RECORD_SIZE);
            if (!BookKeyLess(BookKey(previous), key)) FuzzFailure("book keys out of order");
        }
        if (record.padding[0] != 0 || record.padding[1] != 0 || record.padding[2] != 0) {
            FuzzFailure("a book record's padding is not 0");
        }
        if (record.learn != LEARN_NEUTRAL && record.learn != LEARN_PREFERRED &&
            record.learn != LEARN_DOUBTFUL) {
            FuzzFailure("a book record's learn value is out of range");
        }
        if (static_cast<std::uint64_t>(record.wins) + record.losses + record.draws == 0) {
            FuzzFailure("a book record without games");
        }
        if (!expected.exact) continue;
        const auto found = expected.positions.find(key);
        if (found == expected.positions.end()) FuzzFailure("the book holds an unknown position");
        const Tally& tally = found->second;
        if (record.wins != tally.wins || record.losses != tally.losses ||
            record.draws != tally.draws || record.learn != tally.learn) {
            FuzzFailure("a book record's counts differ from the games");
        }
    }
}

}  // namespace

void FuzzPgn(const std::uint8_t* data, std::size_t size) {
    EngineIo io("");
    const std::string path = EngineIo::ScratchPath(PGN_NAME);
    EngineIo::WriteScratchFile(PGN_NAME, std::string(reinterpret_cast<const char*>(data), size));

    // load: the first game, on a fresh game as the command has it.
    Position* pos = NewGamePosition(false);
    const std::uint64_t startKey = pos->hashKey;
    if (LoadPgn(*pos, path.c_str()) == 0) {
        if (pos->hashKey != startKey || pos->history != pos->historyBase) {
            FuzzFailure("a refused load changed the game");
        }
    } else {
        CheckGame(*pos);
        // The game as saved must load again as the same game.
        EngineIo::RemoveScratchFile(SAVED_NAME);
        const std::string saved = EngineIo::ScratchPath(SAVED_NAME);
        if (SavePgn(*pos, saved.c_str()) == 0) FuzzFailure("the loaded game cannot be saved");
        Position* again = NewGamePosition(false);
        if (LoadPgn(*again, saved.c_str()) == 0) FuzzFailure("a saved game does not load");
        CheckGame(*again);
        if (again->hashKey != pos->hashKey || again->chess960 != pos->chess960 ||
            again->history - again->historyBase != pos->history - pos->historyBase) {
            FuzzFailure("a saved game loads as another game");
        }
        FreePosition(again);
        EngineIo::RemoveScratchFile(SAVED_NAME);
    }
    FreePosition(pos);

    // makebook: every game.
    const ExpectedBook expected = ExpectBook(path);
    EngineIo::RemoveScratchFile(BOOK_FILE_NAME);
    MakeBook(path.c_str());
    CheckBook(EngineIo::ReadScratchFile(BOOK_FILE_NAME), expected);
    EngineIo::RemoveScratchFile(BOOK_FILE_NAME);
    EngineIo::RemoveScratchFile(PGN_NAME);
}
