#include "records/pgn.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "base/files.h"
#include "base/text.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "records/setup.h"
#include "search/searchstate.h"

namespace {

// The move reader's state, kept between calls. The text of a line is read in pieces of up to
// PGN_LINE_SIZE - 1 characters; a piece that does not reach the end of its line ends at its last
// word delimiter, and the word cut there (the carry, stored just after the piece) opens the next
// piece, so that no word is ever split in two.
struct MoveReader {
    std::FILE* file = nullptr;
    char line[PGN_LINE_SIZE] = {};
    int length = 0;  // characters of the current piece
    int at = 0;      // the reading position in it
    int carry = 0;   // characters after the piece that start the next one
    bool loaded = false;
    bool lineEnded = true;  // the piece reaches the end of its line (or of the file)
    // The last word filled a whole piece without a delimiter: the rest of that word, at the start
    // of the next piece, belongs to it and is dropped.
    bool dropWordStart = false;
};

MoveReader reader;

bool IsWordDelimiter(char c) {
    return c == ' ' || c == '.' || c == '\n' || c == '\r' || c == '\t';
}

void StartReader(std::FILE* file) {
    reader = MoveReader{};
    reader.file = file;
}

// Reads the rest of the current line, without its newline, into text (at most room characters).
// A NUL byte reads as a space, so that binary data cannot end a text early. Returns the count
// read, or -1 at the end of the file (or a read error) when nothing was read; ended is set when
// the line or the file ended within the characters read.
int ReadChars(std::FILE* file, char* text, int room, bool& ended) {
    int count = 0;
    ended = false;
    while (count < room) {
        int c = std::getc(file);
        if (c == EOF) {
            ended = true;
            return count == 0 ? -1 : count;
        }
        if (c == '\n') {
            ended = true;
            return count;
        }
        text[count++] = c == '\0' ? ' ' : static_cast<char>(c);
    }
    return count;
}

void SkipRestOfLine(std::FILE* file) {
    int c = 0;
    while ((c = std::getc(file)) != EOF && c != '\n') {
    }
}

// Forgets whatever of the current line has not been read yet.
void DropRestOfLine(std::FILE* file) {
    if (!reader.lineEnded) SkipRestOfLine(file);
    reader.lineEnded = true;
    reader.carry = 0;
    reader.loaded = false;
}

// Loads the next piece of text; false at the end of the file. Lines that begin with "%" are
// escape lines for other programs and are read past.
bool LoadPiece(std::FILE* file) {
    for (;;) {
        const bool startsLine = reader.lineEnded;
        const int carry = reader.carry;
        if (carry > 0) std::memmove(reader.line, reader.line + reader.length, carry);
        reader.carry = 0;
        bool ended = false;
        int count = ReadChars(file, reader.line + carry, PGN_LINE_SIZE - 1 - carry, ended);
        if (count < 0) {
            if (carry == 0) {
                reader.loaded = false;
                reader.lineEnded = true;
                return false;
            }
            count = 0;
        }
        reader.length = carry + count;
        reader.at = 0;
        reader.loaded = true;
        reader.lineEnded = ended;
        if (startsLine && reader.length > 0 && reader.line[0] == '%') {
            DropRestOfLine(file);
            continue;
        }
        if (!ended) {
            int cut = reader.length;
            while (cut > 0 && !IsWordDelimiter(reader.line[cut - 1])) --cut;
            if (cut > 0) {
                reader.carry = reader.length - cut;
                reader.length = cut;
            }
        }
        return true;
    }
}

// After a "{": reads past the matching "}", across lines. False at the end of the file.
bool SkipComment(std::FILE* file) {
    for (;;) {
        if (reader.at >= reader.length) {
            if (!LoadPiece(file)) return false;
            continue;
        }
        const void* close = std::memchr(reader.line + reader.at, '}',
                                        static_cast<std::size_t>(reader.length - reader.at));
        if (close != nullptr) {
            reader.at = static_cast<int>(static_cast<const char*>(close) - reader.line) + 1;
            return true;
        }
        reader.at = reader.length;
    }
}

// After a "(": reads past the matching ")", across lines, counting nested parentheses. A comment
// inside may hold parentheses of its own, which do not count. False at the end of the file.
bool SkipVariation(std::FILE* file) {
    std::int64_t depth = 1;
    for (;;) {
        if (reader.at >= reader.length) {
            if (!LoadPiece(file)) return false;
            continue;
        }
        char c = reader.line[reader.at++];
        if (c == '{') {
            if (!SkipComment(file)) return false;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return true;
        }
    }
}

bool IsResultWord(const char* word) {
    return std::strcmp(word, "*") == 0 || std::strcmp(word, "1-0") == 0 ||
           std::strcmp(word, "0-1") == 0 || std::strcmp(word, "1/2-1/2") == 0;
}

// The value of a tag line, between its first pair of double quotes, with the escapes \" and \\.
void CopyTagValue(const char* text, char* value, int size) {
    const char* open = std::strchr(text, '"');
    int length = 0;
    if (open != nullptr) {
        for (const char* c = open + 1; *c != '\0' && *c != '"'; ++c) {
            if (*c == '\\' && (c[1] == '"' || c[1] == '\\')) ++c;
            if (length < size - 1) value[length++] = *c;
        }
    }
    value[length] = '\0';
}

// The names interfaces and servers give Fischer random chess, compared in lower case and without
// spaces, hyphens and underscores.
bool NamesChess960(const char* value) {
    char name[32];
    std::size_t length = 0;
    for (const char* c = value; *c != '\0' && length < sizeof name - 1; ++c) {
        if (*c == ' ' || *c == '-' || *c == '_') continue;
        name[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    name[length] = '\0';
    return std::strcmp(name, "chess960") == 0 || std::strcmp(name, "fischerandom") == 0 ||
           std::strcmp(name, "fischerrandom") == 0;
}

// A tag line such as [Result "1-0"]; the name runs up to the first space or double quote.
void ReadTag(const char* line, PgnHeader& header) {
    const char* name = line + 1;
    std::size_t nameLength = std::strcspn(name, " \"");
    const char* rest = name + nameLength;
    if (nameLength == 6 && std::strncmp(name, "Result", 6) == 0) {
        CopyTagValue(rest, header.result, PGN_RESULT_SIZE);
    } else if (nameLength == 3 && std::strncmp(name, "FEN", 3) == 0) {
        CopyTagValue(rest, header.fen, PGN_FEN_SIZE);
    } else if (nameLength == 7 && std::strncmp(name, "Variant", 7) == 0) {
        char value[PGN_FEN_SIZE];
        CopyTagValue(rest, value, PGN_FEN_SIZE);
        header.chess960 = NamesChess960(value);
    }
}

}  // namespace

int ReadPgnHeader(std::FILE* file, PgnHeader& header) {
    StartReader(file);
    header.result[0] = '\0';
    header.fen[0] = '\0';
    header.chess960 = false;
    bool inTags = false;
    for (;;) {
        const bool startsLine = reader.lineEnded;
        if (!LoadPiece(file)) {
            StartReader(file);
            return inTags ? 0 : 1;
        }
        const bool tagLine = startsLine && reader.length > 0 && reader.line[0] == '[';
        if (tagLine) {
            // A tag line is read whole: its value may hold spaces, so the cut at the last
            // delimiter is undone.
            reader.length += reader.carry;
            reader.line[reader.length] = '\0';
            ReadTag(reader.line, header);
            inTags = true;
        }
        if (tagLine || !inTags || !startsLine) {
            DropRestOfLine(file);
            continue;
        }
        // The line that ends the header stays loaded: it is empty in a well-formed file, and
        // movetext written straight after the tags belongs to the game.
        return 0;
    }
}

int ReadPgnMove(std::FILE* file, char* move) {
    if (reader.file != file) StartReader(file);
    for (;;) {
        if (!reader.loaded || reader.at >= reader.length) {
            if (!LoadPiece(file)) return 1;
            if (reader.dropWordStart) {
                while (reader.at < reader.length && !IsWordDelimiter(reader.line[reader.at])) {
                    ++reader.at;
                }
                reader.dropWordStart = reader.at >= reader.length && !reader.lineEnded;
            }
            continue;
        }
        // Comments and variations, recognised only at the reading position.
        char c = reader.line[reader.at];
        if (c == '{' || c == '(') {
            ++reader.at;
            if (!(c == '{' ? SkipComment(file) : SkipVariation(file))) return 1;
            continue;
        }
        // The next word, cut at its single delimiter.
        const int start = reader.at;
        while (reader.at < reader.length && !IsWordDelimiter(reader.line[reader.at])) ++reader.at;
        const int end = reader.at;
        if (reader.at < reader.length) {
            ++reader.at;
        } else if (!reader.lineEnded) {
            reader.dropWordStart = true;
        }
        if (end == start) continue;
        int length = end - start < PGN_MOVE_SIZE - 1 ? end - start : PGN_MOVE_SIZE - 1;
        std::memcpy(move, reader.line + start, static_cast<std::size_t>(length));
        move[length] = '\0';
        // A result ends the game.
        if (IsResultWord(move)) return 1;
        // Move numbers and annotation glyphs.
        if (std::isdigit(static_cast<unsigned char>(move[0])) || move[0] == '$') continue;
        // A move text.
        return 0;
    }
}

void ResetPgnReader() {
    reader = MoveReader{};
}

namespace {

constexpr int LEARN_GAME_PLIES = 20;

// How a writer lays out a game.
struct PgnLayout {
    int pliesWritten;  // -1 for all
    bool moveNumbers;
    int breakColumn;  // a newline follows the move that takes the column past this
};

constexpr PgnLayout saveLayout = {-1, true, 67};
constexpr PgnLayout learnLayout = {LEARN_GAME_PLIES, false, 50};

// The Result tag's text and, in closing, the full result text that ends the saved game.
void ResultTexts(Position& pos, char* result, const char** closing) {
    const char* text = GameResultText(pos);
    *closing = text != nullptr ? text : "*";
    if (text == nullptr) {
        std::strcpy(result, "*");
    } else if (std::strncmp(text, "1-0", 3) == 0 || std::strncmp(text, "0-1", 3) == 0) {
        CopyCut(result, PGN_RESULT_SIZE, text);
        result[3] = '\0';
    } else {
        std::strcpy(result, "1/2-1/2");
    }
}

// Takes back every move since setup into moves; returns their count.
int TakeBackGame(Position& pos, Move* moves) {
    int count = static_cast<int>(pos.history - pos.historyBase);
    if (count > pos.ply) count = pos.ply;
    if (count < 0) count = 0;
    for (int i = count - 1; i >= 0; --i) {
        moves[i] = pos.historyBase[i].move;
        UnmakeMove(pos, moves[i]);
    }
    return count;
}

// Replays the moves on pos (which stands at the setup) and writes them as the layout says.
void WriteMoves(std::FILE* file, Position& pos, const Move* moves, int count,
                const PgnLayout& layout) {
    // The moves are numbered on from the set-up's full-move number; a game from a set-up
    // position with Black to move numbers its first move "N...".
    const int offset = pos.side == BLACK ? 1 : 0;
    const int firstNumber = pos.setUpMoveNumber;
    int column = 0;
    for (int i = 0; i < count; ++i) {
        const bool written = layout.pliesWritten < 0 || i < layout.pliesWritten;
        if (written) {
            const int k = i + offset;
            if (layout.moveNumbers && k % 2 == 0) {
                std::fprintf(file, "%d. ", firstNumber + k / 2);
                // The house rule counts the numbers' width by the move's index, not its number.
                column += 3 + (k > 18 ? 1 : 0) + (k > 98 ? 1 : 0);
            } else if (layout.moveNumbers && i == 0) {
                const int printed = std::fprintf(file, "%d... ", firstNumber);
                column += printed > 0 ? printed : 0;
            }
            const char* san = MoveToSan(pos, moves[i]);
            std::fprintf(file, "%s ", san);
            column += static_cast<int>(std::strlen(san)) + 1;
            if (column > layout.breakColumn) {
                std::fprintf(file, "\n");
                column = 0;
            }
        }
        MakeMove(pos, moves[i]);
    }
}

// Writes the tags given, then, for a game that does not start from the standard position, the
// SetUp and FEN tags (so that its moves can be replayed), then the moves. pos is as before after.
void WriteGame(std::FILE* file, Position& pos, const PgnLayout& layout, const char* white,
               const char* black, bool sevenTags) {
    char result[PGN_RESULT_SIZE];
    const char* closing = nullptr;
    ResultTexts(pos, result, &closing);
    char date[PGN_DATE_SIZE];
    PgnDate(date);

    static Move moves[HISTORY_SIZE];
    const int count = TakeBackGame(pos, moves);

    if (sevenTags) {
        std::fprintf(file, "[Event \"?\"]\n[Site \"?\"]\n[Date \"%s\"]\n[Round \"?\"]\n", date);
    } else {
        std::fprintf(file, "[Date \"%s\"]\n", date);
    }
    std::fprintf(file, "[White \"%s\"]\n[Black \"%s\"]\n[Result \"%s\"]\n", white, black, result);
    static_assert(PGN_FEN_SIZE >= FEN_WRITTEN_SIZE);
    char fen[PGN_FEN_SIZE];
    PositionToFen(pos, fen);
    const std::size_t standard = std::strlen(START_FEN);
    // A game of Fischer random chess names its start even when it is the standard one: readers
    // need the tag to know the castling rules, and the FEN to know the start.
    if (pos.chess960) std::fprintf(file, "[Variant \"Chess960\"]\n");
    // The start position counted from another move number is a set-up position too.
    if (pos.chess960 || std::strncmp(fen, START_FEN, standard) != 0 ||
        std::strcmp(fen + standard, " 0 1") != 0) {
        std::fprintf(file, "[SetUp \"1\"]\n[FEN \"%s\"]\n", fen);
    }
    std::fprintf(file, "\n");

    WriteMoves(file, pos, moves, count, layout);
    if (layout.moveNumbers) {
        std::fprintf(file, "\n%s\n\n", closing);
    } else {
        std::fprintf(file, "*\n\n");
    }
}

// The game's move words carry marks such as "!?" that the notation reader does not accept.
void StripMarks(char* word) {
    std::size_t length = std::strlen(word);
    while (length > 0 && (word[length - 1] == '!' || word[length - 1] == '?'))
        word[--length] = '\0';
}

// The line ends a game appended to file needs first: a game written after text that does not
// end its line would start on that line (1. d4 d5 1-0[Event "?"]) and be read back as part of
// the game before it. A file that ends without an empty line gets one, as between the games this
// program writes; an empty file needs nothing.
const char* SeparatorBefore(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return "";
    const long size = std::ftell(file);
    if (size <= 0) return "";
    char tail[4] = {};
    const long count = size < 4 ? size : 4;
    if (std::fseek(file, -count, SEEK_END) != 0 ||
        std::fread(tail, 1, static_cast<std::size_t>(count), file) !=
            static_cast<std::size_t>(count))
        return "";
    int newlines = 0;
    for (long i = count - 1; i >= 0 && (tail[i] == '\n' || tail[i] == '\r'); --i)
        newlines += tail[i] == '\n' ? 1 : 0;
    return newlines == 0 ? "\n\n" : newlines == 1 ? "\n" : "";
}

}  // namespace

void PgnDate(char* text) {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local == nullptr || std::strftime(text, PGN_DATE_SIZE, "%Y.%m.%d", local) == 0) {
        std::strcpy(text, "????.??.??");
    }
}

int SavePgn(Position& pos, const char* fileName, int* refusal) {
    std::FILE* file = OpenRegularFile(fileName, "a+", refusal);
    if (file == nullptr) return 0;
    const char* separator = SeparatorBefore(file);
    // A write after a read needs a positioning call between them; appending, it writes at the
    // end anyway.
    std::fseek(file, 0, SEEK_END);
    std::fputs(separator, file);
    WriteGame(file, pos, saveLayout, "?", "?", true);
    std::fclose(file);
    return 1;
}

void AppendLearnGame(Position& pos, const char* fileName) {
    std::FILE* file = OpenRegularFile(fileName, "a");
    if (file == nullptr) return;
    const char* white = searchResult.rootSide == WHITE ? "Varnok" : "Opponent";
    const char* black = searchResult.rootSide == WHITE ? "Opponent" : "Varnok";
    WriteGame(file, pos, learnLayout, white, black, false);
    std::fclose(file);
}

int LoadPgn(Position& pos, const char* fileName, int* refusal) {
    std::FILE* file = OpenRegularFile(fileName, "rb", refusal);
    if (file == nullptr) return 0;
    PgnHeader header;
    const int end = ReadPgnHeader(file, header);
    // A directory opens on some systems, but cannot be read.
    if (std::ferror(file) ||
        (header.fen[0] != '\0' && !SetUpFromFen(pos, header.fen, header.chess960))) {
        ResetPgnReader();
        std::fclose(file);
        return 0;
    }
    // Without a FEN tag the start is the position as it stands, of the file's variant.
    pos.chess960 = header.chess960;
    char word[PGN_MOVE_SIZE];
    while (end == 0 && HistoryHasRoom(pos) && ReadPgnMove(file, word) == 0) {
        StripMarks(word);
        if (Move move = ParseSanMove(pos, word); move != 0) MakeMove(pos, move);
    }
    ResetPgnReader();
    std::fclose(file);
    return 1;
}
