// A whole protocol session: a fresh engine reads the input as its standard input, in UCI or in
// xboard mode, through the real command loop, with every search bounded by a node limit.
// After every step of the loop the game position must be consistent, and whenever the loop is
// idle the engine must still answer isready (UCI) or ping (xboard).
#include <cctype>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "board/notation.h"
#include "fuzz/harness.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search_records.h"
#include "shell/loop.h"
#include "shell/resources.h"
#include "shell/state.h"
#include "shell/uci.h"

namespace {

// Every search stops at its first poll past this many nodes, so that no clock the input sets
// can make a run slow; polling this often keeps the input flowing into the searches.
constexpr int FUZZ_POLL_INTERVAL = 200;
constexpr std::int64_t FUZZ_NODE_LIMIT = 20000;
constexpr int PING_NUMBER = 7919;
// Tables are committed when they are set up: a Hash the input asks for is cut to this before
// the next step can build it, or the fuzzer's memory limit would count as a finding.
constexpr int FUZZ_HASH_MB = 16;

// Commands that end the process or name files: a fuzzer must neither stop at the first quit
// nor write or read files that the input chooses. Their first letter is changed wherever the
// word appears, so that no way of cutting the lines can bring them back.
void Neutralise(std::string& text) {
    static const char* const words[] = {"quit",     "save",     "load",
                                        "makebook", "prefbook", "testsuite"};
    for (const char* word : words) {
        const std::size_t length = std::char_traits<char>::length(word);
        for (std::size_t at = 0; at + length <= text.size(); ++at) {
            std::size_t i = 0;
            while (i < length && std::tolower(static_cast<unsigned char>(text[at + i])) == word[i])
                ++i;
            if (i == length) text[at] = '#';
        }
    }
}

// The state a freshly started engine has, as far as one run can leave it behind.
void StartEngine(bool uci) {
    shell = ShellState{};
    protocol = Protocol{};
    if (!uci) {
        protocol.xboardMode = true;
        protocol.uciMode = false;
    }
    SetDefaultSettings();
    ResetSearchRecords();
    shell.uci = {};
    ResetResignCountdown();
    searchControl.pollInterval = FUZZ_POLL_INTERVAL;
    searchControl.nodeLimit = FUZZ_NODE_LIMIT;
    searchControl.pollLineHandler = HandleSearchLine;
    // The smallest tables, zeroed: no run sees what an earlier one stored.
    SizeHashTables(0);
    AllocateHashTables();
    MarkResourcesBuilt();
    shell.loopState = LoopIdle;
    shell.gamePosition = NewGamePosition(false);
}

// A UCI search answers for the game position it was given, which nothing may change while it
// runs: the move of "bestmove M [ponder P]" is legal there, and the ponder move after it. The
// null move "0000" says there is none.
void CheckBestMove(const std::string& output) {
    // Only a line of its own: an echoed FEN text may hold the word too.
    std::size_t at = output.rfind("\nbestmove ");
    if (at != std::string::npos) {
        ++at;
    } else if (output.rfind("bestmove ", 0) == 0) {
        at = 0;
    } else {
        return;
    }
    std::istringstream words(output.substr(at, output.find('\n', at) - at));
    std::string keyword, move, ponderWord, ponder;
    words >> keyword >> move >> ponderWord >> ponder;
    if (move == "0000") return;
    Position* pos = ClonePosition(*shell.gamePosition);
    const Move best = ParseCoordinateMove(*pos, move.c_str());
    if (best == 0) FuzzFailure("bestmove is not a legal move of the game position");
    if (!ponder.empty()) {
        MakeMove(*pos, best);
        if (!HistoryHasRoom(*pos) || ParseCoordinateMove(*pos, ponder.c_str()) == 0)
            FuzzFailure("the ponder move is not legal after bestmove");
    }
    FreePosition(pos);
}

// Parses and executes one line as the engine's loop does.
void Execute(const char* text) {
    std::string line = text;
    const ParsedLine* parsed = ParseLine(line.data());
    if (parsed == nullptr) FuzzFailure("a protocol command is no longer recognised");
    ExecuteLine(*parsed);
}

void RunSession(const std::uint8_t* data, std::size_t size, bool uci) {
    std::string input(reinterpret_cast<const char*>(data), size);
    Neutralise(input);
    EngineIo io(input);
    StartEngine(uci);
    const std::string pong = "pong " + std::to_string(PING_NUMBER) + "\n";
    bool pingSent = false;
    // Every step reads at least one line or ends a search that read one; a loop that goes on
    // much longer than the input is a hang.
    const std::size_t stepLimit = 4 * size + 64;
    for (std::size_t steps = 0; shell.loopState != LoopQuit; ++steps) {
        if (steps > stepLimit) FuzzFailure("the session does not end with its input");
        searchControl.pollInterval = FUZZ_POLL_INTERVAL;
        CommandLoopStep();
        if (settings.hashMb > FUZZ_HASH_MB) settings.hashMb = FUZZ_HASH_MB;
        const std::string output = io.TakeOutput();
        if (!PositionIsConsistent(*shell.gamePosition)) {
            FuzzFailure("the game position is inconsistent");
        }
        if (uci) CheckBestMove(output);
        // The idle loop answers a pending ping before it reads its next line.
        if (pingSent && output.find(pong) == std::string::npos) FuzzFailure("ping not answered");
        pingSent = false;
        if (shell.loopState != LoopIdle) continue;
        if (uci) {
            Execute("isready\n");
            if (io.TakeOutput().find("readyok\n") == std::string::npos) {
                FuzzFailure("isready not answered");
            }
        } else if (protocol.xboardMode) {
            Execute(("ping " + std::to_string(PING_NUMBER) + "\n").c_str());
            pingSent = true;
        }
    }
    FreePosition(shell.gamePosition);
    shell.gamePosition = nullptr;
    shell = ShellState{};
    protocol = Protocol{};
    SetDefaultSettings();
    searchControl = {};
}

}  // namespace

void FuzzUciSession(const std::uint8_t* data, std::size_t size) {
    RunSession(data, size, true);
}

void FuzzXboardSession(const std::uint8_t* data, std::size_t size) {
    RunSession(data, size, false);
}
