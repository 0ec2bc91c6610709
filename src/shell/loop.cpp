#include "shell/loop.h"

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "base/console.h"
#include "board/notation.h"
#include "egtb/tablebase.h"
#include "records/setup.h"
#include "search/hash.h"
#include "search/play.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "shell/state.h"
#include "shell/uci.h"
#include "shell/xboard.h"

namespace {

ParsedLine xboardParsed;
ParsedLine uciParsed;

// The common part of both parsers, on the first word of the line. The UCI parser turns the word to
// capitals after the move test, so that moves keep their case and commands are found in any case.
const ParsedLine* ParseWord(char* word, char** cursor, const CommandRow* table, bool upper,
                            ParsedLine& parsed) {
    // A full history takes no more moves; the word is then looked up as a command, which
    // refuses it as any other unknown word.
    if (shell.gamePosition != nullptr && HistoryHasRoom(*shell.gamePosition)) {
        Position& pos = *shell.gamePosition;
        Move move = ParseSanMove(pos, word);
        if (move == 0) move = ParseCoordinateMove(pos, word);
        if (move != 0) {
            parsed = ParsedLine{move, nullptr, false, false, nullptr};
            return &parsed;
        }
    }
    if (upper) UpperCopy(word, word);
    for (const CommandRow* row = table; row->name != nullptr; ++row) {
        if (std::strcmp(row->name, word) != 0) continue;
        parsed = ParsedLine{0, row->handler, row->runsWhileSearching, row->endsSearch,
                            NextToken(cursor, LINE_END_DELIMITERS)};
        return &parsed;
    }
    return nullptr;
}

void SelectXboard() {
    protocol.xboardMode = true;
    protocol.uciMode = false;
    std::signal(SIGINT, SIG_IGN);
}

void SelectUci() {
    protocol.uciMode = true;
    protocol.xboardMode = false;
    shell.forceMode = true;
    std::signal(SIGINT, SIG_IGN);
}

// What a line read during a search means for it; -1 when the search goes on and the clock
// decides.
int HandleParsedLine(const ParsedLine& parsed, std::uint32_t now) {
    if (parsed.move != 0) {
        switch (searchLimits.searchMode) {
            case ModePonder:
                if (parsed.move == ponderState.expectedMove) {
                    ponderState.ponderHit = 1;
                    searchLimits.searchMode = ModeThink;
                    searchControl.ponderHitTime = now;
                    return searchControl.lastPollTime >= searchControl.hardEnd
                               ? 1
                               : searchControl.stopAtPonderHit;
                }
                ponderState.ponderHit = 0;
                ponderState.receivedMove = parsed.move;
                return 1;
            case ModePredict:
                ponderState.receivedMove = parsed.move;
                return 1;
            case ModeAnalyse:
                // Under UCI an infinite go searches the game position itself, which must not
                // change under the search: the move is ignored there.
                if (protocol.uciMode) return -1;
                ExecuteLine(parsed);
                return 1;
            default:
                return -1;
        }
    }
    if (!parsed.runsWhileSearching) return -1;
    ExecuteLine(parsed);
    if (parsed.endsSearch) {
        searchLimits.searchMode = ModeStopped;
        return 1;
    }
    // force and ? raise abortSearch: stop now rather than at the node search's next test.
    return searchControl.abortSearch != 0 ? 1 : -1;
}

// A move entered starts the engine thinking when answerMoves is set and force mode is off.
void IdleStep(bool answerMoves) {
    if (protocol.xboardMode && shell.pendingPing != 0) {
        PrintConsole(0, "pong %d\n", shell.pendingPing);
        shell.pendingPing = 0;
    }
    char line[INPUT_LINE_SIZE];
    if (ReadLine(line, INPUT_LINE_SIZE) == 0) {
        shell.loopState = LoopQuit;
        return;
    }
    const ParsedLine* parsed = ParseLine(line);
    if (parsed == nullptr) return;
    ExecuteLine(*parsed);
    if (parsed->move != 0 && answerMoves && !shell.forceMode) shell.loopState = LoopThink;
}

// The end of input during a search has set the state to quit; the steps below keep it.
void ThinkStep() {
    PlayMove(*shell.gamePosition);
    if (shell.loopState == LoopQuit) return;
    shell.loopState = shell.noPonder || shell.forceMode ? LoopIdle : LoopPonder;
}

void PonderStep() {
    const int outcome = Ponder(*shell.gamePosition);
    if (shell.loopState == LoopQuit) return;
    if (outcome == 1) {
        shell.loopState = shell.forceMode ? LoopIdle : LoopThink;
    } else if (outcome == 2) {
        shell.loopState = shell.noPonder ? LoopIdle : LoopPonder;
    } else {
        shell.loopState = LoopIdle;
    }
}

}  // namespace

void ParseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "xb") == 0) SelectXboard();
        if (std::strcmp(argv[i], "uci") == 0) SelectUci();
    }
}

void PrintBanner() {
    Print(0, "\n");
    Print(0, " %s %s\n", ENGINE_NAME, ENGINE_VERSION);
    Print(0, " A chess engine for UCI and xboard interfaces.\n");
    Print(0, "\n");
    Print(0, " HT = %d KB\n", HashTablesKB());
    Print(0, " EGTB = %d\n", TbMaxPieces());
}

const ParsedLine* ParseLine(char* line) {
    if (protocol.uciMode) return ParseUciLine(line);
    char* cursor = line;
    char* word = NextToken(&cursor, WORD_DELIMITERS);
    if (word == nullptr) return nullptr;
    return ParseWord(word, &cursor, xboardCommands, false, xboardParsed);
}

const ParsedLine* ParseUciLine(char* line) {
    char* cursor = line;
    char* word = NextToken(&cursor, WORD_DELIMITERS);
    if (word == nullptr) return nullptr;
    Print(2, "Command : %s ", word);
    return ParseWord(word, &cursor, uciCommands, true, uciParsed);
}

void ExecuteLine(const ParsedLine& parsed) {
    if (parsed.move != 0) {
        MakeMove(*shell.gamePosition, parsed.move);
    } else if (parsed.handler != nullptr) {
        parsed.handler(parsed.argument);
    }
}

int HandleSearchLine(char* line, std::uint32_t now) {
    if (line == nullptr) {
        // The end of input: nothing will ever stop an analysis or a ponder search again, so the
        // search ends here and the command loop ends the program.
        shell.loopState = LoopQuit;
        searchLimits.searchMode = ModeStopped;
        return 1;
    }
    const ParsedLine* parsed = ParseLine(line);
    return parsed != nullptr ? HandleParsedLine(*parsed, now) : -1;
}

void CommandLoop() {
    searchControl.pollLineHandler = HandleSearchLine;
    shell.loopState = LoopIdle;
    shell.gamePosition = NewGamePosition();
    ResetResignCountdown();
    while (shell.loopState != LoopQuit) {
        switch (shell.loopState) {
            case LoopIdle:
                IdleStep(true);
                break;
            case LoopThink:
                ThinkStep();
                break;
            case LoopPonder:
                PonderStep();
                break;
            case LoopAnalyse:
                // A search that returns no move has read no input: wait for a line instead of
                // analysing the same position again and again. A move entered is played and
                // analysed, not answered.
                if (Analyse(*shell.gamePosition) == 0 && shell.loopState == LoopAnalyse) {
                    IdleStep(false);
                }
                break;
        }
        const char* result = GameResultText(*shell.gamePosition);
        if (result == nullptr) result = ResignationText(*shell.gamePosition);
        if (result != nullptr) Print(0, "%s\n", result);
    }
    FreePosition(shell.gamePosition);
    shell.gamePosition = nullptr;
}
