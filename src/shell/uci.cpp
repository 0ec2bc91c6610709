#include "shell/uci.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "board/notation.h"
#include "book/probe.h"
#include "egtb/tablebase.h"
#include "records/setup.h"
#include "search/hash.h"
#include "search/output.h"
#include "search/play.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "shell/state.h"

UciState uciState;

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
    protocol.uciMode = true;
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
        "option name UCI_Chess960 type check default false",
        "uciok",
    };
    for (const char* line : lines) PrintConsole(0, "%s\n", line);
    Print(2, "\n");
}

// The largest values the option lines announce. A client keeps to them; a number beyond them (a
// hash size of terabytes, a draw score past the mate scores) would stop the engine from working,
// so it is brought down to the maximum. Small numbers work as they are: a tiny hash size gets the
// tables' own minimum, a cache size of 0 or less keeps the tablebase default.
constexpr int HASH_MAX = 512;
constexpr int CACHE_MAX = 64;
constexpr int DRAW_SCORE_MAX = 900;

// The value as a number within [low, high]; false, changing nothing, when it is no number.
bool ReadOptionNumber(const char* value, int low, int high, int& number) {
    if (!ReadInteger(value, number)) return false;
    number = std::clamp(number, low, high);
    return true;
}

void SetOptionValue(const char* name, char* value) {
    char upper[INPUT_LINE_SIZE] = "";
    // A value too long for the copy is no keyword anyway.
    if (std::strlen(value) < sizeof upper) UpperCopy(upper, value);
    bool isTrue = std::strcmp(upper, "TRUE") == 0;
    int number = 0;
    if (std::strcmp(name, "HASH") == 0) {
        if (!ReadOptionNumber(value, INT_MIN, HASH_MAX, number)) return;
        std::snprintf(settings.hashSize, sizeof settings.hashSize, "%d", number);
    } else if (std::strcmp(name, "DRAWSCORE") == 0) {
        if (!ReadOptionNumber(value, -DRAW_SCORE_MAX, DRAW_SCORE_MAX, number)) return;
        settings.drawScore = number;
    } else if (std::strcmp(name, "PONDER") == 0) {
        // Accepted and ignored: under UCI the go command says whether to ponder.
    } else if (std::strcmp(name, "PLAYSTYLE") == 0) {
        ReadPlayStyle(upper, settings.playStyle);
    } else if (std::strcmp(name, "USEBOOK") == 0) {
        if (isTrue) settings.useBook = true;
    } else if (std::strcmp(name, "USELEARNBOOK") == 0) {
        if (isTrue) settings.useLearnBook = true;
    } else if (std::strcmp(name, "LEARNINGMODE") == 0) {
        if (isTrue) settings.learningMode = true;
    } else if (std::strcmp(name, "NALIMOVCACHE") == 0) {
        if (!ReadOptionNumber(value, INT_MIN, CACHE_MAX, number)) return;
        settings.tbCache = number;
    } else if (std::strcmp(name, "NALIMOVPATH") == 0) {
        CopyCut(settings.tbPath, sizeof settings.tbPath, value);
    } else if (std::strcmp(name, "UCI_CHESS960") == 0) {
        // Both ways: an interface that played Fischer random chess switches it off again.
        if (!isTrue && std::strcmp(upper, "FALSE") != 0) return;
        protocol.chess960 = isTrue;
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
    if (uciState.engineReady == 0) {
        SizeHashTables(settings.hashSize);
        AllocateHashTables();
        TbInit(settings.tbPath, settings.tbCache);
        uciState.engineReady = 1;
    }
    PrintConsole(0, "%s\n", "readyok");
    Print(2, "\n");
}

// Sets up the position the command names in pos and returns the word that follows it (after a
// FEN, MOVES or nullptr). nullptr too, with pos nullptr, when the command names no position
// that can be played.
char* SetUpPosition(char** cursor, Position*& pos) {
    pos = nullptr;
    char* word = NextUpperWord(cursor);
    if (word == nullptr) return nullptr;
    if (std::strcmp(word, "STARTPOS") == 0) {
        Print(2, "%s ", word);
        pos = NewGamePosition();
        return NextToken(cursor, WORD_DELIMITERS);
    }
    if (std::strcmp(word, "FEN") != 0) return nullptr;
    Print(2, "%s ", word);
    char fen[FEN_TEXT_SIZE];
    std::size_t length = 0;
    for (int field = 0; field < 4; ++field) {
        char* part = NextToken(cursor, WORD_DELIMITERS);
        if (part == nullptr) {
            PrintConsole(0, "info string position rejected: too few FEN fields\n");
            return nullptr;
        }
        int written =
            std::snprintf(fen + length, sizeof fen - length, field > 0 ? " %s" : "%s", part);
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof fen - length) return nullptr;
        length += static_cast<std::size_t>(written);
    }
    Print(2, "%s ", fen);
    pos = NewPositionFromFen(fen);
    if (pos == nullptr) {
        PrintConsole(0, "info string position rejected: %s\n", fen);
        return nullptr;
    }
    // A six-field FEN's halfmove clock and move number are read past.
    do {
        word = NextUpperWord(cursor);
    } while (word != nullptr && std::strcmp(word, "MOVES") != 0);
    return word;
}

// The game position is replaced only by a position set up whole: a move list longer than a
// record can hold is refused, and the old position stays, as for an impossible position.
void PositionCommand(char* argument) {
    char* cursor = argument;
    Position* pos = nullptr;
    char* word = SetUpPosition(&cursor, pos);
    if (word != nullptr) UpperCopy(word, word);
    if (pos != nullptr && word != nullptr && std::strcmp(word, "MOVES") == 0) {
        Print(2, "%s ", word);
        while ((word = NextToken(&cursor, WORD_DELIMITERS)) != nullptr) {
            if (!HistoryHasRoom(*pos)) {
                PrintConsole(0, "info string position rejected: more than %d moves\n",
                             HISTORY_SIZE - 1);
                FreePosition(pos);
                pos = nullptr;
                break;
            }
            Move move = ParseCoordinateMove(*pos, word);
            if (move == 0) continue;
            Print(2, "%s ", word);
            MakeMove(*pos, move);
        }
    }
    if (pos != nullptr) {
        FreePosition(shell.gamePosition);
        shell.gamePosition = pos;
        ResetResignCountdown();
    }
    Print(2, "\n");
}

// The value word of a GO parameter. False when there is none, or when the word is no number:
// it is then left in unread for the caller to take as the next keyword (go wtime infinite
// still searches without end).
bool ReadGoValue(char** cursor, int& value, char*& unread) {
    char* word = NextToken(cursor, WORD_DELIMITERS);
    if (word == nullptr) return false;
    if (!ReadInteger(word, value)) {
        unread = word;
        return false;
    }
    Print(2, "%s ", word);
    return true;
}

bool IsGoKeyword(const char* word) {
    constexpr const char* keywords[] = {"SEARCHMOVES", "PONDER",  "WTIME",     "BTIME",
                                        "WINC",        "BINC",    "MOVESTOGO", "DEPTH",
                                        "MOVETIME",    "INFINITE"};
    for (const char* keyword : keywords) {
        if (std::strcmp(word, keyword) == 0) return true;
    }
    return false;
}

// GO's parameters: the search mode, the depth and the clock variables for this move.
void ReadGoParameters(char* argument, int side) {
    searchLimits.searchMode = ModeThink;
    uciState.depthLimited = 0;
    searchLimits.fixedMoveTime = 0;
    // The clocks start from their defaults; the parameters below set what the GUI sends.
    const SearchLimits defaults;
    searchLimits.movesPerPeriod = defaults.movesPerPeriod;
    searchLimits.movesToGo[WHITE] = searchLimits.movesToGo[BLACK] = defaults.movesPerPeriod;
    searchLimits.depthLimit = defaults.depthLimit;
    searchLimits.periodTime = defaults.periodTime;
    searchLimits.timeLeft[WHITE] = searchLimits.timeLeft[BLACK] = defaults.periodTime;
    searchLimits.increment = defaults.increment;
    char* cursor = argument;
    char* unread = nullptr;
    for (char* word = NextUpperWord(&cursor); word != nullptr;) {
        if (IsGoKeyword(word)) Print(2, "%s ", word);
        int value = 0;
        // Times arrive in milliseconds, the clocks count centiseconds.
        if (std::strcmp(word, "PONDER") == 0 || std::strcmp(word, "INFINITE") == 0) {
            searchLimits.searchMode = ModeAnalyse;
        } else if (std::strcmp(word, "WTIME") == 0 || std::strcmp(word, "BTIME") == 0) {
            const int colour = word[0] == 'W' ? WHITE : BLACK;
            if (ReadGoValue(&cursor, value, unread) && colour == side) {
                searchLimits.periodTime = value / 10;
                searchLimits.timeLeft[side] = value / 10;
            }
        } else if (std::strcmp(word, "WINC") == 0 || std::strcmp(word, "BINC") == 0) {
            // The side to move's own searchLimits.increment; a go without one has none.
            const int colour = word[0] == 'W' ? WHITE : BLACK;
            if (ReadGoValue(&cursor, value, unread) && colour == side && value / 10 > 0)
                searchLimits.increment = value / 10;
        } else if (std::strcmp(word, "MOVESTOGO") == 0) {
            if (ReadGoValue(&cursor, value, unread) && value > 0) {
                searchLimits.movesPerPeriod = value;
                searchLimits.movesToGo[WHITE] = searchLimits.movesToGo[BLACK] = value;
            }
        } else if (std::strcmp(word, "DEPTH") == 0) {
            if (ReadGoValue(&cursor, value, unread)) {
                // Iterations beyond the deepest line the search can hold would add nothing.
                searchLimits.depthLimit = value < 4 ? 4 : value > MAX_PLY ? MAX_PLY : value;
                uciState.depthLimited = 1;
                if (searchLimits.searchMode == ModeAnalyse) searchLimits.depthLimit = MAX_PLY;
            }
        } else if (std::strcmp(word, "MOVETIME") == 0) {
            // Below one centisecond is still a time limit, the shortest there is: 0 would mean
            // none, and the clock would take over.
            if (ReadGoValue(&cursor, value, unread))
                searchLimits.fixedMoveTime = FixedTimeWithMargin(value < 10 ? 1 : value / 10);
        }
        // SEARCHMOVES and its moves, NODES, MATE and every other word are ignored.
        word = unread;
        unread = nullptr;
        if (word != nullptr) {
            UpperCopy(word, word);
        } else {
            word = NextUpperWord(&cursor);
        }
    }
}

// The ponder word: the second word of searchResult.pvText when that line starts with the move
// played. A search that stopped while a new best move was being re-searched, or that did not
// iterate, leaves no line of its own behind the move, and no ponder word is sent.
bool FindPonderWord(Move move, char* word, std::size_t size) {
    char line[PV_TEXT_SIZE];
    CopyCut(line, sizeof line, searchResult.pvText);
    char* cursor = line;
    const char* first = NextToken(&cursor, " ");
    const char* second = NextToken(&cursor, " ");
    if (first == nullptr || second == nullptr || std::strcmp(first, MoveToText(move)) != 0)
        return false;
    CopyCut(word, size, second);
    return true;
}

// The protocol allows no bestmove of an infinite or ponder search before stop or ponderhit.
// A search that ended by itself (depth reached, mate found, nothing to search) waits for one of
// them here, executing what may run during a search (isready, quit) and dropping the rest, moves
// included: the game position stays as the search found it.
void AwaitStopOrPonderHit() {
    char line[INPUT_LINE_SIZE];
    while (searchLimits.searchMode == ModeAnalyse && searchControl.abortSearch == 0) {
        bool truncated = false;
        if (ReadWholeLine(line, INPUT_LINE_SIZE, truncated) == 0) {
            shell.loopState = LoopQuit;
            return;
        }
        if (truncated) continue;
        const ParsedLine* parsed = ParseUciLine(line);
        if (parsed == nullptr || !parsed->runsWhileSearching) continue;
        ExecuteLine(*parsed);
        if (parsed->endsSearch) searchLimits.searchMode = ModeStopped;
    }
}

void Go(char* argument) {
    // Hash tables on the first GO.
    if (uciState.engineReady == 0) IsReady(nullptr);
    Position& game = *shell.gamePosition;
    // Mode, depth and clocks.
    ReadGoParameters(argument, static_cast<int>(game.side));
    Print(2, "\n");
    // The book, while the side to move has not missed three times in a row.
    searchResult.pvText[0] = '\0';
    searchControl.abortSearch = 0;
    // UCI has no resignation: a lost position is played on with a legal move. The countdown of
    // the resign rule never runs out here.
    ResetResignCountdown();
    Move move = ProbeBookCounted(game);
    const bool fromBook = move != 0;
    // The search runs on the game position itself; nothing that arrives meanwhile may change
    // that position (a move is dropped by the polling and by the wait below). A book move of a
    // ponder or infinite go waits for stop or ponderhit too.
    if (!fromBook) move = Think(game);
    AwaitStopOrPonderHit();
    searchLimits.searchMode = ModeThink;
    // No move at all is sent as the protocol's null move: a1a1 would read as a move.
    const char* text = move != 0 ? MoveToText(move) : "0000";
    char ponder[16];
    if (move != 0 && !fromBook && FindPonderWord(move, ponder, sizeof ponder)) {
        Print(2, "bestmove %s ponder %s\n", text, ponder);
        PrintConsole(0, "bestmove %s ponder %s\n", text, ponder);
    } else {
        Print(2, "bestmove %s\n", text);
        PrintConsole(0, "bestmove %s\n", text);
    }
}

void PonderHit(char*) {
    if (uciState.depthLimited == 0) {
        searchLimits.searchMode = ModeThink;
    } else {
        searchControl.abortSearch = 1;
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
    // Answered during a search too: clients ask a thinking engine and wait for the answer.
    {"ISREADY", IsReady, true, false},
    {"PONDERHIT", PonderHit, true, false},
    {"POSITION", PositionCommand, false, false},
    {"STOP", nullptr, true, true},
    {"GO", Go, false, false},
    {"QUIT", Quit, true, true},
    {nullptr, nullptr, false, false},
};
