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
#include "shell/options.h"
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

// The defaults announced are the values the engine uses when the interface sends none: the
// built-in ones as the configuration file left them. An interface shows them as the values in
// force.
void Uci(char*) {
    std::signal(SIGINT, SIG_IGN);
    shell.forceMode = true;
    protocol.uciMode = true;
    shell.uciChosen = true;
    PrintConsole(0, "%s %s_%s\n", "id name", ENGINE_NAME, ENGINE_VERSION);
    PrintConsole(0, "%s %s\n", "id author", ENGINE_AUTHOR);
    PrintUciOptions();
    PrintConsole(0, "uciok\n");
}

// setoption name NAME [value VALUE]: the name is every word up to "value" (Clear Hash has two),
// the value the rest of the line without the blanks around it (a path may hold spaces). Every
// option only sets its value here, so that it may arrive during a search; the hash tables and
// the tablebases follow before the next search or isready.
void SetOptionCommand(char* argument) {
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
    if (const OptionRow* row = FindUciOption(name)) SetOption(*row, value, OptionSource::Uci);
}

// The hash tables and the tablebases are built at the first isready (or go), once the options
// sent before it are in; later changes are applied at the next isready or go.
void IsReady(char*) {
    PrepareResources();
    PrintConsole(0, "%s\n", "readyok");
}

// Sets up the position the command names in pos and returns the word that follows it (after a
// FEN, MOVES or nullptr). nullptr too, with pos nullptr, when the command names no position
// that can be played.
char* SetUpPosition(char** cursor, Position*& pos) {
    pos = nullptr;
    char* word = NextUpperWord(cursor);
    if (word != nullptr && std::strcmp(word, "STARTPOS") == 0) {
        pos = NewGamePosition(protocol.chess960);
        return NextToken(cursor, WORD_DELIMITERS);
    }
    if (word == nullptr || std::strcmp(word, "FEN") != 0) {
        PrintConsole(0, "info string position rejected: startpos or fen expected\n");
        return nullptr;
    }
    char fen[FEN_TEXT_SIZE];
    std::size_t length = 0;
    // The four fields that set the position up, then the half-move clock and the move number
    // where they are given; any further words before "moves" are read past.
    constexpr int REQUIRED_FIELDS = 4;
    constexpr int FEN_FIELDS = 6;
    for (int field = 0;; ++field) {
        word = field < REQUIRED_FIELDS ? NextToken(cursor, WORD_DELIMITERS) : NextUpperWord(cursor);
        if (word == nullptr && field < REQUIRED_FIELDS) {
            PrintConsole(0, "info string position rejected: too few FEN fields\n");
            return nullptr;
        }
        if (word == nullptr || (field >= REQUIRED_FIELDS && std::strcmp(word, "MOVES") == 0)) break;
        if (field >= FEN_FIELDS) continue;
        int written =
            std::snprintf(fen + length, sizeof fen - length, field > 0 ? " %s" : "%s", word);
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof fen - length) return nullptr;
        length += static_cast<std::size_t>(written);
    }
    pos = NewPositionFromFen(fen, protocol.chess960);
    if (pos == nullptr) {
        PrintConsole(0, "info string position rejected: %s\n", fen);
        return nullptr;
    }
    return word;
}

// The game position is replaced only by a position set up whole: a move list longer than a
// record can hold is refused, as an impossible position is. A refused position leaves none to
// search: the one before it is not what the interface shows, and a move found there would be
// played in the interface's position (see Go).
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
        AdoptGamePosition(pos);
    } else {
        RefuseGamePosition();
    }
}

// What a game leaves behind goes: the tables are emptied where the tables are built (at the next
// isready or go, between commands, by every processor), and what the last searches noted for the
// next is forgotten. A search after it is then the one a fresh engine makes. The position stays
// until the next position command, which interfaces send after this one.
void UciNewGame(char*) {
    RequestHashClear();
    ForgetLastGame();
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
    searchControl.searchMode = ModeThink;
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
            searchControl.searchMode = ModeAnalyse;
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
                if (searchControl.searchMode == ModeAnalyse) searchLimits.depthLimit = MAX_PLY;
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
    // A depth, node or mate limit without a clock is the only limit: the default clock stopped
    // go depth 30 at depth 12 after eight seconds, and a fixed-depth result depended on the
    // machine's speed and load. Only stop ends such a search early.
    const bool limited =
        shell.uci.depthLimited != 0 || searchLimits.nodeLimit != 0 || searchLimits.mateLimit != 0;
    if (limited && !clockGiven && searchControl.searchMode == ModeThink)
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
    while (searchControl.searchMode == ModeAnalyse && searchControl.abortSearch == 0) {
        bool truncated = false;
        if (ReadWholeLine(line, INPUT_LINE_SIZE, truncated) == 0) {
            shell.loopState = LoopQuit;
            return;
        }
        if (truncated) continue;
        const ParsedLine* parsed = ParseUciLine(line);
        if (parsed == nullptr || !parsed->runsWhileSearching) continue;
        ExecuteLine(*parsed);
        if (parsed->endsSearch) searchControl.searchMode = ModeStopped;
    }
}

// The answer to a go without a position: the null move, once stop or ponderhit came where the
// protocol asks for them, and why.
void AnswerWithoutPosition() {
    searchControl.abortSearch = 0;
    PrintConsole(0, "info string no position to search: the last position command was refused\n");
    AwaitStopOrPonderHit();
    searchControl.searchMode = ModeThink;
    Print(2, "bestmove 0000\n");
    PrintConsole(0, "bestmove 0000\n");
}

void Go(char* argument) {
    // The tables as the options sent since the last isready ask for them.
    PrepareResources(ResourceMoment::SearchStart);
    Position& game = *shell.gamePosition;
    // Mode, depth and clocks.
    ReadGoParameters(argument, game);
    if (shell.positionRefused) {
        AnswerWithoutPosition();
        return;
    }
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
    if (!fromBook) move = Think(game, shell.lineReadAt);
    AwaitStopOrPonderHit();
    searchControl.searchMode = ModeThink;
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
        searchControl.searchMode = ModeThink;
    } else {
        searchControl.abortSearch = 1;
    }
}

// The command loop ends, and the program with it, once the search that may be running has
// stopped: the shell that started the workers ends them.
void Quit(char*) {
    shell.loopState = LoopQuit;
}

// Until a uci handshake has chosen the protocol, an interface that speaks xboard may still say
// so; afterwards the word is an unknown command, which UCI ignores.
void SwitchToXboard(char*) {
    if (!shell.uciChosen) SelectXboardProtocol();
}

}  // namespace

const CommandRow uciCommands[11] = {
    {"UCI", Uci, false, false},
    // Only sets values: an interface may send an option while the engine thinks (see IsReady).
    {"SETOPTION", SetOptionCommand, true, false},
    // Answered during a search too: clients ask a thinking engine and wait for the answer.
    {"ISREADY", IsReady, true, false},
    {"PONDERHIT", PonderHit, true, false},
    {"POSITION", PositionCommand, false, false},
    {"STOP", nullptr, true, true},
    {"GO", Go, false, false},
    {"QUIT", Quit, true, true},
    {"UCINEWGAME", UciNewGame, false, false},
    // An xboard interface that starts the engine without the xb argument says so first.
    {"XBOARD", SwitchToXboard, false, false},
    {nullptr, nullptr, false, false},
};
