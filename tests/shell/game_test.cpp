// Whole games and analyses through the xboard protocol, the engine running as a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "engine_process.h"
#include "records/setup.h"
#include "temp_directory.h"
#include "test_positions.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MAX_ENGINE_MOVES = 30;
// Every wait for an answer ends by then, even when the engine keeps talking about other things.
constexpr auto PATIENCE = std::chrono::seconds(15);

// The next output line, waiting no later than deadline.
bool NextLine(EngineProcess& engine, std::string& line, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 && engine.ReadLine(line, static_cast<int>(left.count()));
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsResultLine(const std::string& line) {
    return StartsWith(line, "1-0") || StartsWith(line, "0-1") || StartsWith(line, "1/2-1/2");
}

// Reads until a line that starts with prefix and returns the rest of it; empty when none comes.
std::string ReadUntilPrefix(EngineProcess& engine, const std::string& prefix) {
    const Clock::time_point deadline = Clock::now() + PATIENCE;
    std::string line;
    while (NextLine(engine, line, deadline)) {
        if (StartsWith(line, prefix)) return line.substr(prefix.size());
    }
    return "";
}

// The principal variation of an xboard thinking line ("%2d %7d %7d %8d pv"), empty for any
// other line.
std::vector<std::string> ThinkingPv(const std::string& line) {
    std::istringstream words(line);
    long long number = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(words >> number)) return {};
    }
    std::vector<std::string> pv;
    for (std::string word; words >> word;) pv.push_back(word);
    return pv;
}

// Reads until the next thinking line; false when none comes by the deadline.
bool ReadThinking(EngineProcess& engine, std::vector<std::string>& pv,
                  Clock::time_point deadline = Clock::now() + PATIENCE) {
    std::string line;
    while (NextLine(engine, line, deadline)) {
        pv = ThinkingPv(line);
        if (!pv.empty()) return true;
    }
    return false;
}

// The engine (Black) against a deterministic opponent that now and then plays the reply the
// engine expects, so that its pondering is hit as well as missed. Every announced move must be
// legal on a board replayed here.
TEST(XboardGame, EveryAnnouncedMoveIsLegalUntilTheGameEnds) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    engine.Send("new");
    engine.Send("level 0 1 0");
    engine.Send("post");
    Board game(NewGamePosition(false));
    std::string expected;
    int engineMoves = 0;
    bool over = false;
    for (int ply = 0; engineMoves < MAX_ENGINE_MOVES && !over; ply += 2) {
        Move list[MAX_MOVES];
        const int count = GenerateLegalMoves(*game, list);
        over = count == 0 || GameResultText(*game) != nullptr;
        if (over) break;
        Move ours = engineMoves % 2 == 0 ? ParseCoordinateMove(*game, expected.c_str()) : 0;
        if (ours == 0) ours = list[(7 * ply + 3) % count];
        // A clock this short gives every search the shortest time: a few tenths of a second.
        engine.Send("time 300");
        engine.Send(MoveToText(*game, ours));
        MakeMove(*game, ours);
        over = GameResultText(*game) != nullptr;
        if (over) break;

        std::string line;
        std::string announced;
        std::vector<std::string> lastPv;
        const Clock::time_point deadline = Clock::now() + PATIENCE;
        while (announced.empty() && NextLine(engine, line, deadline)) {
            if (StartsWith(line, "move ")) {
                announced = line.substr(5);
            } else if (IsResultLine(line)) {
                over = true;  // the engine resigned
                break;
            } else if (std::vector<std::string> pv = ThinkingPv(line); !pv.empty()) {
                lastPv = pv;
            }
        }
        if (over) break;
        ASSERT_FALSE(announced.empty()) << "no answer to " << MoveToText(*game, ours);
        const Move theirs = ParseCoordinateMove(*game, announced.c_str());
        ASSERT_NE(theirs, 0u) << "illegal move " << announced << " after ply " << ply;
        MakeMove(*game, theirs);
        ++engineMoves;
        expected = lastPv.size() >= 2 && lastPv[0] == announced ? lastPv[1] : "";
    }
    // Only the end of the game or the move limit ends it.
    EXPECT_TRUE(over || engineMoves == MAX_ENGINE_MOVES) << engineMoves;
    EXPECT_GE(engineMoves, 2);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(XboardAnalysis, AnalysisRestartsAfterAMoveAndEndsWithExit) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    engine.Send("force");
    engine.Send("post");
    engine.Send("analyze");
    std::vector<std::string> pv;
    ASSERT_TRUE(ReadThinking(engine, pv));
    Board start(NewGamePosition(false));
    EXPECT_NE(ParseCoordinateMove(*start, pv[0].c_str()), 0u) << pv[0];

    // Analysis goes on after the move, now for Black: a line whose first move is Black's.
    engine.Send("e2e4");
    Board afterE4(NewGamePosition(false));
    MakeMove(*afterE4, LegalMove(*afterE4, "e2e4"));
    bool blackLine = false;
    const Clock::time_point deadline = Clock::now() + PATIENCE;
    while (!blackLine && ReadThinking(engine, pv, deadline)) {
        blackLine = ParseCoordinateMove(*afterE4, pv[0].c_str()) != 0;
    }
    EXPECT_TRUE(blackLine);

    engine.Send("exit");
    engine.Send("ping 5");  // answered only once the loop is idle again
    EXPECT_TRUE(engine.ReadUntil("pong 5"));
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// A long search interrupted by a command that ends it: nothing is played, and the engine, with
// pondering off, is idle again and answers the ping. Then ? makes it move at once.
TEST(XboardSearch, NewAndUndoEndATimedSearchAndMoveNowAnswersAtOnce) {
    for (const char* command : {"new", "undo"}) {
        TempDirectory directory;
        EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
        engine.Send("new");
        engine.Send("level 0 60 0");  // a minute and a half for the move
        engine.Send("easy");
        engine.Send("post");
        engine.Send("e2e4");
        std::vector<std::string> pv;
        ASSERT_TRUE(ReadThinking(engine, pv)) << command;
        engine.Send(command);
        engine.Send("ping 1");
        std::vector<std::string> before;
        ASSERT_TRUE(engine.ReadUntil("pong 1", &before)) << command;
        for (const std::string& line : before) EXPECT_FALSE(StartsWith(line, "move ")) << command;

        // Both take e2e4 back: it is legal again and answered.
        engine.Send("e2e4");
        ASSERT_TRUE(ReadThinking(engine, pv)) << command;
        engine.Send("?");
        const std::string announced = ReadUntilPrefix(engine, "move ");
        Board afterE4(NewGamePosition(false));
        MakeMove(*afterE4, LegalMove(*afterE4, "e2e4"));
        EXPECT_NE(ParseCoordinateMove(*afterE4, announced.c_str()), 0u) << command << announced;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0) << command;
    }
}

// The end of input while the engine searches ends the program normally, whatever the search;
// a search on the engine's own move first gives its move.
TEST(XboardSearch, TheEndOfInputDuringASearchEndsTheEngineWithStatusZero) {
    struct {
        std::vector<std::string> script;
        bool moveBefore;  // the engine answers, then ponders
        bool moveAfter;   // the engine's search gives its move after the end of input
    } cases[] = {
        {{"analyze"}, false, false},
        {{"new", "st 1", "e2e4"}, false, true},  // on the clock
        {{"new", "sd 6", "e2e4"}, false, true},  // to a depth
        {{"new", "level 0 1 0", "time 300", "e2e4"}, true, false},
    };
    for (const auto& c : cases) {
        TempDirectory directory;
        EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
        for (const std::string& line : c.script) engine.Send(line);
        if (c.moveBefore) {
            EXPECT_FALSE(ReadUntilPrefix(engine, "move ").empty());
        }
        engine.CloseInput();
        if (c.moveAfter) {
            EXPECT_FALSE(ReadUntilPrefix(engine, "move ").empty()) << c.script[1];
        }
        EXPECT_EQ(engine.Wait(), 0) << c.script.back();
    }
}

}  // namespace
