#include "shell/uci.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "egtb/tablebase.h"
#include "records/setup.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "shell/console.h"
#include "shell/state.h"

int engineReady = 0;

namespace {

constexpr int FEN_TEXT_SIZE = INPUT_LINE_SIZE;

// The next word in capitals, logged when recognised by the caller; nullptr at the end.
char* NextUpperWord(char** cursor) {
    char* word = NextToken(cursor, WORD_DELIMITERS);
    if (word != nullptr) UpperCopy(word, word);
    return word;
}

void Uci(char*) {
    std::signal(SIGINT, SIG_IGN);
    shell.forceMode = true;
    shell.uciMode = true;
    PrintConsole(0, "%s %s_%s\n", "id name", ENGINE_NAME, ENGINE_VERSION);
    PrintConsole(0, "%s %s\n", "id author", ENGINE_AUTHOR);
    constexpr const char* lines[] = {
        "option name Ponder type check default true",
        "option name UseBook type check default false",
        "option name UseLearnBook type check default false",
        "option name LearningMode type check default false",
        "option name NalimovPath type string default tb",
        "option name NalimovCache type spin default 1 min 1 max 64",
        "option name Hash type spin default 8 min 4 max 512",
        "option name DrawScore type spin default 0 min 0 max 900",
        "option name PlayStyle type combo default Normal var Solid var Normal var Active",
        "uciok",
    };
    for (const char* line : lines) PrintConsole(0, "%s\n", line);
    Print(2, "\n");
}

void SetOptionValue(const char* name, char* value) {
    char upper[INPUT_LINE_SIZE] = "";
    // A value too long for the copy is no keyword anyway.
    if (std::strlen(value) < sizeof upper) UpperCopy(upper, value);
    bool isTrue = std::strcmp(upper, "TRUE") == 0;
    int number = 0;
    if (std::strcmp(name, "HASH") == 0) {
        CopyCut(settings.hashSize, sizeof settings.hashSize, value);
    } else if (std::strcmp(name, "DRAWSCORE") == 0) {
        ReadInteger(value, number);
        settings.drawScore = number;
    } else if (std::strcmp(name, "PONDER") == 0) {
        // Accepted and ignored: under UCI the go command says whether to ponder.
    } else if (std::strcmp(name, "PLAYSTYLE") == 0) {
        if (std::strcmp(upper, "SOLID") == 0) settings.playStyle = 0;
        if (std::strcmp(upper, "NORMAL") == 0) settings.playStyle = 1;
        if (std::strcmp(upper, "ACTIVE") == 0) settings.playStyle = 2;
    } else if (std::strcmp(name, "USEBOOK") == 0) {
        if (isTrue) settings.useBook = true;
    } else if (std::strcmp(name, "USELEARNBOOK") == 0) {
        if (isTrue) settings.useLearnBook = true;
    } else if (std::strcmp(name, "LEARNINGMODE") == 0) {
        if (isTrue) settings.learningMode = true;
    } else if (std::strcmp(name, "NALIMOVCACHE") == 0) {
        ReadInteger(value, number);
        settings.tbCache = number;
    } else if (std::strcmp(name, "NALIMOVPATH") == 0) {
        CopyCut(settings.tbPath, sizeof settings.tbPath, value);
    } else {
        return;
    }
    Print(2, "%s ", value);
}

void SetOption(char* argument) {
    char* cursor = argument;
    char* word = NextUpperWord(&cursor);
    if (word != nullptr && std::strcmp(word, "NAME") == 0) {
        Print(2, "%s ", word);
        char* name = NextUpperWord(&cursor);
        if (name != nullptr) {
            Print(2, "%s ", name);
            word = NextUpperWord(&cursor);
            char* value = nullptr;
            if (word != nullptr && std::strcmp(word, "VALUE") == 0) {
                Print(2, "%s ", word);
                value = NextToken(&cursor, WORD_DELIMITERS);
            }
            if (value != nullptr) SetOptionValue(name, value);
        }
    }
    Print(2, "\n");
}

// Once per run: Hash and tablebase settings that come later wait for the next start of the
// program.
void IsReady(char*) {
    if (engineReady == 0) {
        SizeHashTables(settings.hashSize);
        AllocateHashTables();
        TbInit(settings.tbPath, settings.tbCache);
        engineReady = 1;
    }
    PrintConsole(0, "%s\n", "readyok");
    Print(2, "\n");
}

// Sets up the position the command names and returns the word that follows it (after a FEN,
// MOVES or nullptr). nullptr too, with the game position unchanged, when the command names no
// position that can be played.
char* SetUpPosition(char** cursor) {
    char* word = NextUpperWord(cursor);
    if (word == nullptr) return nullptr;
    if (std::strcmp(word, "STARTPOS") == 0) {
        Print(2, "%s ", word);
        FreePosition(shell.gamePosition);
        shell.gamePosition = NewGamePosition();
        return NextToken(cursor, WORD_DELIMITERS);
    }
    if (std::strcmp(word, "FEN") != 0) return nullptr;
    Print(2, "%s ", word);
    char fen[FEN_TEXT_SIZE];
    std::size_t length = 0;
    for (int field = 0; field < 4; ++field) {
        char* part = NextToken(cursor, WORD_DELIMITERS);
        if (part == nullptr) return nullptr;
        int written =
            std::snprintf(fen + length, sizeof fen - length, field > 0 ? " %s" : "%s", part);
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof fen - length) return nullptr;
        length += static_cast<std::size_t>(written);
    }
    Print(2, "%s ", fen);
    Position* pos = NewPositionFromFen(fen);
    if (pos == nullptr) {
        PrintConsole(0, "info string position rejected: %s\n", fen);
        return nullptr;
    }
    FreePosition(shell.gamePosition);
    shell.gamePosition = pos;
    // A six-field FEN's halfmove clock and move number are read past.
    do {
        word = NextUpperWord(cursor);
    } while (word != nullptr && std::strcmp(word, "MOVES") != 0);
    return word;
}

void PositionCommand(char* argument) {
    char* cursor = argument;
    char* word = SetUpPosition(&cursor);
    if (word != nullptr) UpperCopy(word, word);
    if (word != nullptr && std::strcmp(word, "MOVES") == 0) {
        Print(2, "%s ", word);
        Position& pos = *shell.gamePosition;
        // A move list longer than the history can hold is cut where the history is full.
        while (HistoryHasRoom(pos) && (word = NextToken(&cursor, WORD_DELIMITERS)) != nullptr) {
            Move move = ParseCoordinateMove(pos, word);
            if (move == 0) continue;
            Print(2, "%s ", word);
            MakeMove(pos, move);
        }
    }
    Print(2, "\n");
}

void Quit(char*) {
    Print(2, "\n");
    std::exit(0);
}

}  // namespace

const CommandRow uciCommands[9] = {
    {"UCI", Uci, false, false},
    {"SETOPTION", SetOption, false, false},
    {"ISREADY", IsReady, false, false},
    {"PONDERHIT", nullptr, true, false},
    {"POSITION", PositionCommand, false, false},
    {"STOP", nullptr, true, true},
    {"GO", nullptr, false, false},
    {"QUIT", Quit, true, true},
    {nullptr, nullptr, false, false},
};
