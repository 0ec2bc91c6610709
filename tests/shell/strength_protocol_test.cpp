// The playing levels (UCI_LimitStrength, UCI_Elo) through the engine binary as a child process,
// in both protocols: a level sees no more than its budget, still answers every way a search can
// be ended, and leaves the tablebases to full strength.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "engine_process.h"
#include "records/setup.h"
#include "search/strength.h"
#include "shell/uci_session.h"
#include "test_positions.h"

namespace {

const std::string KRK = "position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1";

void SetLevel(EngineProcess& engine, bool limit, int elo) {
    engine.Send(std::string("setoption name UCI_LimitStrength value ") +
                (limit ? "true" : "false"));
    engine.Send("setoption name UCI_Elo value " + std::to_string(elo));
}

// The node total and tablebase hits of the search's closing status line.
struct SearchCounts {
    std::int64_t nodes = -1;
    std::int64_t tbHits = -1;
};

SearchCounts LastCounts(const std::vector<std::string>& lines) {
    SearchCounts counts;
    for (const std::string& line : lines) {
        if (line.rfind("info nodes", 0) != 0) continue;
        counts.nodes = std::stoll(WordAfter(line, "nodes"));
        counts.tbHits = std::stoll(WordAfter(line, "tbhits"));
    }
    return counts;
}

// The bestmove's move is legal in the position of the FEN.
bool IsLegalIn(const std::string& fen, const std::string& bestmove) {
    Position* pos = NewPositionFromFen(fen.c_str(), false);
    if (pos == nullptr) return false;
    const std::vector<std::string> words = Words(bestmove);
    const bool legal = words.size() >= 2 && LegalMove(*pos, words[1].c_str()) != 0;
    FreePosition(pos);
    return legal;
}

// A depth far beyond what a level reaches, and no clock but the default one, which leaves these
// budgets time enough even under the sanitizers: the budget ends the search, and a higher rating
// searches more. The first iteration, every root move with its captures, always finishes, so
// the total passes a small budget by at most that iteration. A depth-limited search is not
// paced.
TEST(StrengthProtocol, TheBudgetGrowsWithTheRatingAndEndsTheSearch) {
    EngineProcess engine(VARNOK_BINARY, {});
    std::int64_t last = 0;
    for (const int elo : {LEVEL_ELO_MIN, 1550, 1700}) {
        SetLevel(engine, true, elo);
        engine.Send("position startpos moves e2e4 e7e5");
        engine.Send("go depth 60");
        std::vector<std::string> lines;
        const std::string best = ReadBestmove(engine, &lines);
        ASSERT_TRUE(IsLegalIn("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", best))
            << elo << ": " << best;
        const SearchCounts counts = LastCounts(lines);
        const std::int64_t budget = LevelForRating(elo).nodeBudget;
        EXPECT_LE(counts.nodes, std::max<std::int64_t>(budget, 2000) + 50) << elo;
        EXPECT_GT(counts.nodes, last) << elo;
        last = counts.nodes;
    }
}

// A ponder or infinite search that a level ends early still waits for its ponderhit or stop, on
// the clock or without one, and a ponderhit then brings the move.
TEST(StrengthProtocol, PonderAndInfiniteSearchesWaitForTheirRelease) {
    EngineProcess engine(VARNOK_BINARY, {});
    SetLevel(engine, true, LEVEL_ELO_MIN);
    const struct {
        const char* go;
        const char* release;
    } cases[] = {{"go ponder wtime 2000 btime 2000 winc 100 binc 100", "ponderhit"},
                 {"go infinite", "stop"},
                 {"go ponder wtime 2000 btime 2000", "stop"}};
    for (const auto& c : cases) {
        engine.Send("position startpos moves d2d4");
        engine.Send(c.go);
        // Long enough for the level's search to have ended: the wait that follows it is tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        engine.Send("isready");
        std::vector<std::string> lines;
        ASSERT_TRUE(engine.ReadUntil("readyok", &lines)) << c.go;
        for (const std::string& line : lines)
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << c.go << ": " << line;
        engine.Send(c.release);
        EXPECT_TRUE(IsLegalIn("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -",
                              ReadBestmove(engine)))
            << c.go;
    }
}

// Full strength plays the endgame from the tables; a level finds its own way.
TEST(StrengthProtocol, LevelsLeaveTheTablebasesAlone) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send(KRK);
    engine.Send("go depth 6 wtime 6000 btime 6000");
    std::vector<std::string> lines;
    ASSERT_NE(ReadBestmove(engine, &lines), "");
    if (LastCounts(lines).tbHits <= 0) GTEST_SKIP() << "needs the Gaviota library and its tables";
    SetLevel(engine, true, LEVEL_ELO_MAX);
    engine.Send(KRK);
    engine.Send("go depth 6 wtime 6000 btime 6000");
    lines.clear();
    EXPECT_TRUE(IsLegalIn("8/8/8/4k3/8/8/8/R3K3 w - -", ReadBestmove(engine, &lines)));
    EXPECT_EQ(LastCounts(lines).tbHits, 0);
}

// In xboard mode the level comes as options; the engine plays and ponders there too: on a hit
// and on a miss it answers the opponent's move with its own.
TEST(StrengthProtocol, XboardPlaysAndPondersAtALevel) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    engine.Send("xboard");
    engine.Send("protover 2");
    ASSERT_TRUE(engine.ReadUntil("feature done=1"));
    engine.Send("option UCI_LimitStrength=1");
    engine.Send("option UCI_Elo=" + std::to_string(LEVEL_ELO_MIN));
    engine.Send("new");
    engine.Send("hard");
    engine.Send("level 0 1 0");
    Position* game = NewGamePosition(false);
    for (const char* reply : {"e2e4", "d2d4", "g1f3"}) {
        // A legal reply of the position, whichever the engine expected.
        Move move = LegalMove(*game, reply);
        if (move == 0) {
            Move list[MAX_MOVES];
            ASSERT_GT(GenerateLegalMoves(*game, list), 0);
            move = list[0];
        }
        engine.Send("time 1000");
        engine.Send("otim 1000");
        engine.Send(MoveToText(*game, move));
        MakeMove(*game, move);
        std::string line;
        Move answer = 0;
        while (answer == 0 && engine.ReadLine(line))
            if (line.rfind("move ", 0) == 0) answer = LegalMove(*game, line.c_str() + 5);
        ASSERT_NE(answer, 0) << "after " << reply << ": " << line;
        MakeMove(*game, answer);
    }
    FreePosition(game);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
