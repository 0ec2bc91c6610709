#include "book/makebook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/console.h"
#include "base/files.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "book/bookfile.h"
#include "records/pgn.h"

namespace {

// State: this file's book handle, opened and closed within each of its operations.
BookFile bookHandle;

// The table of positions, indexed by an open-addressing hash from key to record, so that building
// takes time linear in the plies read. It gives the same records in the same places as a search
// of the table from its front for the key or the first empty record would: records fill the table
// from the front in the order their positions first appear, and a position that finds the table
// full goes to the last record, which is never written.
class BuildTable {
  public:
    static constexpr int SLOT_BITS = 19;  // 524288 slots for at most 199999 keys
    static constexpr std::uint32_t SLOT_COUNT = 1u << SLOT_BITS;

    bool Allocate() {
        records_ = static_cast<BookRecord*>(std::calloc(BOOK_TABLE_SIZE, sizeof(BookRecord)));
        slots_ = new (std::nothrow) std::int32_t[SLOT_COUNT];
        if (records_ == nullptr || slots_ == nullptr) return false;
        std::fill(slots_, slots_ + SLOT_COUNT, -1);
        return true;
    }
    ~BuildTable() {
        std::free(records_);
        delete[] slots_;
    }

    // The record that counts the position with this key.
    BookRecord& Find(std::uint64_t key) {
        // Key 0 marks an empty record: such a position counts in the first empty record, which
        // keeps its counters for the next new position, as a search of the table would.
        if (key == 0) return records_[used_];
        std::uint32_t slot =
            static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - SLOT_BITS));
        while (slots_[slot] >= 0) {
            BookRecord& record = records_[slots_[slot]];
            if (BookKey(record) == key) return record;
            slot = (slot + 1) & (SLOT_COUNT - 1);
        }
        if (used_ == BOOK_TABLE_USABLE) return records_[BOOK_TABLE_USABLE];
        slots_[slot] = used_;
        return records_[used_++];
    }

    int Used() const { return used_; }
    BookRecord* Records() { return records_; }

  private:
    BookRecord* records_ = nullptr;
    std::int32_t* slots_ = nullptr;
    int used_ = 0;
};

// +1 for a White win, -1 for a Black win, 0 for a draw; 2 for anything else.
int GameResult(const char* text) {
    if (std::strcmp(text, "1-0") == 0) return 1;
    if (std::strcmp(text, "0-1") == 0) return -1;
    if (std::strcmp(text, "1/2-1/2") == 0) return 0;
    return 2;
}

// A game set up from another position does not belong to a book of the starting position, nor
// does a game of Fischer random chess, even from the standard start: its castling differs.
bool StartsFromStandardPosition(const PgnHeader& header) {
    if (header.chess960) return false;
    if (header.fen[0] == '\0') return true;
    return std::strncmp(header.fen, START_FEN, std::strlen(START_FEN)) == 0;
}

int LearnValue(const char* word) {
    if (std::strchr(word, '!') != nullptr) return LEARN_PREFERRED;
    if (std::strchr(word, '?') != nullptr) return LEARN_DOUBTFUL;
    return LEARN_NEUTRAL;
}

// Reads the moves of one game and counts its first BOOK_MAX_PLIES positions.
void AddGame(std::FILE* pgn, BuildTable& table, int result) {
    Position* pos = NewGamePosition(false);
    int recorded = 0;
    char word[PGN_MOVE_SIZE];
    while (ReadPgnMove(pgn, word) == 0) {
        // The moves after the last recorded one are read to reach the next game, but they add
        // nothing, so they are not played.
        if (recorded == BOOK_MAX_PLIES) continue;
        const int learn = LearnValue(word);
        const std::size_t length = std::strlen(word);
        char move[PGN_MOVE_SIZE];
        std::memcpy(move, word, length + 1);
        if (length > 0 && (move[length - 1] == '!' || move[length - 1] == '?'))
            move[length - 1] = '\0';
        const Move m = ParseSanMove(*pos, move);
        if (m == 0) continue;
        MakeMove(*pos, m);
        ++recorded;
        BookRecord& record = table.Find(pos->hashKey);
        // The side that has just moved.
        const int outcome = pos->side == BLACK ? result : -result;
        if (outcome > 0) ++record.wins;
        if (outcome < 0) ++record.losses;
        if (outcome == 0) ++record.draws;
        SetBookKey(record, pos->hashKey);
        record.learn = static_cast<std::uint8_t>(learn);
    }
    FreePosition(pos);
}

// The new book is written beside the old one under a name of its own and takes the book's name
// only once it is complete: a build that fails, is interrupted or killed leaves the old book
// whole (and at worst a file opening.dat.XXXXXX behind).
class NewBookFile {
  public:
    // Creates the file with the permissions the book has, or that a new file gets; false when
    // it cannot be created.
    bool Create() {
        std::snprintf(name_, sizeof name_, "%s.XXXXXX", BOOK_FILE_NAME);
        const int fd = mkstemp(name_);
        if (fd < 0) return false;
        created_ = true;
        struct stat status;
        mode_t mode = 0;
        if (stat(BOOK_FILE_NAME, &status) == 0) {
            mode = status.st_mode & 0777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        fchmod(fd, mode);
        bookHandle.file = fdopen(fd, "wb");
        bookHandle.count = 0;
        bookHandle.record = BookRecord{};
        if (bookHandle.file == nullptr) close(fd);
        return bookHandle.file != nullptr;
    }
    // Closes the file and gives it the book's name; false when anything written was lost.
    bool Install() {
        std::FILE* file = bookHandle.file;
        bookHandle.file = nullptr;
        bool sound = std::fflush(file) == 0 && std::ferror(file) == 0 && fsync(fileno(file)) == 0;
        sound = std::fclose(file) == 0 && sound;
        if (!sound || std::rename(name_, BOOK_FILE_NAME) != 0) return false;
        created_ = false;
        return true;
    }
    ~NewBookFile() {
        if (!created_) return;
        if (bookHandle.file != nullptr) {
            std::fclose(bookHandle.file);
            bookHandle.file = nullptr;
        }
        std::remove(name_);
    }

  private:
    char name_[64] = "";
    bool created_ = false;
};

}  // namespace

int MakeBook(const char* pgnFileName) {
    // Only a regular file may replace the book: a directory or the zero device read as no games
    // (the zero device for ever) and left an empty book behind.
    int refusal = FileOpened;
    std::FILE* pgn = OpenRegularFile(pgnFileName, "rb", &refusal);
    if (pgn == nullptr) {
        if (refusal == FileNotRegular) {
            Print(0, "Refused %s: not a regular file.\n", pgnFileName);
        } else {
            Print(0, "Open failed %s.\n", pgnFileName);
        }
        return 0;
    }
    // The table is allocated before the new book is started, so that a build that cannot start
    // leaves nothing behind.
    BuildTable table;
    NewBookFile book;
    if (!table.Allocate()) {
        std::fclose(pgn);
        Print(0, "Book memory Allocation Error\n");
        return 0;
    }
    struct stat status;
    if ((stat(BOOK_FILE_NAME, &status) == 0 && !S_ISREG(status.st_mode)) || !book.Create()) {
        std::fclose(pgn);
        Print(0, "Open failed %s.\n", BOOK_FILE_NAME);
        return 0;
    }
    int games = 0;
    PgnHeader header;
    while (ReadPgnHeader(pgn, header) == 0) {
        ++games;
        const int result = GameResult(header.result);
        if (result != 2 && StartsFromStandardPosition(header)) AddGame(pgn, table, result);
        if (games % BOOK_PROGRESS_GAMES == 0) Print(0, ".");
    }
    // A file that could not be read to its end is not the book the user asked for.
    const bool readWhole = std::ferror(pgn) == 0;
    std::fclose(pgn);
    if (!readWhole) {
        Print(0, "\nRead error in %s: the book is kept as it was.\n", pgnFileName);
        return 0;
    }
    const int used = table.Used();
    if (used > 0) {
        BookRecord* records = table.Records();
        std::sort(records, records + used, [](const BookRecord& a, const BookRecord& b) {
            return BookKeyLess(BookKey(a), BookKey(b));
        });
        Print(0, "\nWriting book...\n");
        for (int i = 0; i < used; ++i) WriteBookRecord(bookHandle, records[i]);
    }
    if (!book.Install()) {
        Print(0, "Write error: the book is kept as it was.\n");
        return 0;
    }
    Print(0, "Book completed %d games added\n", games);
    return 1;
}
