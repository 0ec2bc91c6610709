// The engine binary driven in UCI mode as a child process, as a chess interface drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "engine_process.h"
#include "shell/uci_handshake.h"
#include "temp_directory.h"

namespace {

// White mates with e7e8q (e7e8r mates too: the queen comes first).
const std::string PROMOTION_LINE = "position fen 1k6/8/1K2P3/8/8/8/8/8 w - - 0 1 moves e6e7 b8a8";
const std::string MATED = "position fen 7k/6Q1/6K1/8/8/8/8/8 b - -";
const std::string STATISTICS_RULE(74, '=');

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool IsNumber(const std::string& word) {
    std::size_t start = word.size() > 1 && word[0] == '-' ? 1 : 0;
    return word.size() > start && word.find_first_not_of("0123456789", start) == std::string::npos;
}

bool IsMoveText(const std::string& word) {
    return (word.size() == 4 ||
            (word.size() == 5 && std::string("nbrq").find(word[4]) != std::string::npos)) &&
           word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' && word[2] >= 'a' &&
           word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

// "info depth D seldepth S multipv K score cp|mate V [lowerbound|upperbound] nodes N nps R
// hashfull H tbhits T time T pv MOVES", "info currmove M currmovenumber N", or the closing
// "info nodes N nps R hashfull H tbhits T time T".
bool IsInfoLine(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0] != "info") return false;
    const std::vector<std::string> searchKeys = {"depth", "seldepth", "multipv", "score", "nodes",
                                                 "nps",   "hashfull", "tbhits",  "time",  "pv"};
    const std::vector<std::string> statusKeys = {"nodes", "nps", "hashfull", "tbhits", "time"};
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < w.size();) {
        const std::string& key = w[i];
        keys.push_back(key);
        if (key == "pv") {
            if (i + 1 == w.size()) return false;
            for (++i; i < w.size(); ++i)
                if (!IsMoveText(w[i])) return false;
        } else if (key == "score") {
            if (i + 2 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate") ||
                !IsNumber(w[i + 2]))
                return false;
            i += 3;
            if (i < w.size() && (w[i] == "lowerbound" || w[i] == "upperbound")) ++i;
        } else if (key == "currmove") {
            if (i + 1 >= w.size() || !IsMoveText(w[i + 1])) return false;
            i += 2;
        } else {
            if (i + 1 >= w.size() || !IsNumber(w[i + 1])) return false;
            i += 2;
        }
    }
    return keys == searchKeys || keys == statusKeys ||
           keys == std::vector<std::string>{"currmove", "currmovenumber"};
}

// Time, nodes and speed depend on the machine and on the search's tuning: the rest is exact.
std::string Masked(const std::string& line) {
    std::string masked;
    std::size_t start = 0;
    bool hide = false;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(start, end - start);
        masked += hide ? "#" : word;
        if (end < line.size()) masked += ' ';
        hide = word == "time" || word == "nodes" || word == "nps" || word == "seldepth" ||
               word == "hashfull" || word == "tbhits";
        start = end + 1;
    }
    return masked;
}

// Reads up to the bestmove line and returns it; the lines before it go to before.
std::string ReadBestmove(EngineProcess& engine, std::vector<std::string>* before = nullptr) {
    std::string line;
    while (engine.ReadLine(line)) {
        if (line.rfind("bestmove", 0) == 0) return line;
        if (before != nullptr) before->push_back(line);
    }
    return "";
}

// Whether the answer is "bestmove M" or "bestmove M ponder P" with M legal after the moves from
// the start position, and P legal after M.
bool IsLegalAnswer(const std::string& answer, const std::vector<std::string>& moves) {
    std::istringstream words(answer);
    std::string keyword, move, ponderKeyword, ponder;
    words >> keyword >> move >> ponderKeyword >> ponder;
    if (keyword != "bestmove" || (!ponderKeyword.empty() && ponderKeyword != "ponder"))
        return false;
    Position* pos = NewGamePosition(false);
    bool legal = true;
    std::vector<std::string> line = moves;
    line.push_back(move);
    if (!ponder.empty()) line.push_back(ponder);
    for (const std::string& text : line) {
        const Move m = ParseCoordinateMove(*pos, text.c_str());
        // The engine writes promotions in lower case only.
        if (m == 0 || text != MoveToText(*pos, m)) legal = false;
        if (!legal) break;
        MakeMove(*pos, m);
    }
    FreePosition(pos);
    return legal;
}

// The engine still answers isready and plays a legal move from the start position. The first
// isready sets up the largest hash tables and, where the system has tablebases, the largest
// tablebase cache: under the sanitizers on a busy machine that takes more than ten seconds.
void ExpectStillWorking(EngineProcess& engine, const char* what) {
    engine.Send("isready");
    EXPECT_TRUE(engine.ReadUntil("readyok", nullptr, 60000)) << what;
    engine.Send("position startpos moves e2e4");
    engine.Send("go depth 3");
    const std::string answer = ReadBestmove(engine);
    EXPECT_TRUE(IsLegalAnswer(answer, {"e2e4"})) << what << ": " << answer;
}

TEST(UciProtocol, Handshake) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("uci");
    engine.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines));
    std::vector<std::string> expected = UciHandshakeLines();
    expected.push_back("uciok");
    expected.push_back(HASH_INFO_LINE);  // the sizes of the tables the isready set up
    EXPECT_EQ(lines, expected);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// The lines of an analysis to a depth, from its start to the statistics that end it (at
// verbosity 2), then its move: the principal variations without their timings (time, nps), which
// no two runs share. An analysis prints every iteration, however fast.
std::vector<std::string> AnalysisLines(EngineProcess& engine) {
    std::vector<std::string> lines;
    EXPECT_TRUE(engine.ReadUntil(STATISTICS_RULE, &lines));
    engine.Send("stop");
    lines.push_back(ReadBestmove(engine, &lines));
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (line.find(" pv ") == std::string::npos && line.rfind("bestmove", 0) != 0) continue;
        const std::vector<std::string> words = Words(line);
        std::string untimed;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == "time" || words[i] == "nps") {
                ++i;
                continue;
            }
            untimed += words[i] + " ";
        }
        kept.push_back(untimed);
    }
    return kept;
}

// After ucinewgame a search is the one a fresh engine makes: nothing of the games before it
// (the hash table's entries and generation, the last scores) changes its moves, scores or lines.
TEST(UciProtocol, UcinewgameSearchesAsAFreshEngineDoes) {
    TempDirectory directory;
    directory.Write("varnok.cfg", "USEVERBOSITYDEBUG=2\n");
    const std::vector<std::string> positions = {
        "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
        "position fen 2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PNP1/PB2QPBP/3R1RK1 w - - 0 12",
    };
    const std::string go = "go depth 6 infinite";
    std::vector<std::vector<std::string>> fresh;
    for (const std::string& position : positions) {
        EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
        engine.Send(position);
        engine.Send(go);
        fresh.push_back(AnalysisLines(engine));
        EXPECT_GE(fresh.back().size(), 7u) << position;  // six iterations and the move
    }
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < positions.size(); ++i) {
            engine.Send("ucinewgame");
            engine.Send(positions[i]);
            engine.Send(go);
            EXPECT_EQ(AnalysisLines(engine), fresh[i]) << round << " " << positions[i];
        }
    }
}

// XBoard starts an engine without the xb argument and says xboard first: the engine then speaks
// the xboard protocol, as if started with it. After a uci handshake the word is ignored.
TEST(UciProtocol, XboardAsTheFirstCommandSwitchesToTheXboardProtocol) {
    EngineProcess xboard(VARNOK_BINARY, {});
    for (const char* line : {"xboard", "protover 2"}) xboard.Send(line);
    std::vector<std::string> banner;
    ASSERT_TRUE(xboard.ReadUntil("feature done=1", &banner));
    EXPECT_TRUE(std::any_of(banner.begin(), banner.end(), [](const std::string& line) {
        return line.rfind(" HT = ", 0) == 0;  // the banner of the xb start
    }));
    for (const char* line : {"new", "force", "e2e4", "xyzzy", "ping 1"}) xboard.Send(line);
    std::vector<std::string> answers;
    ASSERT_TRUE(xboard.ReadUntil("pong 1", &answers));
    EXPECT_EQ(answers, std::vector<std::string>{"Error (unknown command): xyzzy"});
    xboard.Send("quit");
    EXPECT_EQ(xboard.Wait(), 0);

    EngineProcess uci(VARNOK_BINARY, {});
    uci.Send("uci");
    ASSERT_TRUE(uci.ReadUntil("uciok"));
    for (const char* line : {"xboard", "protover 2", "isready"}) uci.Send(line);
    std::vector<std::string> lines;
    ASSERT_TRUE(uci.ReadUntil("readyok", &lines));
    EXPECT_EQ(lines, std::vector<std::string>{HASH_INFO_LINE});
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

// A tablebase path without tables turns them off: the interface is told once, when the tables
// are set up from it.
TEST(UciProtocol, ATablebasePathWithoutTablesIsSaidOnce) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
    for (const char* line : {"setoption name NalimovPath value /tmp", "isready", "isready"})
        engine.Send(line);
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines));
    EXPECT_EQ(lines, std::vector<std::string>{"info string no tablebases in /tmp: tablebases off"});
    lines.clear();
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines));
    EXPECT_TRUE(lines.empty()) << lines.front();
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// The first go of a run sets up the tables itself, without a readyok nobody asked for. The
// promotion is written e7e8q: the engine's older text had a capital letter there, which clients
// refuse.
TEST(UciProtocol, FirstGoSetsUpTheTablesAndAPromotionIsWrittenInLowerCase) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send(PROMOTION_LINE);
    engine.Send("go depth 5");
    std::vector<std::string> lines;
    EXPECT_EQ(ReadBestmove(engine, &lines), "bestmove e7e8q");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], HASH_INFO_LINE);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(IsInfoLine(lines[i])) << lines[i];
    }
    // A mate score is reported after iteration 3 even while the output is otherwise quiet, and
    // the search goes on to the depth asked for; the totals of the whole search close the output.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Masked(lines[lines.size() - 2]),
              "info depth 5 seldepth # multipv 1 score mate 1 nodes # nps # hashfull # tbhits # "
              "time # pv e7e8q");
    EXPECT_EQ(Masked(lines.back()), "info nodes # nps # hashfull # tbhits # time #");
}

TEST(UciProtocol, PositionWithMovesAndGoDepthAnswerWithInfoAndBestmove) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
    engine.Send("position startpos moves e2e4 e7e5 g1f3");
    engine.Send("go depth 4");
    std::vector<std::string> lines;
    const std::string answer = ReadBestmove(engine, &lines);
    EXPECT_TRUE(IsLegalAnswer(answer, {"e2e4", "e7e5", "g1f3"})) << answer;
    for (const std::string& line : lines) {
        EXPECT_TRUE(IsInfoLine(line)) << line;
    }
}

// An interface takes the score of the move from the info lines before bestmove: a search too
// short to print its thinking still reports the last iteration it completed, for the move it
// plays.
TEST(UciProtocol, EverySearchReportsAScoreBeforeBestmove) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
    const std::pair<const char*, const char*> cases[] = {
        {"position startpos", "go depth 1"},
        {"position startpos moves e2e4", "go depth 2"},
        {"position fen 8/8/8/8/8/2k5/1R6/K7 w - -", "go depth 2"},
        {"position fen 1k6/8/1K2P3/8/8/8/8/8 w - - 0 1", "go movetime 10"},
    };
    for (const auto& [position, go] : cases) {
        engine.Send(position);
        engine.Send(go);
        std::vector<std::string> lines;
        const std::vector<std::string> answer = Words(ReadBestmove(engine, &lines));
        ASSERT_GE(answer.size(), 2u) << position;
        std::vector<std::string> last;
        for (const std::string& line : lines) {
            EXPECT_TRUE(IsInfoLine(line)) << line;
            if (line.find(" score ") != std::string::npos) last = Words(line);
        }
        const auto pv = std::find(last.begin(), last.end(), "pv");
        ASSERT_TRUE(pv != last.end() && pv + 1 != last.end()) << position << " " << go;
        EXPECT_EQ(pv[1], answer[1]) << position << " " << go;
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// An infinite search shows all of its thinking; with the statistics at verbosity 2 the end of
// the search can be seen, and the answer then waits for stop or ponderhit.
TEST(UciProtocol, AnInfiniteOrPonderSearchThatEndsHoldsItsAnswer) {
    TempDirectory directory;
    directory.Write("varnok.cfg", "USEVERBOSITYDEBUG=2\n");
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    const std::pair<const char*, const char*> cases[] = {{"go depth 5 infinite", "stop"},
                                                         {"go depth 5 ponder", "ponderhit"}};
    for (const auto& [go, release] : cases) {
        engine.Send(PROMOTION_LINE);
        engine.Send(go);
        std::vector<std::string> lines;
        ASSERT_TRUE(engine.ReadUntil(STATISTICS_RULE, &lines)) << go;
        std::vector<std::string> info;
        for (const std::string& line : lines) {
            if (line.rfind("info depth", 0) == 0) info.push_back(Masked(line));
        }
        ASSERT_FALSE(info.empty()) << go;
        EXPECT_EQ(info.back(),
                  "info depth 5 seldepth # multipv 1 score mate 1 nodes # nps # hashfull # tbhits "
                  "# time # pv e7e8q")
            << go;
        // The search has ended: isready is answered, and no bestmove comes before it.
        engine.Send("isready");
        engine.Send("e7e8q");  // dropped, as during the search
        lines.clear();
        ASSERT_TRUE(engine.ReadUntil("readyok", &lines)) << go;
        EXPECT_EQ(lines, std::vector<std::string>{""}) << go;
        engine.Send(release);
        lines.clear();
        EXPECT_EQ(ReadBestmove(engine, &lines), "bestmove e7e8q") << go;
        EXPECT_TRUE(lines.empty()) << go;
    }
}

TEST(UciProtocol, NoMoveIsAnsweredWithTheNullMove) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send(MATED);
    engine.Send("go depth 3");
    EXPECT_EQ(ReadBestmove(engine), "bestmove 0000");
    // Infinite: nothing to search, and still no answer before the stop.
    engine.Send("go infinite");
    engine.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines));
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
    engine.Send("stop");
    EXPECT_EQ(ReadBestmove(engine), "bestmove 0000");
    ExpectStillWorking(engine, "after the null move");
}

TEST(UciProtocol, IsreadyDuringASearchIsAnsweredWithoutStoppingIt) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
    engine.Send("position startpos");
    engine.Send("go infinite");
    engine.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines));
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
    engine.Send("stop");
    EXPECT_TRUE(IsLegalAnswer(ReadBestmove(engine), {}));
}

TEST(UciProtocol, AMoveSentDuringGoIsNotPlayed) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("position startpos");
    engine.Send("go infinite");
    engine.Send("e2e4");
    engine.Send("stop");
    EXPECT_TRUE(IsLegalAnswer(ReadBestmove(engine), {}));
    engine.Send("go wtime 1000 btime 1000 depth 3");
    EXPECT_TRUE(IsLegalAnswer(ReadBestmove(engine), {}));  // still White to move at the start
}

TEST(UciProtocol, BadInputLeavesTheEngineWorking) {
    struct {
        const char* what;
        std::vector<std::string> lines;
    } cases[] = {
        {"unknown commands", {"xyzzy", "ucinewgame", "debug on", "go2", "register later", ""}},
        {"missing arguments",
         {"setoption", "setoption name", "setoption name Hash value", "position", "position fen",
          "position startpos moves", "go movetime 50 wtime", "go movetime 50 depth"}},
        {"non-numeric arguments",
         {"setoption name Hash value lots", "setoption name NalimovCache value x",
          "setoption name DrawScore value y", "go movetime 50 depth deep winc x",
          "go movetime abc depth 3 movestogo ?"}},
        {"overlong lines",
         {std::string(5000, 'x'), "position startpos moves " + std::string(4000, 'y'),
          "setoption name " + std::string(3000, 'z') + " value 1",
          "position fen " + std::string(3000, '8') + " w - -",
          "go movetime 50 " + std::string(3000, 'q')}},
        {"bytes that are not text",
         {std::string("\0\x01\xff\xfe e2e4", 9), std::string(3000, '\xff'), "\x1b[2J\r",
          std::string("isready\0garbage", 15)}},
    };
    for (const auto& c : cases) {
        EngineProcess engine(VARNOK_BINARY, {});
        for (const std::string& line : c.lines) {
            engine.Send(line);
            // Lines sent during a search would be dropped: each go is answered first.
            if (line.rfind("go ", 0) == 0) {
                EXPECT_NE(ReadBestmove(engine), "") << c.what << ": " << line.substr(0, 40);
            }
        }
        ExpectStillWorking(engine, c.what);
    }
}

// The FEN's half-move clock counts: at 99 every move but a capture or a pawn's ends the game
// in a draw, however won the position is; the same position at 0 is a mate.
TEST(UciProtocol, TheHalfMoveClockOfTheFenCounts) {
    struct ClockCase {
        const char* position;
        const char* score;
    };
    const ClockCase cases[] = {
        {"position fen 8/8/8/4k3/8/8/8/R3K3 w - - 99 100", "score cp 0 "},
        {"position fen 8/8/8/4k3/8/8/8/1Q2K3 w - - 99 100", "score cp 0 "},
        {"position fen 8/8/8/4k3/8/8/8/R3K3 w - - 98 100 moves a1a2 e5d4", "score cp 0 "},
        {"position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 100", "score mate "},
    };
    EngineProcess engine(VARNOK_BINARY, {});
    for (const ClockCase& c : cases) {
        engine.Send(c.position);
        engine.Send("go depth 10");
        std::vector<std::string> lines;
        ASSERT_NE(ReadBestmove(engine, &lines), "") << c.position;
        std::string last;
        for (const std::string& line : lines)
            if (line.find(" score ") != std::string::npos) last = line;
        EXPECT_NE(last.find(c.score), std::string::npos) << c.position << "\n" << last;
    }
}

// Castling that mates: O-O-O puts the rook on d1, where the rook alone cannot go from a1 past the
// king on b1. With UCI_Chess960 castling goes out and comes in as the king taking its rook, and
// the castling letters name rook files; without it castling is the king's two-square move, and
// such letters are refused.
TEST(UciProtocol, FischerRandomCastlingIsTheKingTakingItsRook) {
    const std::string chess960 = "position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";
    const std::string standard = "position fen 2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1";
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("setoption name UCI_Chess960 value true");
    engine.Send(chess960);
    engine.Send("go depth 4");
    EXPECT_EQ(ReadBestmove(engine), "bestmove b1a1");
    // Read back: Black is mated and has no move.
    for (const std::string& line : {chess960 + " moves b1a1", standard + " moves e1a1"}) {
        engine.Send(line);
        engine.Send("go depth 4");
        EXPECT_EQ(ReadBestmove(engine), "bestmove 0000") << line;
    }
    engine.Send("setoption name UCI_Chess960 value false");
    engine.Send("position fen 2rkr3/2p1p3/8/8/8/8/8/1K1R4 w D - 0 1");
    std::string answer;
    ASSERT_TRUE(engine.ReadLine(answer));
    EXPECT_EQ(answer.rfind("info string position rejected", 0), 0u) << answer;
    engine.Send(standard + " moves e1c1");
    engine.Send("go depth 4");
    EXPECT_EQ(ReadBestmove(engine), "bestmove 0000");
    engine.Send(standard + " moves e1a1");  // no move here: White is still to move
    engine.Send("go depth 4");
    EXPECT_NE(ReadBestmove(engine), "bestmove 0000");
}

// The variant is the game's: UCI_Chess960 turned during a search leaves the castling text of
// that search as it was (a standard game once answered e1a1 and a Fischer random one b1c1), and
// holds from the next position set up. Castling mates in both positions; searchmoves keeps the
// standard search on it, where the rook's move to d1 mates as well.
TEST(UciProtocol, Chess960TurnedDuringASearchHoldsFromTheNextPosition) {
    const std::string chess960 = "position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";
    const std::string standard = "position fen 2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1";
    const struct {
        const char* during;  // the switch sent during the search
        const std::string& position;
        const char* go;
        const char* answer;
    } cases[] = {
        {"false", chess960, "go infinite", "bestmove b1a1"},
        {"true", standard, "go infinite searchmoves e1c1", "bestmove e1c1"},
    };
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("setoption name UCI_Chess960 value true");
    for (const auto& c : cases) {
        engine.Send(c.position);
        engine.Send(c.go);
        std::string line;
        while (engine.ReadLine(line) && line.find("score mate 1") == std::string::npos) {
        }
        ASSERT_NE(line.find("score mate 1"), std::string::npos) << c.go;
        engine.Send(std::string("setoption name UCI_Chess960 value ") + c.during);
        engine.Send("stop");
        EXPECT_EQ(ReadBestmove(engine), c.answer) << c.position;
    }
    // The standard text set up again reads as Fischer random chess now: castling is e1a1.
    engine.Send(standard);
    engine.Send("go depth 2 searchmoves e1a1");
    EXPECT_EQ(ReadBestmove(engine), "bestmove e1a1");
}

// A refused position leaves none to search: the one before it is not the interface's, and its
// move would be played in the interface's position. go answers the null move and says why.
TEST(UciProtocol, AnImpossiblePositionIsRejectedAndLeavesNoneToSearch) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
    engine.Send("position startpos moves e2e4");
    for (const char* line : {"position fen 8/8/8/8/8/8/8/8 w - - moves a1a2",
                             "position fen k7/8/8/8/8/8/8/K6q b - - 0 1",
                             "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"}) {
        engine.Send(line);
        std::string answer;
        ASSERT_TRUE(engine.ReadLine(answer)) << line;
        if (answer.empty()) {
            ASSERT_TRUE(engine.ReadLine(answer));  // the start-up line
        }
        EXPECT_EQ(answer.rfind("info string position rejected", 0), 0u) << answer;
    }
    engine.Send("go depth 3");
    std::vector<std::string> lines;
    EXPECT_EQ(ReadBestmove(engine, &lines), "bestmove 0000");
    EXPECT_EQ(lines,
              std::vector<std::string>{
                  "info string no position to search: the last position command was refused"});
    // An infinite go still waits for stop, and a position set up again is searched.
    engine.Send("go infinite");
    engine.Send("isready");
    EXPECT_TRUE(engine.ReadUntil("readyok"));
    engine.Send("stop");
    EXPECT_EQ(ReadBestmove(engine), "bestmove 0000");
    engine.Send("position startpos moves e2e4");
    engine.Send("go depth 3");
    EXPECT_TRUE(IsLegalAnswer(ReadBestmove(engine), {"e2e4"}));
}

TEST(UciProtocol, OptionValuesOutOfAnySensibleRangeLeaveTheEngineWorking) {
    for (const char* hash : {"0", "-1"}) {
        EngineProcess engine(VARNOK_BINARY, {});
        engine.Send(std::string("setoption name Hash value ") + hash);
        engine.Send("setoption name NalimovCache value 99999999999");
        engine.Send("setoption name DrawScore value 99999999999");
        ExpectStillWorking(engine, hash);
    }
}

// A hash size beyond the machine is halved until the tables fit, and the interface is told what
// is used. Committing gigabytes under a sanitizer's shadow memory takes minutes: those builds
// leave it to the release build.
TEST(UciProtocol, AHashBeyondTheMachineIsHalvedAndSaidSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "gigabytes of tables under a sanitizer";
#endif
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("setoption name Hash value 99999999999");
    engine.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines, 120000));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0].rfind("info string Not enough memory for hash tables of 67108864 KB, using ", 0),
        0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("info string Hash ", 0), 0u) << lines[1];
    ExpectStillWorking(engine, "the largest hash");
}

// Tables that a go finds to be built or emptied (a Hash or a Clear Hash sent without isready)
// are set up on its clock: lazily, so that the move still comes in time; the isready after
// commits their memory. Once took 9.8 s on a 300 ms clock with Hash 4096.
TEST(UciProtocol, TablesSetUpAtGoKeepItsClock) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "gigabytes of tables under a sanitizer";
#endif
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("position startpos moves e2e4 e7e5");
    for (const char* option : {"Hash value 2048", "Clear Hash"}) {
        engine.Send(std::string("setoption name ") + option);
        const auto start = std::chrono::steady_clock::now();
        engine.Send("go wtime 300 btime 300");
        EXPECT_FALSE(ReadBestmove(engine).empty()) << option;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Room for a loaded machine; committing the table takes seconds.
        EXPECT_LT(took.count(), 1500) << option;
    }
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok", nullptr, 120000));
    ExpectStillWorking(engine, "committed tables");
}

TEST(UciProtocol, TheEndOfInputEndsTheProgramCleanly) {
    const std::vector<std::vector<std::string>> cases = {
        {"position startpos", "go infinite"},
        {"position startpos", "go wtime 30000 btime 30000"},  // gives its move first
        {"position startpos", "go ponder"},
        {MATED, "go infinite"},  // waiting for the stop
    };
    for (const auto& lines : cases) {
        EngineProcess engine(VARNOK_BINARY, {});
        for (const std::string& line : lines) engine.Send(line);
        engine.CloseInput();
        EXPECT_EQ(engine.Wait(), 0) << lines.back();
    }
}

// The configuration file's echoes at verbosity 2; the file overrides the command line.
TEST(UciProtocol, ConfigurationKeysEchoAtRaisedVerbosity) {
    TempDirectory directory;
    directory.Write("varnok.cfg",
                    "HASHSIZE=64\n"
                    "&USEVERBOSITYDEBUG=0\n"
                    "useverbositydebug=2\n"
                    "HASHSIZE=16\n"
                    "TBPATH=/tb/five men\n"
                    "TBCACHE=2\n"
                    "DRAWVALUE=5\n"
                    "RESIGNVALUE=800\n"
                    "USEPONDER=off\n"
                    "PLAYSTYLE=solid\n"
                    "USEBOOK=on\n"
                    "LEARNINGMODE=On\n"
                    "USELEARNING=no\n"
                    "USELOGDEBUG=off\n"
                    "PROTOCOL=winboard\n"
                    "PROTOCOL=uci\n"
                    "HASHSIZE = 32\n"
                    "UNKNOWN=1\n");
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    engine.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines));
    const std::vector<std::string> expected = {
        "USEVERBOSITYDEBUG = 2",
        "HASHSIZE = 16",
        "TBPATH = /tb/five men",
        "TBCACHE = 2",
        "DRAWVALUE = 5",
        "RESIGNVALUE = 800",
        "USEPONDER = OFF",
        "USEBOOK = ON",
        "LEARNINGMODE = ON",
        "USELEARNING = NO",
        "USELOGDEBUG = OFF",
        "PROTOCOL = UCI",  // no banner and no empty line: UCI mode
        "info string Hash 16384 KB: transposition table 8192 KB, pawn hash 4096 KB, evaluation "
        "cache 4096 KB",
        "info string no tablebases in /tb/five men: tablebases off",
    };
    EXPECT_EQ(lines, expected);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
