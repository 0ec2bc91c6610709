#include "shell/loop.h"

#include <cctype>
#include <climits>
#include <csignal>
#include <cstring>

#include "base/console.h"
#include "board/notation.h"
#include "egtb/tablebase.h"
#include "records/setup.h"
#include "search/hash.h"
#include "search/play.h"
#include "shell/state.h"
#include "shell/uci.h"
#include "shell/xboard.h"

namespace {

ParsedLine xboardParsed;
ParsedLine uciParsed;

char deferredLine[INPUT_LINE_SIZE];
bool lineDeferred = false;

// Coordinate notation: two squares and an optional promotion letter. Such a word is read as
// coordinates first: as algebraic notation a7a8b would name the pawn capture on b8.
bool LooksLikeCoordinates(const char* word) {
    const std::size_t length = std::strlen(word);
    return (length == 4 || length == 5) && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' &&
           word[1] <= '8' && word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

// Steps 2 to 4 of both parsers, on the first word of the line. The UCI parser turns the word to
// capitals after the move test, so that moves keep their case and commands are found in any case.
const ParsedLine* ParseWord(char* word, char** cursor, const CommandRow* table, bool upper,
                            ParsedLine& parsed) {
    // A full history takes no more moves; the word is then looked up as a command, which
    // refuses it as any other unknown word.
    if (shell.gamePosition != nullptr && HistoryHasRoom(*shell.gamePosition)) {
        Position& pos = *shell.gamePosition;
        const bool coordinates = LooksLikeCoordinates(word);
        Move move = coordinates ? ParseCoordinateMove(pos, word) : ParseSanMove(pos, word);
        if (move == 0)
            move = coordinates ? ParseSanMove(pos, word) : ParseCoordinateMove(pos, word);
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
    // A game as long as the record can hold takes no further move: the interface is told, for
    // the engine would otherwise play on in another position than the interface's.
    if (shell.gamePosition != nullptr && !HistoryHasRoom(*shell.gamePosition) && !upper)
        Print(0, "tellusererror the game is longer than %d moves: %s refused\n", HISTORY_SIZE - 1,
              word);
    return nullptr;
}

void SelectXboard() {
    shell.xboardMode = true;
    shell.uciMode = false;
    std::signal(SIGINT, SIG_IGN);
}

void SelectUci() {
    shell.uciMode = true;
    shell.xboardMode = false;
    shell.forceMode = true;
    std::signal(SIGINT, SIG_IGN);
}

// A ping that came while the engine was idle or thinking on its own move is answered as soon as
// the loop is between steps: after the move.
void AnswerPendingPing() {
    if (shell.xboardMode && shell.pendingPing != 0) {
        PrintConsole(0, "pong %d\n", shell.pendingPing);
        shell.pendingPing = 0;
    }
}

// A move entered starts the engine thinking when answerMoves is set and force mode is off.
void IdleStep(bool answerMoves) {
    char line[INPUT_LINE_SIZE];
    if (lineDeferred) {
        std::memcpy(line, deferredLine, sizeof line);
        lineDeferred = false;
    } else {
        bool truncated = false;
        if (ReadWholeLine(line, INPUT_LINE_SIZE, truncated) == 0) {
            shell.loopState = LoopQuit;
            return;
        }
        // Part of a line is not what the interface meant: a cut move list would set up another
        // position than the one it gave.
        if (truncated) {
            if (shell.uciMode) {
                PrintConsole(0, "info string line rejected: longer than %d characters\n",
                             INPUT_LINE_SIZE - 2);
            } else {
                Print(0, "tellusererror line longer than %d characters\n", INPUT_LINE_SIZE - 2);
            }
            return;
        }
    }
    const ParsedLine* parsed = ParseLine(line);
    if (parsed == nullptr) return;
    ExecuteLine(*parsed);
    if (parsed->move != 0 && answerMoves && !shell.forceMode) shell.loopState = LoopThink;
}

// The end of input during a search has set the state to quit; the steps below keep it.
void ThinkStep() {
    ApplyEngineClocks(static_cast<int>(shell.gamePosition->side));
    PlayMove(*shell.gamePosition);
    if (shell.loopState == LoopQuit) return;
    shell.loopState = shell.noPonder || shell.forceMode ? LoopIdle : LoopPonder;
}

void PonderStep() {
    ApplyEngineClocks(static_cast<int>(shell.gamePosition->side ^ 1));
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

// An analysis that ended by itself (no move, a depth limit, a mate found) leaves the position
// as it was: wait for a line instead of analysing the same position again and again. A move
// entered is played and analysed, not answered. A command that stopped the analysis runs now,
// and the analysis resumes on the position it leaves.
void AnalyseStep() {
    const Position* before = shell.gamePosition;
    const std::uint64_t key = before->hashKey;
    const int ply = before->ply;
    Analyse(*shell.gamePosition);
    const bool unchanged =
        shell.gamePosition == before && before->hashKey == key && before->ply == ply;
    if ((unchanged || lineDeferred) && shell.loopState == LoopAnalyse) IdleStep(false);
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
    if (shell.uciMode) return ParseUciLine(line);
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

void DeferLine(const char* line) {
    CopyCut(deferredLine, sizeof deferredLine, line);
    lineDeferred = true;
}

void CommandLoop() {
    shell.loopState = LoopIdle;
    shell.gamePosition = NewGamePosition();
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
                AnalyseStep();
                break;
        }
        // Result lines belong to the xboard protocol; under UCI the interface judges the game.
        if (!shell.uciMode) {
            if (const char* result = GameResultText(*shell.gamePosition)) Print(0, "%s\n", result);
        }
        AnswerPendingPing();
    }
    FreePosition(shell.gamePosition);
    shell.gamePosition = nullptr;
}
