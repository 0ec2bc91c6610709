#include "shell/uci.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/rules.h"
#include "book/polyglot.h"
#include "book/probe.h"
#include "search/output.h"
#include "search/play.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "shell/resources.h"
#include "shell/state.h"

namespace {

constexpr int FEN_TEXT_SIZE = INPUT_LINE_SIZE;

// The next word in capitals; nullptr at the end.
char* NextUpperWord(char** cursor) {
    char* word = NextToken(cursor, WORD_DELIMITERS);
    if (word != nullptr) UpperCopy(word, word);
    return word;
}

// The limits the option lines announce. A client keeps to them; a number beyond them (a hash size
// of terabytes, a draw score past the mate scores) would stop the engine from working, so it is
// brought down to the maximum. Small numbers work as they are: a tiny hash size gets the tables'
// own minimum.
constexpr int HASH_MIN = 4;
constexpr int DRAW_SCORE_MAX = 900;
constexpr const char* playStyleWords[] = {"Solid", "Normal", "Active"};

const char* CheckWord(bool on) {
    return on ? "true" : "false";
}

// A spin option whose range takes in the value in force, should the configuration file have set
// one outside it.
void PrintSpinOption(const char* name, int value, int low, int high) {
    PrintConsole(0, "option name %s type spin default %d min %d max %d\n", name, value,
                 std::min(low, value), std::max(high, value));
}

// The defaults announced are the values the engine uses when the interface sends none: the
// built-in ones as the configuration file left them. An interface shows them as the values in
// force.
void Uci(char*) {
    std::signal(SIGINT, SIG_IGN);
    shell.forceMode = true;
    protocol.uciMode = true;
    PrintConsole(0, "%s %s_%s\n", "id name", ENGINE_NAME, ENGINE_VERSION);
    PrintConsole(0, "%s %s\n", "id author", ENGINE_AUTHOR);
    PrintConsole(0, "option name Ponder type check default true\n");
    PrintConsole(0, "option name UseBook type check default %s\n", CheckWord(settings.useBook));
    PrintConsole(0, "option name UseLearnBook type check default %s\n",
                 CheckWord(settings.useLearnBook));
    PrintConsole(0, "option name LearningMode type check default %s\n",
                 CheckWord(settings.learningMode));
    // The protocol's word for an empty string.
    PrintConsole(0, "option name BookFile type string default %s\n",
                 settings.bookFile[0] != '\0' ? settings.bookFile : "<empty>");
    PrintConsole(0, "option name BookBestMove type check default %s\n",
                 CheckWord(settings.bookBestMove));
    PrintConsole(0, "option name NalimovPath type string default %s\n",
                 settings.tbPath[0] != '\0' ? settings.tbPath : "<empty>");
    PrintSpinOption("NalimovCache", settings.tbCache, TB_CACHE_MIN_MB, TB_CACHE_MAX_MB);
    int hash = 0;
    ReadInteger(settings.hashSize, hash);
    PrintSpinOption("Hash", hash, HASH_MIN, HASH_MAX_MB);
    PrintSpinOption("Threads", settings.threads, 1, MAX_THREADS);
    PrintSpinOption("MultiPV", settings.multiPv, 1, MAX_MULTI_PV);
    PrintSpinOption("Move Overhead", settings.moveOverhead, 0, MAX_MOVE_OVERHEAD);
    PrintConsole(0, "option name Clear Hash type button\n");
    PrintSpinOption("DrawScore", settings.drawScore, 0, DRAW_SCORE_MAX);
    PrintConsole(0, "option name PlayStyle type combo default %s var Solid var Normal var Active\n",
                 playStyleWords[settings.playStyle]);
    PrintConsole(0, "option name UCI_Chess960 type check default %s\n",
                 CheckWord(settings.chess960));
    PrintConsole(0, "uciok\n");
}

// The value as a number within [low, high]; false, changing nothing, when it is no number.
bool ReadOptionNumber(const char* value, int low, int high, int& number) {
    if (!ReadInteger(value, number)) return false;
    number = std::clamp(number, low, high);
    return true;
}

// A check option's value: true or false, in any case; anything else changes nothing.
void ReadSwitch(const char* upper, bool& on) {
    if (std::strcmp(upper, "TRUE") == 0) on = true;
    if (std::strcmp(upper, "FALSE") == 0) on = false;
}

// value is the rest of the line, trimmed (nullptr when nothing follows VALUE): a directory name
// may hold spaces. Every option only sets its value here, so that it may arrive during a search;
// the hash tables and the tablebases follow between the command loop's steps.
void SetOptionValue(const char* name, char* value) {
    // A string option sent empty clears it, as does the protocol's word for the empty string.
    if (std::strcmp(name, "NALIMOVPATH") == 0) {
        const bool empty = value == nullptr || std::strcmp(value, "<empty>") == 0;
        const char* path = empty ? "" : value;
        // Interfaces send every option back with the value they were shown, the one in force:
        // that value says nothing of a user's choice.
        if (std::strcmp(path, settings.tbPath) == 0) return;
        CopyCut(settings.tbPath, sizeof settings.tbPath, path);
        settings.tbPathChosen = true;
        return;
    }
    if (value == nullptr) return;
    char upper[INPUT_LINE_SIZE] = "";
    // A value too long for the copy is no keyword anyway.
    if (std::strlen(value) < sizeof upper) UpperCopy(upper, value);
    int number = 0;
    if (std::strcmp(name, "HASH") == 0) {
        if (!ReadOptionNumber(value, INT_MIN, HASH_MAX_MB, number)) return;
        std::snprintf(settings.hashSize, sizeof settings.hashSize, "%d", number);
    } else if (std::strcmp(name, "THREADS") == 0) {
        if (!ReadOptionNumber(value, 1, MAX_THREADS, number)) return;
        settings.threads = number;
    } else if (std::strcmp(name, "MULTIPV") == 0) {
        if (!ReadOptionNumber(value, 1, MAX_MULTI_PV, number)) return;
        settings.multiPv = number;
    } else if (std::strcmp(name, "MOVE OVERHEAD") == 0) {
        if (!ReadOptionNumber(value, 0, MAX_MOVE_OVERHEAD, number)) return;
        settings.moveOverhead = number;
    } else if (std::strcmp(name, "DRAWSCORE") == 0) {
        if (!ReadOptionNumber(value, -DRAW_SCORE_MAX, DRAW_SCORE_MAX, number)) return;
        settings.drawScore = number;
    } else if (std::strcmp(name, "PONDER") == 0) {
        // Accepted and ignored: under UCI the go command says whether to ponder.
    } else if (std::strcmp(name, "PLAYSTYLE") == 0) {
        ReadPlayStyle(upper, settings.playStyle);
    } else if (std::strcmp(name, "USEBOOK") == 0) {
        ReadSwitch(upper, settings.useBook);
    } else if (std::strcmp(name, "USELEARNBOOK") == 0) {
        ReadSwitch(upper, settings.useLearnBook);
    } else if (std::strcmp(name, "LEARNINGMODE") == 0) {
        ReadSwitch(upper, settings.learningMode);
    } else if (std::strcmp(name, "BOOKBESTMOVE") == 0) {
        ReadSwitch(upper, settings.bookBestMove);
    } else if (std::strcmp(name, "NALIMOVCACHE") == 0) {
        if (!ReadOptionNumber(value, TB_CACHE_MIN_MB, TB_CACHE_MAX_MB, number)) return;
        settings.tbCache = number;
    } else if (std::strcmp(name, "UCI_CHESS960") == 0) {
        // Both ways: an interface that played Fischer random chess switches it off again.
        ReadSwitch(upper, protocol.chess960);
    }
}

// The book file: none, or the "<empty>" that interfaces send for an empty text, goes back to
// "opening.dat". The file is read at once, so that a fault in it is reported while the interface
// listens for the answer to its setting.
void SetBookFile(const char* value) {
    char path[sizeof settings.bookFile] = "";
    if (value != nullptr && std::strcmp(value, "<empty>") != 0) CopyCut(path, sizeof path, value);
    CopyCut(settings.bookFile, sizeof settings.bookFile, path);
    LoadPolyglotBook(settings.bookFile);
}

// setoption name NAME [value VALUE]: the name is every word up to "value" (Clear Hash has two),
// the value the rest of the line without the blanks around it (a path may hold spaces).
void SetOption(char* argument) {
    char* cursor = argument;
    char* word = NextUpperWord(&cursor);
    if (word == nullptr || std::strcmp(word, "NAME") != 0) return;
    char name[INPUT_LINE_SIZE] = "";
    char* value = nullptr;
    while ((word = NextUpperWord(&cursor)) != nullptr) {
        if (std::strcmp(word, "VALUE") == 0 && name[0] != '\0') {
            value = Trimmed(cursor);
            break;
        }
        if (name[0] != '\0') std::strcat(name, " ");
        std::strcat(name, word);
    }
    if (name[0] == '\0') return;
    if (std::strcmp(name, "BOOKFILE") == 0) {
        SetBookFile(value);
    } else if (std::strcmp(name, "CLEAR HASH") == 0) {
        RequestHashClear();
    } else {
        SetOptionValue(name, value);
    }
}

// The hash tables and the tablebases are built at the first isready (or go), once the options
// sent before it are in; the command loop applies later changes between its steps.
void IsReady(char*) {
    if (shell.uci.engineReady == 0) {
        BuildResources();
        shell.uci.engineReady = 1;
    }
    PrintConsole(0, "%s\n", "readyok");
}

// Sets up the position the command names in pos and returns the word that follows it (after a
// FEN, MOVES or nullptr). nullptr too, with pos nullptr, when the command names no position
// that can be played.
char* SetUpPosition(char** cursor, Position*& pos) {
    pos = nullptr;
    char* word = NextUpperWord(cursor);
    if (word == nullptr) return nullptr;
    if (std::strcmp(word, "STARTPOS") == 0) {
        pos = NewGamePosition(protocol.chess960);
        return NextToken(cursor, WORD_DELIMITERS);
    }
    if (std::strcmp(word, "FEN") != 0) return nullptr;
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
    pos = NewPositionFromFen(fen, protocol.chess960);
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
            MakeMove(*pos, move);
        }
    }
    if (pos != nullptr) {
        FreePosition(shell.gamePosition);
        shell.gamePosition = pos;
        ResetResignCountdown();
    }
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
    return true;
}

bool IsGoKeyword(const char* word) {
    constexpr const char* keywords[] = {"SEARCHMOVES", "PONDER",   "WTIME",     "BTIME",
                                        "WINC",        "BINC",     "MOVESTOGO", "DEPTH",
                                        "MOVETIME",    "INFINITE", "NODES",     "MATE"};
    for (const char* keyword : keywords) {
        if (std::strcmp(word, keyword) == 0) return true;
    }
    return false;
}

// GO's parameters: the search mode, the depth, the node and mate limits, the root moves and the
// clock variables for this move.
void ReadGoParameters(char* argument, Position& game) {
    const int side = static_cast<int>(game.side);
    searchLimits.searchMode = ModeThink;
    shell.uci.depthLimited = 0;
    searchLimits.fixedMoveTime = 0;
    searchLimits.nodeLimit = 0;
    searchLimits.mateLimit = 0;
    searchLimits.searchMoveCount = 0;
    bool clockGiven = false;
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
        int value = 0;
        // Times arrive in milliseconds, the clocks count centiseconds.
        if (std::strcmp(word, "PONDER") == 0 || std::strcmp(word, "INFINITE") == 0) {
            searchLimits.searchMode = ModeAnalyse;
        } else if (std::strcmp(word, "WTIME") == 0 || std::strcmp(word, "BTIME") == 0) {
            const int colour = word[0] == 'W' ? WHITE : BLACK;
            if (ReadGoValue(&cursor, value, unread) && colour == side) {
                searchLimits.periodTime = value / 10;
                searchLimits.timeLeft[side] = value / 10;
                clockGiven = true;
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
                // Depth N runs iterations 1 to N (the loop stops before depthLimit); iterations
                // beyond the deepest line the search can hold would add nothing.
                searchLimits.depthLimit = std::clamp(value, 1, MAX_PLY) + 1;
                shell.uci.depthLimited = 1;
                if (searchLimits.searchMode == ModeAnalyse) searchLimits.depthLimit = MAX_PLY;
            }
        } else if (std::strcmp(word, "MOVETIME") == 0) {
            // Below one centisecond is still a time limit, the shortest there is: 0 would mean
            // none, and the clock would take over.
            if (ReadGoValue(&cursor, value, unread)) {
                searchLimits.fixedMoveTime = FixedTimeWithMargin(value < 10 ? 1 : value / 10);
                clockGiven = true;
            }
        } else if (std::strcmp(word, "NODES") == 0) {
            if (ReadGoValue(&cursor, value, unread) && value > 0) searchLimits.nodeLimit = value;
        } else if (std::strcmp(word, "MATE") == 0) {
            if (ReadGoValue(&cursor, value, unread) && value > 0) searchLimits.mateLimit = value;
        } else if (std::strcmp(word, "SEARCHMOVES") == 0) {
            // The moves up to the next keyword; words that are no legal move are passed over.
            for (char* text = NextToken(&cursor, WORD_DELIMITERS); text != nullptr;
                 text = NextToken(&cursor, WORD_DELIMITERS)) {
                char upper[16] = "";
                if (std::strlen(text) < sizeof upper) UpperCopy(upper, text);
                if (IsGoKeyword(upper)) {
                    unread = text;
                    break;
                }
                const Move move = ParseCoordinateMove(game, text);
                if (move != 0 && IsMoveLegal(game, move) &&
                    searchLimits.searchMoveCount < MAX_MOVES) {
                    searchLimits.searchMoves[searchLimits.searchMoveCount++] = move;
                }
            }
        }
        // Every other word is ignored.
        word = unread;
        unread = nullptr;
        if (word != nullptr) {
            UpperCopy(word, word);
        } else {
            word = NextUpperWord(&cursor);
        }
    }
    // A node or mate limit without a clock is the only limit: the default clock would stop
    // the search before it.
    if ((searchLimits.nodeLimit != 0 || searchLimits.mateLimit != 0) && !clockGiven &&
        searchLimits.searchMode == ModeThink)
        searchLimits.fixedMoveTime = LONGEST_MOVE_TIME;
}

// The ponder word: the second word of searchResult.pvText when that line starts with the move
// played. A search that stopped while a new best move was being re-searched, or that did not
// iterate, leaves no line of its own behind the move, and no ponder word is sent.
bool FindPonderWord(const Position& game, Move move, char* word, std::size_t size) {
    char line[PV_TEXT_SIZE];
    CopyCut(line, sizeof line, searchResult.pvText);
    char* cursor = line;
    const char* first = NextToken(&cursor, " ");
    const char* second = NextToken(&cursor, " ");
    if (first == nullptr || second == nullptr || std::strcmp(first, MoveToText(game, move)) != 0)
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
    if (shell.uci.engineReady == 0) IsReady(nullptr);
    Position& game = *shell.gamePosition;
    // Mode, depth and clocks.
    ReadGoParameters(argument, game);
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
    const char* text = move != 0 ? MoveToText(game, move) : "0000";
    char ponder[16];
    if (move != 0 && !fromBook && FindPonderWord(game, move, ponder, sizeof ponder)) {
        Print(2, "bestmove %s ponder %s\n", text, ponder);
        PrintConsole(0, "bestmove %s ponder %s\n", text, ponder);
    } else {
        Print(2, "bestmove %s\n", text);
        PrintConsole(0, "bestmove %s\n", text);
    }
}

void PonderHit(char*) {
    if (shell.uci.depthLimited == 0) {
        searchLimits.searchMode = ModeThink;
    } else {
        searchControl.abortSearch = 1;
    }
}

void Quit(char*) {
    std::exit(0);
}

}  // namespace

const CommandRow uciCommands[9] = {
    {"UCI", Uci, false, false},
    // Only sets values: an interface may send an option while the engine thinks (see IsReady).
    {"SETOPTION", SetOption, true, false},
    // Answered during a search too: clients ask a thinking engine and wait for the answer.
    {"ISREADY", IsReady, true, false},
    {"PONDERHIT", PonderHit, true, false},
    {"POSITION", PositionCommand, false, false},
    {"STOP", nullptr, true, true},
    {"GO", Go, false, false},
    {"QUIT", Quit, true, true},
    {nullptr, nullptr, false, false},
};
