// What analysis interfaces ask of the engine binary under UCI: several lines, a search limited to
// some moves, to a node count or to a mate, a fresh hash, the overhead of the link, a searched
// move on every clock, and the info lines that show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine_process.h"
#include "shell/uci_session.h"
#include "temp_directory.h"

namespace {

const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - -";

// A UCI engine in a scratch directory, without tablebases or a book.
class Analysis : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<EngineProcess>(VARNOK_BINARY, std::vector<std::string>{},
                                                  directory_.Path());
        engine_->Send("uci");
        engine_->Send("setoption name NalimovPath value " + directory_.Path());
        engine_->Send("isready");
        ASSERT_TRUE(engine_->ReadUntil("readyok"));
    }
    void TearDown() override {
        engine_->Send("quit");
        EXPECT_EQ(engine_->Wait(), 0);
    }
    // The answer to go in the position; the lines before it go to lines.
    std::string Go(const std::string& fen, const std::string& go,
                   std::vector<std::string>* lines = nullptr) {
        engine_->Send("position fen " + fen);
        engine_->Send(go);
        return ReadBestmove(*engine_, lines);
    }
    int ScoreOf(const std::string& line) {
        const std::vector<std::string> w = Words(WordAfter(line, "score"));
        return w[0] == "cp" ? std::stoi(w[1]) : (std::stoi(w[1]) > 0 ? 100000 : -100000);
    }

    TempDirectory directory_;
    std::unique_ptr<EngineProcess> engine_;
};

// At every depth the best three moves, each with its exact score and line, best first; the move
// played is the first line's.
TEST_F(Analysis, MultiPvShowsTheBestLinesInOrder) {
    engine_->Send("setoption name MultiPV value 3");
    for (const std::string& fen : {START, MIDDLEGAME}) {
        std::vector<std::string> lines;
        const std::string answer = Go(fen, "go depth 7", &lines);
        ASSERT_TRUE(IsLegalAnswerIn(fen, answer)) << answer;
        std::map<int, std::map<int, std::string>> byDepth;  // depth, rank: line
        for (const std::string& line : lines)
            if (!WordAfter(line, "multipv").empty() && !IsBoundLine(line))
                byDepth[std::stoi(WordAfter(line, "depth"))]
                       [std::stoi(WordAfter(line, "multipv"))] = line;
        ASSERT_FALSE(byDepth.empty()) << fen;
        for (const auto& [depth, ranks] : byDepth) {
            ASSERT_EQ(ranks.size(), 3u) << fen << " depth " << depth;
            std::set<std::string> firstMoves;
            for (int rank = 1; rank <= 3; ++rank) {
                firstMoves.insert(WordAfter(ranks.at(rank), "pv"));
                if (rank > 1) {
                    EXPECT_GE(ScoreOf(ranks.at(rank - 1)), ScoreOf(ranks.at(rank)));
                }
            }
            EXPECT_EQ(firstMoves.size(), 3u) << fen << " depth " << depth;
        }
        EXPECT_EQ(WordAfter(byDepth.rbegin()->second.at(1), "pv"), Words(answer)[1]) << fen;
    }
    // Fewer legal moves than lines: all of them.
    std::vector<std::string> lines;
    Go("7k/8/8/8/8/8/8/K7 w - -", "go depth 4", &lines);
    std::set<std::string> ranks;
    for (const std::string& line : lines) ranks.insert(WordAfter(line, "multipv"));
    EXPECT_EQ(ranks, (std::set<std::string>{"", "1", "2", "3"}));
}

TEST_F(Analysis, SearchmovesSearchesOnlyTheMovesNamed) {
    struct Case {
        const char* go;
        std::set<std::string> allowed;  // empty: any legal move
    };
    const Case cases[] = {
        {"go searchmoves a2a3 h2h3 depth 6", {"a2a3", "h2h3"}},
        {"go depth 5 searchmoves g1h3 e2e5 nonsense", {"g1h3"}},  // the illegal word is passed over
        {"go searchmoves e2e5 e7e5 depth 5", {}},                 // none left: every move
    };
    for (const Case& c : cases) {
        const std::string answer = Go(START, c.go);
        ASSERT_TRUE(IsLegalAnswerIn(START, answer)) << c.go << ": " << answer;
        if (!c.allowed.empty()) {
            EXPECT_EQ(c.allowed.count(Words(answer)[1]), 1u) << c.go;
        }
    }
}

// The node limit holds within a poll, and one thread gives the same move for the same limit.
TEST_F(Analysis, GoNodesStopsAtTheLimitAndRepeatsItself) {
    std::string answers[2];
    for (std::string& answer : answers) {
        engine_->Send("setoption name Clear Hash");
        std::vector<std::string> lines;
        answer = Go(MIDDLEGAME, "go nodes 20000", &lines);
        ASSERT_FALSE(lines.empty());
        const long long nodes = std::stoll(WordAfter(lines.back(), "nodes"));
        EXPECT_GE(nodes, 20000);
        EXPECT_LE(nodes, 22000);
    }
    EXPECT_EQ(answers[0], answers[1]);
}

TEST_F(Analysis, GoMateStopsOnceTheMateIsFound) {
    for (const std::string& fen :
         {std::string("r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -"),
          std::string("r3k2r/ppp2Npp/1b5n/4p2b/2B1P2q/BQP2P2/P5PP/RN5K w kq -"),
          std::string("8/8/8/8/k7/8/2K5/7Q w - -")}) {
        std::vector<std::string> lines;
        const std::string answer = Go(fen, "go mate 3", &lines);
        ASSERT_TRUE(IsLegalAnswerIn(fen, answer)) << fen << ": " << answer;
        EXPECT_EQ(WordAfter(LastScoreLine(lines), "score"), "mate 3") << fen;
    }
}

// Clear Hash leaves the engine as if it had just started: the same search counts the same nodes.
TEST_F(Analysis, ClearHashStartsTheTablesAfresh) {
    std::string nodes[3];
    for (int i = 0; i < 3; ++i) {
        if (i != 1) engine_->Send("setoption name Clear Hash");
        std::vector<std::string> lines;
        Go(MIDDLEGAME, "go depth 7", &lines);
        nodes[i] = WordAfter(lines.back(), "nodes");
    }
    EXPECT_EQ(nodes[0], nodes[2]);
    EXPECT_NE(nodes[0], nodes[1]);  // the second search found the first one's entries
}

// With a second of overhead on a clock of three, the answer comes well before the second left.
TEST_F(Analysis, MoveOverheadIsKeptBackFromTheClock) {
    engine_->Send("setoption name Move Overhead value 1000");
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = Go(MIDDLEGAME, "go wtime 3000 btime 3000");
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(IsLegalAnswerIn(MIDDLEGAME, answer)) << answer;
    EXPECT_LT(elapsed.count(), 1500);
}

// The shortest clock still gets the move of a finished first iteration, not the first move
// generated: a mate in one, and mates behind a capture that comes first.
TEST_F(Analysis, EveryClockGetsASearchedMove) {
    struct Case {
        const char* fen;
        const char* best;  // the first generated move is another
    };
    const Case cases[] = {
        {"7k/4P3/6K1/8/8/8/8/8 w - -", "e7e8q"},
        {"6k1/5ppp/8/p7/8/2Q5/5PPP/4R1K1 w - -", "e1e8"},
        {"6k1/5ppp/8/1p6/8/8/B4PPP/4R1K1 w - -", "e1e8"},
    };
    for (const Case& c : cases) {
        // The fault showed on some runs only, when the clock ticked during the first iteration.
        for (int run = 0; run < 5; ++run) {
            for (const char* go : {"go movetime 1", "go wtime 10 btime 10", "go wtime 50 btime 50"})
                EXPECT_EQ(Words(Go(c.fen, go))[1], c.best) << c.fen << " " << go;
        }
    }
}

TEST(AnalysisXboard, LevelZeroGetsASearchedMove) {
    for (int run = 0; run < 5; ++run) {
        EngineProcess engine(VARNOK_BINARY, {"xb"});
        for (const char* line : {"xboard", "protover 2", "setboard 7k/4P3/6K1/8/8/8/8/8 w - - 0 1",
                                 "level 0 0 0", "go", "ping 1"})
            engine.Send(line);
        std::vector<std::string> lines;
        ASSERT_TRUE(engine.ReadUntil("pong 1", &lines));
        EXPECT_NE(std::find(lines.begin(), lines.end(), "move e7e8q"), lines.end());
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
}

// The figures an interface shows are true ones: the speed is that of the time elapsed, the
// selective depth the deepest ply reached, the table's fill and the tablebase hits are given.
TEST_F(Analysis, InfoLinesShowTrueFigures) {
    std::vector<std::string> lines;
    Go(MIDDLEGAME, "go depth 9", &lines);
    bool seen = false;
    for (const std::string& line : lines) {
        if (WordAfter(line, "pv").empty()) continue;
        seen = true;
        const long long nodes = std::stoll(WordAfter(line, "nodes"));
        const long long nps = std::stoll(WordAfter(line, "nps"));
        const long long time = std::stoll(WordAfter(line, "time"));
        if (time >= 100) {
            EXPECT_NEAR(nps, nodes * 1000 / time, nps / 10 + 1) << line;
        }
        EXPECT_GE(std::stoi(WordAfter(line, "seldepth")), std::stoi(WordAfter(line, "depth")) - 1)
            << line;
        EXPECT_FALSE(WordAfter(line, "hashfull").empty()) << line;
        EXPECT_FALSE(WordAfter(line, "tbhits").empty()) << line;
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(Words(lines.back())[1], "nodes");
}

}  // namespace
