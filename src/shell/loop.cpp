#include "shell/loop.h"

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/console.h"
#include "board/fen.h"
#include "board/notation.h"
#include "book/learn.h"
#include "book/makebook.h"
#include "book/probe.h"
#include "egtb/tablebase.h"
#include "records/setup.h"
#include "search/hash.h"
#include "search/play.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "shell/resources.h"
#include "shell/state.h"
#include "shell/uci.h"
#include "shell/xboard.h"

namespace {

ParsedLine xboardParsed;
ParsedLine uciParsed;

char deferredLine[INPUT_LINE_SIZE];
bool lineDeferred = false;
// The last line read during a search, before the parser cut it.
char pollLineCopy[INPUT_LINE_SIZE];

// Coordinate notation: two squares and an optional promotion letter. Such a word is read as
// coordinates first: as algebraic notation a7a8b would name the pawn capture on b8.
bool LooksLikeCoordinates(const char* word) {
    const std::size_t length = std::strlen(word);
    return (length == 4 || length == 5) && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' &&
           word[1] <= '8' && word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

// Two squares with a dash or a capture mark between them and an optional promotion, as the help
// shows moves (g1-f3, e7xd8=Q): written into plain coordinates (g1f3, e7d8q), false when the word
// has another form.
bool LongAlgebraicToCoordinates(const char* word, char* coordinates) {
    const std::size_t length = std::strlen(word);
    if (length < 5 || length > 7 || (word[2] != '-' && word[2] != 'x')) return false;
    char joined[8] = {word[0], word[1], word[3], word[4], '\0', '\0', '\0', '\0'};
    if (!LooksLikeCoordinates(joined)) return false;
    const char* promotion = word + 5;
    if (*promotion == '=') ++promotion;
    if (*promotion != '\0') {
        if (promotion[1] != '\0' || std::strchr("QRBNqrbn", *promotion) == nullptr) return false;
        joined[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(*promotion)));
    }
    std::memcpy(coordinates, joined, sizeof joined);
    return true;
}

// Whether the word has the form of a move in one of the notations read (coordinates, algebraic
// notation, castling), legal or not: such a word that is no legal move is answered as an illegal
// move, not as an unknown command. Marks of check and comment at its end are allowed.
bool LooksLikeMove(const char* word) {
    char coordinates[8];
    if (LooksLikeCoordinates(word) || LongAlgebraicToCoordinates(word, coordinates)) return true;
    std::size_t length = std::strlen(word);
    while (length > 0 && std::strchr("+#!?", word[length - 1]) != nullptr) --length;
    const std::string_view text(word, length);
    for (const std::string_view castling : {"O-O", "O-O-O", "0-0", "0-0-0", "o-o", "o-o-o"})
        if (text == castling) return true;
    // [piece] [file] [rank] [x] square [[=] promotion]
    std::size_t i = 0;
    if (i < length && std::strchr("KQRBN", word[i]) != nullptr) ++i;
    const std::size_t squareEnd = [&] {
        for (std::size_t end = length; end >= i + 2; --end) {
            if (word[end - 2] >= 'a' && word[end - 2] <= 'h' && word[end - 1] >= '1' &&
                word[end - 1] <= '8')
                return end;
        }
        return std::size_t{0};
    }();
    if (squareEnd == 0) return false;
    // Between the piece and the target square: at most a file, a rank and a capture mark.
    const std::size_t from = i;
    const std::size_t to = squareEnd - 2;
    if (to - from > 3) return false;
    for (std::size_t k = from; k < to; ++k) {
        const char c = word[k];
        if (!((c >= 'a' && c <= 'h') || (c >= '1' && c <= '8') || c == 'x')) return false;
    }
    // After it: nothing, or a promotion piece with or without '='.
    std::size_t k = squareEnd;
    if (k < length && word[k] == '=') ++k;
    if (k < length && std::strchr("QRBNqrbn", word[k]) != nullptr) ++k;
    return k == length;
}

// Commands of the xboard protocol that this engine has no use for, or that come only after
// features it does not announce, but that an interface may send all the same: they are taken in
// silence. XBoard reads an error answer loosely, as the refusal of the last move.
bool IsSilentXboardCommand(const char* word) {
    constexpr const char* commands[] = {
        "accepted", "rejected", "random", "computer", "name",  "rating",  "ics",     "hint",
        "draw",     "nps",      "pause",  "resume",   ".",     "exclude", "include", "setscore",
        "lift",     "put",      "hover",  "partner",  "ptell", "holding",
    };
    for (const char* command : commands)
        if (std::strcmp(word, command) == 0) return true;
    return false;
}

// The word as an answer quotes it: at most QUOTED_WORD_SIZE - 1 characters, and a byte that is
// no printable character (binary input, a terminal's control sequence) as '?'.
constexpr int QUOTED_WORD_SIZE = 65;

const char* QuotedWord(const char* word, char* quoted) {
    int length = 0;
    for (; word[length] != '\0' && length < QUOTED_WORD_SIZE - 1; ++length) {
        const auto c = static_cast<unsigned char>(word[length]);
        quoted[length] = c > ' ' && c < 0x7F ? static_cast<char>(c) : '?';
    }
    quoted[length] = '\0';
    return quoted;
}

// The xboard answer to a word that is neither a move of the game nor a command, which the
// protocol asks for so that the interface knows it was not done.
void AnswerUnknownXboardWord(const char* word) {
    const Position* game = shell.gamePosition;
    if (IsSilentXboardCommand(word)) return;
    char quoted[QUOTED_WORD_SIZE];
    QuotedWord(word, quoted);
    const bool move = LooksLikeMove(word);
    if (shell.positionRefused && move) {
        Print(0, "Illegal move (no position): %s\n", quoted);
    } else if (game != nullptr && !HistoryHasRoom(*game)) {
        // A game as long as the record can hold takes no further move: the interface is told,
        // for the engine would otherwise play on in another position than the interface's.
        Print(0, "tellusererror the game is longer than %d moves: %s refused\n", HISTORY_SIZE - 1,
              quoted);
    } else if (move) {
        Print(0, "Illegal move: %s\n", quoted);
    } else {
        Print(0, "Error (unknown command): %s\n", quoted);
    }
}

// The move the word names in the game position, in any notation read; 0 when it names none.
// Coordinates are tried first: as algebraic notation a7a8b would name the pawn capture on b8.
Move ParseMoveWord(Position& pos, const char* word) {
    char coordinates[8];
    if (LongAlgebraicToCoordinates(word, coordinates)) return ParseCoordinateMove(pos, coordinates);
    const bool plain = LooksLikeCoordinates(word);
    const Move move = plain ? ParseCoordinateMove(pos, word) : ParseSanMove(pos, word);
    if (move != 0) return move;
    return plain ? ParseSanMove(pos, word) : ParseCoordinateMove(pos, word);
}

// The common part of both parsers, on the first word of the line. The UCI parser turns the word to
// capitals after the move test, so that moves keep their case and commands are found in any case.
const ParsedLine* ParseWord(char* word, char** cursor, const CommandRow* table, bool upper,
                            ParsedLine& parsed) {
    // A full history takes no more moves, and a refused position has none to take; the word is
    // then looked up as a command, which refuses it as any other unknown word.
    if (shell.gamePosition != nullptr && HistoryHasRoom(*shell.gamePosition) &&
        !shell.positionRefused) {
        const Move move = ParseMoveWord(*shell.gamePosition, word);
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
    // Under UCI an unknown word is ignored, as that protocol asks.
    if (!upper) AnswerUnknownXboardWord(word);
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
    shell.uciChosen = true;
    std::signal(SIGINT, SIG_IGN);
}

// What a line read during a search means for it; -1 when the search goes on and the clock
// decides.
int HandleParsedLine(const ParsedLine& parsed, std::uint32_t now) {
    if (parsed.move != 0) {
        switch (searchControl.searchMode) {
            case ModePonder:
                if (parsed.move == searchControl.ponder.expectedMove) {
                    searchControl.ponder.ponderHit = 1;
                    searchControl.searchMode = ModeThink;
                    searchControl.ponderHitTime = now;
                    return searchControl.lastPollTime >= searchControl.hardEnd
                               ? 1
                               : searchControl.stopAtPonderHit;
                }
                searchControl.ponder.ponderHit = 0;
                searchControl.ponder.receivedMove = parsed.move;
                return 1;
            case ModePredict:
                searchControl.ponder.receivedMove = parsed.move;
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
    if (!parsed.runsWhileSearching) {
        // Pondering and analysing are not the engine's move: an xboard interface sends what the
        // user does meanwhile (take a move back, set up or edit a position) and expects it done.
        // The search stops and the command runs when it has ended. A UCI go ends only by stop
        // or ponderhit; other lines are dropped there.
        if (protocol.uciMode || searchControl.searchMode == ModeThink) return -1;
        DeferLine(pollLineCopy);
        searchControl.searchMode = ModeStopped;
        return 1;
    }
    ExecuteLine(parsed);
    if (parsed.endsSearch) {
        searchControl.searchMode = ModeStopped;
        return 1;
    }
    // force and ? raise searchControl.abortSearch: stop now rather than at the node search's next
    // test.
    return searchControl.abortSearch != 0 ? 1 : -1;
}

// A ping that came while the engine was idle or thinking on its own move is answered as soon as
// the loop is between steps: after the move.
void AnswerPendingPing() {
    if (protocol.xboardMode && shell.pendingPing != 0) {
        // The interface waits for the answer, as for isready under UCI: the settings it sent
        // before are in force by then.
        PrepareResources();
        PrintConsole(0, "pong %d\n", shell.pendingPing);
        shell.pendingPing = 0;
    }
}

// A move entered starts the engine thinking when answerMoves is set and force mode is off.
void IdleStep(bool answerMoves) {
    // A ping waiting from before is answered before the next line is read: that line may be
    // another ping, and every ping gets its pong.
    AnswerPendingPing();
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
        shell.lineReadAt = TickCount();
        // Part of a line is not what the interface meant: a cut move list would set up another
        // position than the one it gave.
        if (truncated) {
            if (protocol.uciMode) {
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
    // The interface was told when its position was refused; the engine has nothing to play.
    if (shell.positionRefused) {
        Print(0, "tellusererror no position to play: the last one was refused\n");
        shell.loopState = LoopIdle;
        return;
    }
    const Position* game = shell.gamePosition;
    const int ply = game->ply;
    ApplyEngineClocks(static_cast<int>(game->side));
    PlayMove(*shell.gamePosition, shell.lineReadAt);
    if (shell.loopState == LoopQuit) return;
    // Told to move, the engine moves or says why: a mate, a stalemate or a resignation has its
    // result line after this step, and a search that a command stopped was not to move. A game
    // as long as the record can hold has no such line, and the interface is told.
    if (shell.gamePosition == game && game->ply == ply && !HistoryHasRoom(*game) &&
        searchControl.searchMode != ModeStopped)
        Print(0, "tellusererror the game is longer than %d moves: no move\n", HISTORY_SIZE - 1);
    shell.loopState = !settings.ponder || shell.forceMode ? LoopIdle : LoopPonder;
}

void PonderStep() {
    if (shell.positionRefused) {
        shell.loopState = LoopIdle;
        return;
    }
    ApplyEngineClocks(static_cast<int>(shell.gamePosition->side ^ 1));
    const int outcome = Ponder(*shell.gamePosition);
    if (shell.loopState == LoopQuit) return;
    if (outcome == 1) {
        shell.loopState = shell.forceMode ? LoopIdle : LoopThink;
    } else if (outcome == 2) {
        shell.loopState = !settings.ponder ? LoopIdle : LoopPonder;
    } else {
        shell.loopState = LoopIdle;
    }
}

// An analysis that ended by itself (no move, a depth limit, a mate found) leaves the position
// as it was: wait for a line instead of analysing the same position again and again. A move
// entered is played and analysed, not answered. A command that stopped the analysis runs now,
// and the analysis resumes on the position it leaves.
void AnalyseStep() {
    // A refused position has nothing to analyse (an interface may refuse one on purpose to stop
    // the analysis): the engine waits for the next line, still analysing.
    if (shell.positionRefused) {
        IdleStep(false);
        return;
    }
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
        // Both build or change the book and end the program, with or without a file name; the
        // status says whether the file named was done.
        if (std::strcmp(argv[i], "makebook") == 0)
            std::exit(i + 1 < argc && MakeBook(argv[i + 1]) == 0 ? 1 : 0);
        if (std::strcmp(argv[i], "prefbook") == 0)
            std::exit(i + 1 < argc && PreferBookLines(argv[i + 1]) == 0 ? 1 : 0);
    }
}

void SelectXboardProtocol() {
    SelectXboard();
    StartXboardOutput();
}

void StartXboardOutput() {
    PrepareResources();
    PrintBanner();
    Print(0, "\n");
}

void PrintBanner() {
    Print(0, "\n");
    Print(0, " %s %s\n", ENGINE_NAME, ENGINE_VERSION);
    Print(0, " A chess engine for UCI and xboard interfaces.\n");
    Print(0, "\n");
    Print(0, " HT = %d KB\n", HashTablesKB());
    Print(0, " EGTB = %d\n", TbMaxPieces());
    // Where the tables were found matters once the engine may look beyond the configured path.
    if (TbMaxPieces() > 0) Print(0, " EGTB path = %s\n", TbPath());
}

void LogReceivedLine(const char* line) {
    if (line[std::strspn(line, WORD_DELIMITERS)] == '\0') return;
    const std::size_t length = std::strcspn(line, LINE_END_DELIMITERS);
    Print(2, "Command : %.*s\n", static_cast<int>(length), line);
}

const ParsedLine* ParseLine(char* line) {
    if (protocol.uciMode) return ParseUciLine(line);
    LogReceivedLine(line);
    char* cursor = line;
    char* word = NextToken(&cursor, WORD_DELIMITERS);
    if (word == nullptr) return nullptr;
    return ParseWord(word, &cursor, xboardCommands, false, xboardParsed);
}

const ParsedLine* ParseUciLine(char* line) {
    LogReceivedLine(line);
    char* cursor = line;
    char* word = NextToken(&cursor, WORD_DELIMITERS);
    if (word == nullptr) return nullptr;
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
    shell.lineReadAt = now;
    if (line == nullptr) {
        // The end of input is no input: a search on the clock or to a depth runs to its end and
        // gives its move, then the command loop ends the program. Only a search that nothing
        // could stop any more (analysis, pondering, a prediction) stops here.
        shell.loopState = LoopQuit;
        if (searchControl.searchMode == ModeThink) return -1;
        searchControl.searchMode = ModeStopped;
        return 1;
    }
    // The parser cuts the line in place; a command put off until the search ends needs it whole.
    CopyCut(pollLineCopy, sizeof pollLineCopy, line);
    const ParsedLine* parsed = ParseLine(line);
    return parsed != nullptr ? HandleParsedLine(*parsed, now) : -1;
}

void CommandLoopStep() {
    // A search needs the tables as the settings now ask for them.
    if (shell.loopState != LoopIdle) PrepareResources(ResourceMoment::SearchStart);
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
    // Result lines belong to the xboard protocol; under UCI the interface judges the game. A
    // refused position has no game to judge: the one before it is no longer the interface's.
    if (!protocol.uciMode && !shell.positionRefused) {
        const char* result = GameResultText(*shell.gamePosition);
        if (result == nullptr) result = ResignationText(*shell.gamePosition);
        if (result != nullptr) Print(0, "%s\n", result);
    }
    // A move the step printed went out with its result, or goes out now.
    FlushConsole();
    AnswerPendingPing();
}

void DeferLine(const char* line) {
    CopyCut(deferredLine, sizeof deferredLine, line);
    lineDeferred = true;
}

void CommandLoop() {
    searchControl.pollLineHandler = HandleSearchLine;
    SetBookProbe(ProbeBook);
    shell.loopState = LoopIdle;
    shell.gamePosition = NewGamePosition(protocol.chess960);
    ResetResignCountdown();
    while (shell.loopState != LoopQuit) CommandLoopStep();
    FreePosition(shell.gamePosition);
    shell.gamePosition = nullptr;
}
