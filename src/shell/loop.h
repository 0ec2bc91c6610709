// shell/loop.h: start-up arguments, the banner, the line parsers and the command loop.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "board/move.h"
#include "search/timecontrol.h"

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

void ParseArguments(int argc, char** argv);
void PrintBanner();
// Switches to the xboard protocol as the xb argument chooses it at start: an xboard interface
// that started the engine without the argument says xboard first.
void SelectXboardProtocol();
// What an xboard (or console) session shows before it reads its first line: the tables are set up
// and the banner says their sizes.
void StartXboardOutput();

// Writes a received line to the log at level 2 as "Command : LINE", without its line end; a
// line of white space only is not written.
void LogReceivedLine(const char* line);
// The parser of the active protocol; it logs the line first (LogReceivedLine). the result lives in
// a static record reused for every line. May cut the line in place. nullptr when the line is
// neither a move nor a known command.
const ParsedLine* ParseLine(char* line);
const ParsedLine* ParseUciLine(char* line);
// A move is played on the game position; a command's handler runs with its argument.
void ExecuteLine(const ParsedLine& parsed);
// The poll's line handler (see PollLineHandler): the end of input quits, a move or a command
// that runs while searching is taken, anything else is dropped.
int HandleSearchLine(char* line, std::uint32_t now);
// Keeps a command line that arrived during a ponder search or an analysis and could not run
// inside it; the loop runs it as its next line once that search has stopped.
void DeferLine(const char* line);
// Runs until the loop state becomes quit; creates and finally frees the game position.
void CommandLoop();
// One step of the loop's state machine on the existing game position, after the changes of the
// hash and tablebase settings are applied, followed by the result line when the game is over:
// what CommandLoop repeats.
void CommandLoopStep();
