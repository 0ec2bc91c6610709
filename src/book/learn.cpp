#include "book/learn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/files.h"
#include "base/settings.h"
#include "base/text.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "book/bookfile.h"
#include "book/polyglot.h"
#include "book/probe.h"
#include "records/pgn.h"

namespace {

// State: this file's book handle, opened and closed within each of its operations.
BookFile bookHandle;

bool IsWordDelimiter(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One line of the file, at most PREFERRED_LINE_SIZE - 1 characters. The rest of a longer line is
// skipped rather than read as a line of its own, and a word cut at the limit is dropped, so that
// no part of a word is read as a move. false at the end of the file.
bool ReadPreferredLine(std::FILE* file, char* line) {
    if (std::fgets(line, PREFERRED_LINE_SIZE, file) == nullptr) return false;
    const std::size_t length = std::strlen(line);
    if (length == 0 || line[length - 1] == '\n') return true;
    int c = std::fgetc(file);
    if (c == EOF) return true;
    if (!IsWordDelimiter(c)) {
        std::size_t end = length;
        while (end > 0 && !IsWordDelimiter(line[end - 1])) --end;
        line[end] = '\0';
    }
    while (c != EOF && c != '\n') c = std::fgetc(file);
    return true;
}

// Plays one line of preferred moves and marks the book positions after its marked moves.
void PreferLine(char* line) {
    Position* pos = NewGamePosition(false);
    char* cursor = line;
    while (char* word = NextToken(&cursor, WORD_DELIMITERS)) {
        int mark = 0;
        const std::size_t length = std::strlen(word);
        if (word[length - 1] == '!' || word[length - 1] == '?') {
            mark = word[length - 1] == '!' ? LEARN_PREFERRED : LEARN_DOUBTFUL;
            Print(0, "\n");
            word[length - 1] = '\0';
        }
        if (!HistoryHasRoom(*pos)) break;
        const Move move = ParseSanMove(*pos, word);
        if (move == 0) break;
        MakeMove(*pos, move);
        if (mark == 0) continue;
        if (FindBookRecord(bookHandle, static_cast<std::uint32_t>(pos->hashKey),
                           static_cast<std::uint32_t>(pos->hashKey >> 32)) == 0)
            continue;
        Print(0, ".");
        BookRecord record = bookHandle.record;
        record.learn = static_cast<std::uint8_t>(mark);
        WriteBookRecord(bookHandle, record);
    }
    Print(0, "\n");
    Print(0, "Book learning OK.\n");
    FreePosition(pos);
}

}  // namespace

void LearnFromGame(Position& pos, int colour, int outcome) {
    // The book holds standard chess: a game of Fischer random chess teaches it nothing.
    if (!settings.learningMode || pos.chess960) return;
    if (OpenBook(bookHandle, BOOK_FILE_NAME, "r+b") == 0) {
        Print(1, "Open failed %s.\n", BOOK_FILE_NAME);
        return;
    }
    Position* clone = ClonePosition(pos);
    for (int k = clone->ply; k >= LEARN_FIRST_PLY && clone->history > clone->historyBase; --k) {
        const int mover = static_cast<int>(clone->side) ^ 1;
        if (k <= LEARN_LAST_PLY && mover == colour &&
            FindBookRecord(bookHandle, static_cast<std::uint32_t>(clone->hashKey),
                           static_cast<std::uint32_t>(clone->hashKey >> 32)) != 0) {
            BookRecord record = bookHandle.record;
            if (outcome == 1)
                record.learn =
                    static_cast<std::uint8_t>(std::min(record.learn + LEARN_STEP, LEARN_MAX));
            if (outcome == 0)
                record.learn = static_cast<std::uint8_t>(std::max(record.learn - LEARN_STEP, 0));
            WriteBookRecord(bookHandle, record);
        }
        UnmakeMove(*clone, (clone->history - 1)->move);
    }
    FreePosition(clone);
    CloseBook(bookHandle);
    AppendLearnGame(pos, LEARN_FILE_NAME);
}

int PreferBookLines(const char* fileName) {
    int refusal = FileOpened;
    std::FILE* file = OpenRegularFile(fileName, "r", &refusal);
    if (file == nullptr) {
        if (refusal == FileNotRegular) {
            Print(0, "Refused %s: not a regular file.\n", fileName);
        } else {
            Print(1, "Open failed %s.\n", fileName);
        }
        return 0;
    }
    if (OpenBook(bookHandle, BOOK_FILE_NAME, "r+b") == 0) {
        std::fclose(file);
        Print(1, "Open failed %s.\n", BOOK_FILE_NAME);
        return 0;
    }
    Print(0, "Book learning running ...");
    char line[PREFERRED_LINE_SIZE];
    int lines = 0;
    while (ReadPreferredLine(file, line)) {
        if (line[0] == '#') continue;
        PreferLine(line);
        ++lines;
    }
    // Every line ends its message: a file without lines of play left the running line open,
    // and the next reply (a pong) came out on it.
    if (lines == 0) Print(0, "\n");
    CloseBook(bookHandle);
    std::fclose(file);
    return 1;
}

void ShowBook(Position& pos) {
    if (PolyglotBookSet()) {
        ShowPolyglotBook(pos);
        return;
    }
    Move moves[MAX_BOOK_MOVES];
    BookRecord records[MAX_BOOK_MOVES];
    int count = 0;
    if (OpenBook(bookHandle, BOOK_FILE_NAME, "rb") == 0) return;
    CollectBookMoves(bookHandle, pos, &count, moves, records);
    SortBookMoves(count, moves, records);
    Print(0, "\n   Move    Freq  Win   Lost  Draw  Learn\n");
    Print(0, "-----------------------------------------\n");
    for (int i = 0; i < count; ++i) {
        const BookRecord& record = records[i];
        const unsigned long long games =
            static_cast<unsigned long long>(record.wins) + record.losses + record.draws;
        // A record without games (only another program writes one) shows 0 percent.
        const unsigned long long divisor = games == 0 ? 1 : games;
        const char mark = record.learn > LEARN_NEUTRAL    ? '!'
                          : record.learn < LEARN_DOUBTFUL ? '?'
                                                          : ' ';
        Print(0, "%6s%c %6llu  %3llu%%  %3llu%%  %3llu%%  %3d\n", MoveToText(pos, moves[i]), mark,
              games, record.wins * 100ULL / divisor, record.losses * 100ULL / divisor,
              record.draws * 100ULL / divisor, record.learn);
    }
    Print(0, "-----------------------------------------\n");
    Print(0, "\n");
    CloseBook(bookHandle);
}
