#include "shell/xboard.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/files.h"
#include "base/numbers.h"
#include "board/fen.h"
#include "board/keys.h"
#include "book/learn.h"
#include "book/makebook.h"
#include "book/polyglot.h"
#include "book/probe.h"
#include "records/pgn.h"
#include "records/setup.h"
#include "records/testsuite.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "shell/options.h"
#include "shell/resources.h"
#include "shell/state.h"

namespace {

constexpr int EDIT_LINE_SIZE = 256;
constexpr int EDIT_FEN_SIZE = 96;  // 64 squares, 7 slashes and the fields after them
constexpr int HELP_ENTRY_WIDTH = 43;
constexpr int MAX_FIXED_SECONDS = 24 * 60 * 60;
constexpr const char* HELP_RULE =
    "------------------------------------------------------------------";  // 66 characters

struct HelpEntry {
    const char* entry;
    const char* description;
};

constexpr HelpEntry helpEntries[] = {
    {"Nf3/g1-f3/O-O/e8=Q/exd5", "enter a move"},
    {"analyse", "analyze mode"},
    {"exit", "exit analyze mode"},
    {"bk", "switch on/off book"},
    {"makebook", "create new opening book"},
    {"prefbook", "select special line in book"},
    {"hard", "switch on permanent brain"},
    {"easy", "switch off permanent brain"},
    {"edit", "edit position"},
    {"force", "switch force mode"},
    {"go", "switch side to move"},
    {"help", "show help"},
    {"level", "set time control"},
    {"load", "load game from PGN file"},
    {"save", "save game to PGN file"},
    {"new", "new game"},
    {"post", "PV display on"},
    {"nopost", "PV display off"},
    {"showboard", "Board display"},
    {"showbook", "Books move display"},
    {"quit", "quit game"},
    {"remove", "take back your and opponent move"},
    {"undo", "take back your move"},
    {"setboard", "set position in EPD format"},
    {"test", "run EPD test suite"},
    {"white", "program plays white"},
    {"black", "program plays black"},
    {"?", "move now"},
};

// Minutes or seconds from the protocol, as centiseconds that fit an int.
int Centiseconds(int count, int unit) {
    return ClampToInt(static_cast<std::int64_t>(count) * unit);
}

// Moves made since the position was set up can be taken back, and no others: none after a
// refused position, whose moves are not the interface's game.
void TakeBack() {
    Position& pos = *shell.gamePosition;
    if (shell.positionRefused || pos.ply <= 0 || pos.history <= pos.historyBase) return;
    UnmakeMove(pos, (pos.history - 1)->move);
}

// The clocks of the last time and otim commands, until the engine's colour is known.
struct EngineClocks {
    int engine = 0;
    int opponent = 0;
    bool engineGiven = false;
    bool opponentGiven = false;
};
EngineClocks clocks;

void Analyze(char*) {
    shell.loopState = LoopAnalyse;
}

void Bk(char*) {
    settings.useBook = !settings.useBook;
}

void ShowBoardCommand(char*) {
    ShowBoard(*shell.gamePosition);
}

void Easy(char*) {
    settings.ponder = false;
}

// Squares come from the user: anything outside a1..h8 is ignored.
int EditSquare(const char* text) {
    int file = text[0] - 'a';
    if (file < 0 || file > 7) return -1;
    int rank = text[1] - '1';
    if (rank < 0 || rank > 7) return -1;
    return file + 8 * rank;
}

// FEN text of a placement with the side to move, the castling field and no en-passant square.
void PlacementToFen(const std::int8_t* placement, std::uint32_t side, const char* castling,
                    char* fen) {
    fen = WriteFenPlacement(placement, fen);
    *fen++ = ' ';
    *fen++ = side == WHITE ? 'w' : 'b';
    *fen++ = ' ';
    std::strcpy(fen, castling);
    std::strcat(fen, " -");
}

// The castling field of an edited board. Standard chess names every right, and reading drops
// those whose king and rook are not at home. In Fischer random chess a king and a rook on their
// back rank are taken to hold the right, as the protocol asks: K and Q name the outermost rook on
// either side of the king, and only a side that has one gets its letter.
void EditedCastling(const std::int8_t* placement, char* text) {
    if (!protocol.chess960) {
        std::strcpy(text, "KQkq");
        return;
    }
    char* out = text;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        const int rank = colour == WHITE ? 0 : 56;
        const int sign = colour == WHITE ? 1 : -1;
        int king = -1;
        for (int sq = rank; sq < rank + 8; ++sq)
            if (placement[sq] == sign * KING) king = sq;
        if (king < 0) continue;
        bool rookRight = false;
        bool rookLeft = false;
        for (int sq = rank; sq < rank + 8; ++sq) {
            if (placement[sq] != sign * ROOK) continue;
            rookRight = rookRight || sq > king;
            rookLeft = rookLeft || sq < king;
        }
        if (rookRight) *out++ = colour == WHITE ? 'K' : 'k';
        if (rookLeft) *out++ = colour == WHITE ? 'Q' : 'q';
    }
    if (out == text) *out++ = '-';
    *out = '\0';
}

// Tells the interface that the position it set up is refused, naming it: an interface that
// refuses a position on purpose (an empty board stops an analysis) knows its own from the text.
// A byte that is no printable character is shown as '?', and text longer than any FEN is cut.
void SayIllegalPosition(const char* fen) {
    constexpr std::size_t SHOWN_SIZE = 128;
    char shown[SHOWN_SIZE];
    std::size_t length = 0;
    for (; fen[length] != '\0' && length < SHOWN_SIZE - 1; ++length) {
        const auto c = static_cast<unsigned char>(fen[length]);
        shown[length] = c >= ' ' && c < 0x7F ? static_cast<char>(c) : '?';
    }
    shown[length] = '\0';
    Print(0, "tellusererror Illegal position: %s\n", shown);
}

// The side to move changes by setting the position up anew: a flip has no move to take back,
// an en-passant capture is no longer possible, and a position whose side not to move is in
// check is refused as setboard refuses it. A refused position has no board to flip.
void SetSideToMove(int side) {
    Position& pos = *shell.gamePosition;
    if (shell.positionRefused || pos.side == static_cast<std::uint32_t>(side)) return;
    char castling[8];
    *WriteFenCastling(pos, castling) = '\0';
    char fen[EDIT_FEN_SIZE];
    PlacementToFen(pos.board, static_cast<std::uint32_t>(side), castling, fen);
    Position* flipped = NewPositionFromFen(fen, pos.chess960);
    if (flipped == nullptr) {
        SayIllegalPosition(fen);
        RefuseGamePosition();
        return;
    }
    // The flip keeps the game's book misses and resign count: it is the same game.
    const Position& before = *shell.gamePosition;
    flipped->bookMisses[WHITE] = before.bookMisses[WHITE];
    flipped->bookMisses[BLACK] = before.bookMisses[BLACK];
    FreePosition(shell.gamePosition);
    shell.gamePosition = flipped;
}

void Edit(char*) {
    std::int8_t placement[64] = {};
    int colour = WHITE;
    char line[EDIT_LINE_SIZE];
    while (ReadLine(line, EDIT_LINE_SIZE) != 0) {
        LogReceivedLine(line);
        if (line[0] == '.') break;
        if (line[0] == 'c') {
            colour ^= 1;
            continue;
        }
        const int type = PieceTypeOfLetter(line[0]);
        if (type == NO_PIECE) continue;
        int sq = EditSquare(line + 1);
        if (sq < 0) continue;
        placement[sq] = static_cast<std::int8_t>(colour == WHITE ? type : -type);
    }
    // The edited board is set up as a new position, which gives the castling rights from the
    // placement and refuses, as setboard does, a placement the engine cannot play (a missing
    // king, the side not to move in check). It also starts a new history: the moves before the
    // edit no longer fit the board, and taking them back would corrupt it.
    char castling[8];
    EditedCastling(placement, castling);
    char fen[EDIT_FEN_SIZE];
    PlacementToFen(placement, shell.gamePosition->side, castling, fen);
    if (Position* edited = NewPositionFromFen(fen, protocol.chess960)) {
        AdoptGamePosition(edited);
    } else {
        SayIllegalPosition(fen);
        RefuseGamePosition();
    }
    ShowBoard(*shell.gamePosition);
}

void Exit(char*) {
    shell.loopState = LoopIdle;
}

void Force(char*) {
    shell.forceMode = true;
    searchControl.abortSearch = 1;
}

void Go(char*) {
    shell.forceMode = false;
    shell.loopState = LoopThink;
}

// The engine plays the side not to move: it leaves force mode and waits for the opponent's move,
// pondering when it may.
void PlayOther(char*) {
    shell.forceMode = false;
    shell.loopState = settings.ponder ? LoopPonder : LoopIdle;
}

void Hard(char*) {
    settings.ponder = true;
}

// Only a person types help, never an interface: the text goes to the console, where that person
// reads it, as well as to the log. A person also meets force mode without knowing it (the engine
// starts in it, and a move entered then gets no reply), so the text says when it is on.
void Help(char*) {
    Print(0, "\nHELP COMMANDS LIST\n");
    Print(0, "%s\n", HELP_RULE);
    for (const HelpEntry& help : helpEntries) {
        int dots = HELP_ENTRY_WIDTH - static_cast<int>(std::strlen(help.entry));
        Print(0, "%s%.*s%s\n", help.entry, dots, "...........................................",
              help.description);
    }
    Print(0, "%s\n\n", HELP_RULE);
    if (shell.forceMode) {
        Print(0, "Force mode is on: moves are played as entered, and the engine does not reply.\n");
        Print(0, "new starts a game in which it answers your moves; go makes it move now.\n\n");
    }
}

// The base time of a level, MINUTES or MINUTES:SECONDS (level 40 0:30 0 is half a minute), in
// centiseconds; false when it is no time.
bool ReadBaseTime(const char* text, int& centiseconds) {
    int minutes = 0;
    if (!ReadInteger(text, minutes)) return false;
    const char* colon = std::strchr(text, ':');
    int seconds = 0;
    if (colon != nullptr && !ReadInteger(colon + 1, seconds)) return false;
    centiseconds =
        ClampToInt(static_cast<std::int64_t>(minutes) * 6000 + std::int64_t{seconds} * 100, 0);
    return true;
}

// An increment in seconds, with a fraction if any (0.1 is a tenth of a second), in
// centiseconds; 0 when it is no number.
int ReadIncrement(const char* text) {
    int seconds = 0;
    if (text == nullptr || !ReadInteger(text, seconds)) return 0;
    std::int64_t centiseconds = std::int64_t{seconds} * 100;
    if (const char* point = std::strchr(text, '.')) {
        int scale = 10;
        for (const char* digit = point + 1; scale > 0 && *digit >= '0' && *digit <= '9';
             ++digit, scale /= 10)
            centiseconds += (*digit - '0') * scale;
    }
    return ClampToInt(centiseconds, 0);
}

void Level(char* argument) {
    char* cursor = argument;
    char* words[3];
    for (char*& word : words) word = NextToken(&cursor, " \t");
    int moves = 0;
    int baseTime = 0;
    // Without moves and base time there is no time control to set.
    if (!ReadInteger(words[0] ? words[0] : "", moves)) return;
    if (!ReadBaseTime(words[1] ? words[1] : "", baseTime)) return;
    searchLimits.fixedMoveTime = 0;  // a time control replaces a fixed time a move
    searchLimits.movesPerPeriod = moves;
    searchLimits.movesToGo[WHITE] = searchLimits.movesToGo[BLACK] = moves;
    searchLimits.periodTime = baseTime;
    searchLimits.timeLeft[WHITE] = searchLimits.timeLeft[BLACK] = searchLimits.periodTime;
    searchLimits.increment = ReadIncrement(words[2]);
}

// A file name without the white space around it; nullptr when the argument holds none.
const char* FileName(char* argument) {
    return Trimmed(argument);
}

void ShowBookCommand(char*) {
    ShowBook(*shell.gamePosition);
    settings.useBook = true;
}

// The commands that set an option of the table: the rest of the line, trimmed, is the value.
void SetCommandOption(const char* command, char* argument) {
    if (const OptionRow* row = FindXboardOption(command, XboardForm::Command))
        SetOption(*row, Trimmed(argument), OptionSource::Xboard);
}

// A Polyglot book in place of "opening.dat", read now; without a file name, "opening.dat" again.
void BookFileCommand(char* argument) {
    SetCommandOption("bookfile", argument);
}

void MakeBookCommand(char* argument) {
    if (const char* name = FileName(argument)) MakeBook(name);
}

void PreferBookCommand(char* argument) {
    if (const char* name = FileName(argument)) PreferBookLines(name);
}

void LearnOpening(char* argument) {
    char* cursor = argument;
    char* colourWord = NextToken(&cursor, " \t");
    char* outcomeWord = NextToken(&cursor, " \t");
    int colour = 0;
    int outcome = 0;
    if (colourWord == nullptr || outcomeWord == nullptr || !ReadInteger(colourWord, colour) ||
        !ReadInteger(outcomeWord, outcome))
        return;
    LearnFromGame(*shell.gamePosition, colour, outcome);
}

// Learns from a decisive result only: a win for the engine's colour raises its book lines.
void Result(char* argument) {
    char* cursor = argument;
    const char* result = NextToken(&cursor, " {\t\n");
    if (result == nullptr) return;
    int whiteOutcome = -1;
    if (std::strcmp(result, "1-0") == 0) whiteOutcome = 1;
    if (std::strcmp(result, "0-1") == 0) whiteOutcome = 0;
    if (whiteOutcome < 0) return;
    LearnFromGame(*shell.gamePosition, searchResult.rootSide,
                  searchResult.rootSide == WHITE ? whiteOutcome : 1 - whiteOutcome);
}

// A FIFO, a device or a directory named by a file command is refused, and said so at the
// console where the command was typed.
void SayNotRegular(const char* name) {
    Print(0, "Refused %s: not a regular file.\n", name);
}

void Load(char* argument) {
    const char* name = FileName(argument);
    if (name == nullptr) return;
    // A file that cannot be read leaves the game as it was, its resign countdown included.
    const int countdown = searchResult.resignCountdown;
    Position* pos = NewGamePosition(protocol.chess960);
    int refusal = FileOpened;
    if (LoadPgn(*pos, name, &refusal) == 0) {
        FreePosition(pos);
        searchResult.resignCountdown = countdown;
        if (refusal == FileNotRegular) SayNotRegular(name);
        return;
    }
    // The game goes on in the variant of the file until the next new.
    protocol.chess960 = pos->chess960;
    AdoptGamePosition(pos);
}

void New(char*) {
    shell.forceMode = false;
    protocol.chess960 = settings.chess960;  // a variant command holds for one game
    searchLimits.depthLimit = MAX_PLY;      // a depth limit holds for one game
    AdoptGamePosition(NewGamePosition(protocol.chess960));
    if (shell.loopState != LoopAnalyse) shell.loopState = LoopIdle;
}

void NoPost(char*) {
    protocol.post = false;
}

void Post(char*) {
    protocol.post = true;
}

// The interface waits for done=1 before it goes on (a few seconds, or it gives the engine up):
// it ends the list. memory=1 and egt ask for the interface's hash size and tablebase directory.
void Protover(char* argument) {
    int version = 0;
    if (argument == nullptr || !ReadInteger(argument, version) || version != 2) return;
    PrintConsole(0, "feature ping=1 setboard=1 san=0 time=1\n");
    PrintConsole(0, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
    PrintConsole(0, "feature myname=\"%s_%s\"\n", ENGINE_NAME, ENGINE_VERSION);
    PrintConsole(0, "feature playother=1 colors=0\n");
    PrintConsole(0, "feature variants=\"normal,fischerandom\"\n");
    PrintConsole(0, "feature smp=1\n");
    PrintXboardFeatureOptions();
    PrintConsole(0, "feature memory=1 egt=\"gaviota\"\n");
    PrintConsole(0, "feature done=1\n");
}

// The interface's memory for the engine, in megabytes: the hash tables are sized to fit in it.
// Like the tablebase directory below it only sets the value, for it may arrive during a search;
// the tables are rebuilt before the next search.
void Memory(char* argument) {
    SetCommandOption("memory", argument);
}

// "egtpath gaviota DIRECTORIES": the rest of the line, trimmed; other kinds of tables are not
// read.
void EgtPath(char* argument) {
    char* cursor = argument;
    char* kind = NextToken(&cursor, WORD_DELIMITERS);
    if (kind == nullptr) return;
    UpperCopy(kind, kind);
    if (std::strcmp(kind, "GAVIOTA") != 0) return;
    SetCommandOption("egtpath", cursor);
}

void Ping(char* argument) {
    int number = 0;
    if (argument == nullptr || !ReadInteger(argument, number)) return;
    // Pondering, predicting and analysing are never the engine's move: the interface waits for
    // the answer, which cannot wait for them. On its own move (also after a ponder hit) the pong
    // follows the move.
    const bool opponentsTime =
        shell.loopState == LoopAnalyse ||
        (shell.loopState == LoopPonder && searchControl.searchMode != ModeThink);
    if (number != 0 && opponentsTime) {
        PrintConsole(0, "pong %d\n", number);
        return;
    }
    shell.pendingPing = number;
}

// The command loop ends, and the program with it, once the search that may be running has
// stopped: the shell that started the workers ends them.
void Quit(char*) {
    shell.loopState = LoopQuit;
}

void Remove(char*) {
    TakeBack();
    TakeBack();
}

void Save(char* argument) {
    const char* name = FileName(argument);
    int refusal = FileOpened;
    if (name != nullptr && SavePgn(*shell.gamePosition, name, &refusal) == 0 &&
        refusal == FileNotRegular)
        SayNotRegular(name);
}

void SetBoard(char* argument) {
    const char* fen = Trimmed(argument);
    if (fen == nullptr) return;
    Position* pos = NewPositionFromFen(fen, protocol.chess960);
    if (pos == nullptr) {
        SayIllegalPosition(fen);
        RefuseGamePosition();
        return;
    }
    AdoptGamePosition(pos);
}

void TestSuite(char* argument) {
    const char* name = FileName(argument);
    if (name == nullptr) return;
    PrepareResources();
    RunTestSuite(name);
}

// time and otim name the engine's clock and its opponent's, whatever the colours: the engine's
// colour is known for sure only once it thinks or ponders. Until then the clocks wait.
void SetClock(char* argument, bool engine) {
    int centiseconds = 0;
    // An argument without a number is treated as no argument: a clock of 0 would be made up.
    if (argument == nullptr || !ReadInteger(argument, centiseconds)) return;
    (engine ? clocks.engine : clocks.opponent) = centiseconds;
    (engine ? clocks.engineGiven : clocks.opponentGiven) = true;
    const int side = static_cast<int>(shell.gamePosition->side);
    if (shell.loopState == LoopThink) ApplyEngineClocks(side);
    if (shell.loopState == LoopPonder) ApplyEngineClocks(side ^ 1);
}

void Time(char* argument) {
    SetClock(argument, true);
}

void Otim(char* argument) {
    SetClock(argument, false);
}

// A fixed time a move, in seconds, in place of the time control.
void St(char* argument) {
    int seconds = 0;
    if (argument == nullptr || !ReadInteger(argument, seconds)) return;
    searchLimits.fixedMoveTime =
        FixedTimeWithMargin(Centiseconds(std::clamp(seconds, 0, MAX_FIXED_SECONDS), 100));
}

// A depth limit, counted as UCI's go depth counts it (sd N runs iterations 1 to N), until the
// next new.
void Sd(char* argument) {
    int depth = 0;
    if (argument == nullptr || !ReadInteger(argument, depth)) return;
    searchLimits.depthLimit = std::clamp(depth, 1, MAX_PLY) + 1;
}

// option NAME=VALUE, for the options the features announce; a button's is option NAME.
void Option(char* argument) {
    if (argument == nullptr) return;
    char* value = std::strchr(argument, '=');
    if (value != nullptr) *value++ = '\0';
    const char* name = Trimmed(argument);
    if (name == nullptr) return;
    if (const OptionRow* row = FindXboardOption(name, XboardForm::Feature))
        SetOption(*row, Trimmed(value), OptionSource::Xboard);
}

// The interface's limit on the processors: the search threads of the searches from the next one
// on. A running search keeps its threads.
void Cores(char* argument) {
    SetCommandOption("cores", argument);
}

void Undo(char*) {
    TakeBack();
}

// The variant of the game until the next new. The board stays as it is: the interface sets up
// the start of the game (setboard) after naming its variant, or plays on from the start that new
// set up, whose castling both variants read alike; the game on the board is of that variant now.
void Variant(char* argument) {
    const char* name = FileName(argument);
    if (name == nullptr) return;
    if (std::strcmp(name, "normal") == 0) {
        protocol.chess960 = false;
    } else if (std::strcmp(name, "fischerandom") == 0) {
        protocol.chess960 = true;
    } else {
        Print(0, "Error (unsupported variant): variant %s\n", name);
        return;
    }
    shell.gamePosition->chess960 = protocol.chess960;
}

void Xboard(char*) {
    protocol.xboardMode = true;
    std::signal(SIGINT, SIG_IGN);
}

void Black(char*) {
    SetSideToMove(BLACK);
}

void White(char*) {
    SetSideToMove(WHITE);
}

void MoveNow(char*) {
    searchControl.abortSearch = 1;
}

}  // namespace

void ApplyEngineClocks(int engineSide) {
    if (clocks.engineGiven) searchLimits.timeLeft[engineSide] = clocks.engine;
    if (clocks.opponentGiven) searchLimits.timeLeft[engineSide ^ 1] = clocks.opponent;
    clocks = EngineClocks{};
}

const CommandRow xboardCommands[46] = {
    {"analyze", Analyze, false, false},
    {"showbook", ShowBookCommand, false, false},
    {"bk", Bk, false, false},
    {"makebook", MakeBookCommand, false, false},
    {"prefbook", PreferBookCommand, false, false},
    {"learnopening", LearnOpening, false, false},
    {"showboard", ShowBoardCommand, true, false},
    {"easy", Easy, true, false},
    {"edit", Edit, false, false},
    {"exit", Exit, true, true},
    {"force", Force, true, false},
    {"go", Go, false, false},
    {"hard", Hard, true, false},
    {"help", Help, true, false},
    {"level", Level, false, false},
    {"load", Load, false, false},
    {"new", New, true, true},
    {"nopost", NoPost, true, false},
    {"post", Post, true, false},
    {"protover", Protover, true, false},
    {"ping", Ping, true, false},
    {"quit", Quit, true, true},
    {"remove", Remove, false, false},
    {"result", Result, false, false},
    {"save", Save, false, false},
    {"setboard", SetBoard, false, false},
    {"testsuite", TestSuite, false, false},
    {"time", Time, true, false},
    {"undo", Undo, true, true},
    {"xboard", Xboard, false, false},
    {"black", Black, false, false},
    {"white", White, false, false},
    {"?", MoveNow, true, false},
    {"otim", Otim, true, false},
    {"st", St, false, false},
    {"sd", Sd, false, false},
    {"cores", Cores, true, false},
    {"option", Option, true, false},
    {"bookfile", BookFileCommand, false, false},
    {"memory", Memory, true, false},
    {"egtpath", EgtPath, true, false},
    {"variant", Variant, false, false},
    {"playother", PlayOther, false, false},
    // The help's names of analyze and testsuite, which a user at the console types from it.
    {"analyse", Analyze, false, false},
    {"test", TestSuite, false, false},
    {nullptr, nullptr, false, false},
};
