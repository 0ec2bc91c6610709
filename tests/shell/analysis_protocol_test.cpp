// What analysis interfaces ask of the engine binary under UCI: several lines, a search limited to
// some moves, to a node count, a depth or a mate (a mate found on the way ends none of them), a
// fresh hash, the overhead of the link, a searched move on every clock, a single legal move and
// tablebase positions with their lines, and the info lines that show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "engine_process.h"
#include "shell/uci_session.h"
#include "temp_directory.h"

namespace {

const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - -";
// Win at Chess 1 and 5: a mate in two, found by the third iteration, beside other moves worth
// about a pawn (1) and a draw (5).
const std::string WAC_001 = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -";
const std::string WAC_005 = "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -";
const std::string TABLES = "/usr/share/gaviotatb/gtb4";

// The exact lines of a search by depth and line number.
std::map<int, std::map<int, std::string>> LinesByDepth(const std::vector<std::string>& lines) {
    std::map<int, std::map<int, std::string>> byDepth;
    for (const std::string& line : lines)
        if (!WordAfter(line, "multipv").empty() && !IsBoundLine(line))
            byDepth[std::stoi(WordAfter(line, "depth"))][std::stoi(WordAfter(line, "multipv"))] =
                line;
    return byDepth;
}

// The moves of an info line's principal variation.
std::vector<std::string> PvOf(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    const auto pv = std::find(words.begin(), words.end(), "pv");
    return pv == words.end() ? std::vector<std::string>{}
                             : std::vector<std::string>(pv + 1, words.end());
}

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
        const auto byDepth = LinesByDepth(lines);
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

// The node limit holds within a poll, and one thread gives the same move for the same limit. The
// search ends on an exact line of the move it plays, however the limit cut the iteration (the
// start position's iteration 8 was cut on a fail high of d2d4, which was played without a line),
// and the closing line after it.
TEST_F(Analysis, GoNodesStopsAtTheLimitAndRepeatsItself) {
    const struct {
        const std::string& fen;
        long long nodes;
    } cases[] = {{MIDDLEGAME, 20000}, {START, 120000}};
    for (const auto& c : cases) {
        std::string answers[2];
        for (std::string& answer : answers) {
            engine_->Send("setoption name Clear Hash");
            std::vector<std::string> lines;
            answer = Go(c.fen, "go nodes " + std::to_string(c.nodes), &lines);
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(Words(lines.back())[1], "nodes");
            const long long nodes = std::stoll(WordAfter(lines.back(), "nodes"));
            EXPECT_GE(nodes, c.nodes);
            EXPECT_LE(nodes, c.nodes + c.nodes / 10);
            const std::string& last = lines[lines.size() - 2];
            EXPECT_FALSE(IsBoundLine(last)) << last;
            EXPECT_EQ(WordAfter(last, "pv"), Words(answer)[1]) << last;
        }
        EXPECT_EQ(answers[0], answers[1]);
    }
}

// A mate found on the way ends no search to a limit: go depth runs to its depth, and with several
// lines every line reaches it with its own value (the other lines of Win at Chess 5 were left
// at depth 4, the second scored -0.72 where a full search gives a draw).
TEST_F(Analysis, AFoundMateDoesNotCutALimitShort) {
    const struct {
        const std::string& fen;
        int lines;
        int depth;
    } cases[] = {{WAC_001, 1, 6}, {WAC_001, 3, 6}, {WAC_005, 2, 8}};
    for (const auto& c : cases) {
        engine_->Send("setoption name MultiPV value " + std::to_string(c.lines));
        std::vector<std::string> lines;
        const std::string answer = Go(c.fen, "go depth " + std::to_string(c.depth), &lines);
        ASSERT_TRUE(IsLegalAnswerIn(c.fen, answer)) << answer;
        const auto byDepth = LinesByDepth(lines);
        ASSERT_FALSE(byDepth.empty());
        EXPECT_EQ(byDepth.rbegin()->first, c.depth) << c.fen;
        const std::map<int, std::string>& deepest = byDepth.rbegin()->second;
        ASSERT_EQ(static_cast<int>(deepest.size()), c.lines) << c.fen;
        EXPECT_EQ(WordAfter(deepest.at(1), "score"), "mate 2") << deepest.at(1);
        EXPECT_EQ(WordAfter(deepest.at(1), "pv"), Words(answer)[1]);
        if (c.fen == WAC_005) {
            EXPECT_LE(std::abs(ScoreOf(deepest.at(2))), 30) << deepest.at(2);
        }
        EXPECT_EQ(Words(lines.back())[1], "nodes");
    }
}

// A single legal move is still searched for the line, the score and the move to ponder on that
// an interface shows with it, on the clock as at a depth.
TEST_F(Analysis, ASingleLegalMoveGetsItsLine) {
    const std::string fen = "7k/R7/8/8/8/8/8/1R4K1 b - -";  // Kg8, and Rb8 mates
    for (const char* go : {"go wtime 60000 btime 60000", "go depth 3"}) {
        std::vector<std::string> lines;
        EXPECT_EQ(Go(fen, go, &lines), "bestmove h8g8 ponder b1b8") << go;
        const std::string last = LastScoreLine(lines);
        EXPECT_EQ(WordAfter(last, "score"), "mate -1") << go << ": " << last;
        EXPECT_EQ(PvOf(last), (std::vector<std::string>{"h8g8", "b1b8"})) << go << ": " << last;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(Words(lines.back())[1], "nodes") << go;
    }
}

// Where the tables know the position, a search to a depth reports that depth and the tables'
// line to the mate, with its distance (it stopped at depth 4 with a one-move line).
TEST(AnalysisTables, TablebasePositionsShowTheDepthAndTheLineToTheMate) {
    if (!VARNOK_GAVIOTA || !std::filesystem::exists(TABLES + "/krk.gtb.cp4"))
        GTEST_SKIP() << "needs the Gaviota library and its 3-man tables";
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    engine.Send("setoption name NalimovPath value " + TABLES);
    const struct {
        const char* fen;
        const char* score;
    } cases[] = {{"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "mate 14"},
                 {"8/8/8/8/3k4/8/8/4K2Q w - - 0 1", "mate 8"}};
    for (const auto& c : cases) {
        engine.Send(std::string("position fen ") + c.fen);
        engine.Send("go depth 12");
        std::vector<std::string> lines;
        ASSERT_TRUE(IsLegalAnswerIn(c.fen, ReadBestmove(engine, &lines))) << c.fen;
        const std::string last = LastScoreLine(lines);
        EXPECT_EQ(WordAfter(last, "depth"), "12") << last;
        EXPECT_EQ(WordAfter(last, "score"), c.score) << last;
        // The line is played out to the mate, its length the distance.
        const std::vector<std::string> pv = PvOf(last);
        EXPECT_EQ(static_cast<int>(pv.size()), 2 * std::stoi(Words(c.score)[1]) - 1) << last;
        EXPECT_GE(std::stoi(WordAfter(last, "seldepth")), static_cast<int>(pv.size())) << last;
        Position* pos = NewPositionFromFen(c.fen, false);
        ASSERT_NE(pos, nullptr);
        for (const std::string& text : pv) {
            const Move move = ParseCoordinateMove(*pos, text.c_str());
            ASSERT_TRUE(move != 0 && IsMoveLegal(*pos, move)) << text << " in " << last;
            MakeMove(*pos, move);
        }
        EXPECT_EQ(GenerateLegalMoves(*pos, nullptr), 0) << last;
        EXPECT_TRUE(InCheck(*pos, static_cast<int>(pos->side))) << last;
        FreePosition(pos);
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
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
