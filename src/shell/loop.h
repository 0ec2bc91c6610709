// shell/loop.h: start-up arguments, the banner, the line parsers and the command loop.
#pragma once
#include <cstddef>

#include "board/move.h"

// A handler gets the rest of the line after the command word, or nullptr when nothing follows.
using CommandHandler = void (*)(char* argument);

// One row of a command table; a table ends with a row whose name is nullptr. A row whose
// handler is nullptr is recognised but does nothing.
struct CommandRow {
    const char* name;
    CommandHandler handler;
    bool runsWhileSearching;
    bool endsSearch;
};

// A move (handler nullptr, flags off, argument nullptr) or a command (move 0).
struct ParsedLine {
    Move move;
    CommandHandler handler;
    bool runsWhileSearching;
    bool endsSearch;
    char* argument;
};

constexpr int INPUT_LINE_SIZE = 2094;
constexpr const char* WORD_DELIMITERS = " \t\n\r";
constexpr const char* LINE_END_DELIMITERS = "\n\r";

// Skips leading delimiters and cuts the next word in place, moving *cursor past its delimiter
// (or to the end of the text). nullptr, with *cursor unchanged, when no word is left or when the
// cursor or *cursor is nullptr.
char* NextToken(char** cursor, const char* delimiters);
// Copies src with its terminating zero, in capitals; dest may be src.
void UpperCopy(char* dest, const char* src);
// Copies text into dest of the given size, cutting what does not fit.
void CopyCut(char* dest, std::size_t size, const char* text);
// The leading decimal integer of text after optional white space and a sign, as "%d" reads it,
// but clamped to the int range. Returns false, with value 0, when text holds no such number.
bool ReadInteger(const char* text, int& value);

void ParseArguments(int argc, char** argv);
void PrintBanner();

// The parser of the active protocol; the result lives in a static record reused for every line.
// May cut the line in place. nullptr when the line is neither a move nor a known command.
const ParsedLine* ParseLine(char* line);
const ParsedLine* ParseUciLine(char* line);
// A move is played on the game position; a command's handler runs with its argument.
void ExecuteLine(const ParsedLine& parsed);
// Runs until the loop state becomes quit; creates and finally frees the game position.
void CommandLoop();
