// What interfaces, tournament managers and scripts really send, through the engine binary: the
// searches end when they must, the engine plays for the position it was given, and numbers and
// text from outside never break it. Bounds on answers are for hangs and forgotten clocks only,
// with wide margins: the machine running the tests may be loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "engine_process.h"
#include "temp_directory.h"
#include "test_positions.h"

namespace {

// K and P against k and p: every capture promotes, and the capture trees outgrow any clock.
const std::string EXPLOSIVE = "K7/PPPPPPPP/8/8/8/8/pppppppp/k7 w - - 0 1";
const char* const shuffleMoves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Reads lines until one starts with prefix and returns it; the lines before go to before. Empty
// when the output ends, or when timeoutMs pass in all before that line arrives.
std::string ReadPrefixed(EngineProcess& engine, const std::string& prefix, int timeoutMs = 10000,
                         std::vector<std::string>* before = nullptr) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !engine.ReadLine(line, static_cast<int>(left))) return "";
        if (StartsWith(line, prefix)) return line;
        if (before != nullptr) before->push_back(line);
    }
}

// Plays the coordinate words on pos; false at the first that is no legal move.
bool Play(Position& pos, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        const Move move = LegalMove(pos, text.c_str());
        if (move == 0) return false;
        MakeMove(pos, move);
    }
    return true;
}

// Whether "bestmove M [ponder P]" names a legal M (and P after it) in the position fen (nullptr
// for the start) after the moves.
bool IsLegalBestmove(const std::string& line, const std::vector<std::string>& moves,
                     const char* fen = nullptr) {
    std::istringstream words(line);
    std::string keyword, move, ponderWord, ponder;
    words >> keyword >> move >> ponderWord >> ponder;
    if (keyword != "bestmove") return false;
    Board pos(fen != nullptr ? NewPositionFromFen(fen, false) : NewGamePosition(false));
    std::vector<std::string> line2 = moves;
    line2.push_back(move);
    if (!ponder.empty()) line2.push_back(ponder);
    return pos.get() != nullptr && Play(*pos, line2);
}

// The knights shuffle out and back: after a multiple of four plies the start position stands
// again with White to move.
std::vector<std::string> Shuffle(int plies) {
    std::vector<std::string> moves;
    for (int i = 0; i < plies; ++i) moves.push_back(shuffleMoves[i % 4]);
    return moves;
}

std::string Joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& word : words) text += word + separator;
    return text;
}

// The line of one rank in the board that showboard prints ("      8 !..."); the whole board is
// read, so that the next display starts afresh.
std::string RankLine(EngineProcess& engine, char rank) {
    engine.Send("showboard");
    std::vector<std::string> board;
    ReadPrefixed(engine, "          a   b", 10000, &board);
    for (const std::string& line : board) {
        if (StartsWith(line, std::string("      ") + rank + " !")) return line;
    }
    return "";
}

// A search answers within its time or soon after stop, also in a position whose quiescence
// search explodes; isready is answered while it runs. The bounds catch searches that ignore
// their clock (they took minutes, or the default clock of seconds).
TEST(InterfaceFaults, UciSearchesEndOnTimeAndOnStop) {
    struct {
        const char* position;
        const char* go;
        int withinMs;
    } cases[] = {
        {"position fen K7/PPPPPPPP/8/8/8/8/pppppppp/k7 w - - 0 1", "go movetime 1000", 8000},
        {"position fen K7/PPPPPPPP/8/8/8/8/pppppppp/k7 w - - 0 1", "go wtime 2000 btime 2000",
         8000},
        {"position startpos", "go movetime 5", 3000},  // not the default clock
        {"position startpos", "go wtime 50 btime 50", 3000},
        {"position startpos", "go movetime 2147483647 depth 5", 30000},  // no overflow
    };
    for (const auto& c : cases) {
        EngineProcess engine(VARNOK_BINARY, {});
        engine.Send("isready");
        ASSERT_TRUE(engine.ReadUntil("readyok"));
        engine.Send(c.position);
        engine.Send(c.go);
        const std::string answer = ReadPrefixed(engine, "bestmove", c.withinMs);
        EXPECT_TRUE(StartsWith(answer, "bestmove ")) << c.go;
        EXPECT_NE(answer, "bestmove 0000") << c.go;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0) << c.go;
    }
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("position fen " + EXPLOSIVE);
    engine.Send("go infinite");
    engine.Send("isready");
    std::vector<std::string> before;
    EXPECT_TRUE(engine.ReadUntil("readyok", &before, 8000));
    for (const std::string& line : before) EXPECT_FALSE(StartsWith(line, "bestmove")) << line;
    engine.Send("stop");
    EXPECT_TRUE(IsLegalBestmove(ReadPrefixed(engine, "bestmove", 8000), {}, EXPLOSIVE.c_str()));
}

// After a go with increments, a go without any has none: the second search takes its share of
// the clock alone (about a second here), not eight seconds more.
TEST(InterfaceFaults, UciEveryGoSetsAllOfItsClock) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("position startpos");
    engine.Send("go wtime 60000 btime 60000 winc 10000 binc 10000 depth 4");
    ASSERT_FALSE(ReadPrefixed(engine, "bestmove").empty());
    engine.Send("go wtime 60000 btime 60000");
    EXPECT_TRUE(IsLegalBestmove(ReadPrefixed(engine, "bestmove", 5000), {}));
}

// The end of input is no input: a timed or depth-limited search gives its move, then the engine
// ends; an infinite one ends at once. The depth is deep enough for thinking output, which a
// search shorter than a centisecond does not print.
TEST(InterfaceFaults, UciEndOfInputLetsTheSearchFinish) {
    struct {
        const char* go;
        bool fullSearch;
    } cases[] = {
        {"go depth 9", true},   {"go movetime 500", true}, {"go wtime 3000 btime 3000", true},
        {"go infinite", false}, {"go ponder", false},
    };
    for (const auto& c : cases) {
        EngineProcess engine(VARNOK_BINARY, {});
        engine.Send("uci");
        engine.Send("position startpos");
        engine.Send(c.go);
        engine.CloseInput();
        std::vector<std::string> before;
        const std::string answer = ReadPrefixed(engine, "bestmove", 10000, &before);
        EXPECT_TRUE(IsLegalBestmove(answer, {})) << c.go << ": " << answer;
        if (c.fullSearch) {
            bool searched = false;
            for (const std::string& line : before) searched |= StartsWith(line, "info depth");
            EXPECT_TRUE(searched) << c.go;
        }
        EXPECT_EQ(engine.Wait(), 0) << c.go;
    }
}

// Interfaces send the whole game with every move. Each length leaves the start position with
// White to move; a game longer than a record can hold is refused, and leaves no position to
// search: go answers the null move.
TEST(InterfaceFaults, UciLongGamesAreTakenWhole) {
    EngineProcess engine(VARNOK_BINARY, {});
    for (int plies : {416, 1000, 1200, 12000}) {
        const std::vector<std::string> moves = Shuffle(plies);
        engine.Send("position startpos moves " + Joined(moves, " "));
        engine.Send("go depth 3");
        EXPECT_TRUE(IsLegalBestmove(ReadPrefixed(engine, "bestmove"), moves)) << plies;
    }
    engine.Send("position startpos moves e2e4");
    engine.Send("position startpos moves " + Joined(Shuffle(12300), " "));
    EXPECT_TRUE(StartsWith(ReadPrefixed(engine, "info string"), "info string position rejected"));
    engine.Send("go depth 3");
    EXPECT_EQ(ReadPrefixed(engine, "bestmove"), "bestmove 0000");
}

// Sends the moves as lines in force mode, a few hundred at a time with a ping after each batch,
// so that the result lines they draw (the fifty-move count runs out) never fill the pipe while
// the test is still writing. Returns the lines read.
std::vector<std::string> SendMoveLines(EngineProcess& engine,
                                       const std::vector<std::string>& moves) {
    std::vector<std::string> lines;
    engine.Send("force");
    for (std::size_t start = 0, batch = 1; start < moves.size(); start += 500, ++batch) {
        std::string text;
        for (std::size_t i = start; i < moves.size() && i < start + 500; ++i)
            text += moves[i] + "\n";
        engine.Write(text);
        engine.Send("ping " + std::to_string(batch));
        EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(batch), &lines, 30000));
    }
    return lines;
}

TEST(InterfaceFaults, XboardLongGamesAreTakenWhole) {
    for (int plies : {1000, 1200, 12000}) {
        EngineProcess engine(VARNOK_BINARY, {"xb"});
        const std::vector<std::string> moves = Shuffle(plies);
        SendMoveLines(engine, moves);
        engine.Send("sd 4");
        engine.Send("go");
        Board pos(NewGamePosition(false));
        ASSERT_TRUE(Play(*pos, moves));
        const std::string move = ReadPrefixed(engine, "move ", 30000);
        ASSERT_FALSE(move.empty()) << plies;
        EXPECT_NE(LegalMove(*pos, move.c_str() + 5), 0u) << plies << " " << move;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
    // One move past what a record holds is refused and said so.
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    bool refused = false;
    for (const std::string& line : SendMoveLines(engine, Shuffle(HISTORY_SIZE)))
        refused |= StartsWith(line, "tellusererror the game is longer than");
    EXPECT_TRUE(refused);
}

// XBoard sends under-promotions as coordinates; b8 holds a piece that the pawn could take.
TEST(InterfaceFaults, XboardReadsCoordinateWordsAsCoordinates) {
    struct {
        const char* move;
        const char* rank8;
    } cases[] = {
        {"a7a8b", "      8 ! B !(n)!   !   !   !   !   !(k)!"},
        {"a7a8n", "      8 ! N !(n)!   !   !   !   !   !(k)!"},
        {"a7a8r", "      8 ! R !(n)!   !   !   !   !   !(k)!"},
        {"a7a8q", "      8 ! Q !(n)!   !   !   !   !   !(k)!"},
        {"a7b8b", "      8 !   ! B !   !   !   !   !   !(k)!"},
        {"a7b8", "      8 !   ! Q !   !   !   !   !   !(k)!"},  // algebraic: the queen
    };
    for (const auto& c : cases) {
        EngineProcess engine(VARNOK_BINARY, {"xb"});
        engine.Send("force");
        engine.Send("setboard 1n5k/P7/8/8/8/8/8/K7 w - - 0 1");
        engine.Send(c.move);
        EXPECT_EQ(RankLine(engine, '8'), c.rank8) << c.move;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
}

// white and black: no en-passant capture survives a flip, a flip that leaves the side not to
// move in check is refused as setboard refuses it, and a take-back after a flip leaves the board
// as it is.
TEST(InterfaceFaults, XboardSideFlipsKeepTheBoardSound) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    engine.Send("force");
    engine.Send("sd 4");
    // The white king stands in check from the pawn: Black may not be to move.
    engine.Send("setboard 4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
    engine.Send("black");
    EXPECT_EQ(ReadPrefixed(engine, "tellusererror"),
              "tellusererror Illegal position: 4k3/8/8/8/8/8/3p4/4K3 b - -");
    engine.Send("go");
    EXPECT_EQ(ReadPrefixed(engine, "tellusererror"),
              "tellusererror no position to play: the last one was refused");

    // After e7e5 White may take en passant on e6; after a flip Black may not "take" there.
    engine.Send("force");
    engine.Send("setboard 4k3/5p2/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    engine.Send("black");
    engine.Send("f7e6");
    EXPECT_EQ(RankLine(engine, '7'), "      7 !   !   !   !   !   !(p)!   !   !");

    // A take-back after a flip has no move of its own to take back.
    engine.Send("new");
    engine.Send("force");
    engine.Send("sd 4");
    engine.Send("e2e4");
    engine.Send("white");
    engine.Send("undo");
    engine.Send("remove");
    EXPECT_EQ(RankLine(engine, '4'), "      4 !   !   !   !   ! P !   !   !   !");
    engine.Send("go");
    Board flipped("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    const std::string move = ReadPrefixed(engine, "move ");
    EXPECT_NE(LegalMove(*flipped, move.c_str() + 5), 0u) << move;
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// While the engine ponders or analyses, the interface sends what the user does meanwhile: it is
// done, and an analysis goes on with the new position. A ping there is answered at once.
TEST(InterfaceFaults, XboardCommandsDuringPonderOrAnalysisAreDone) {
    const char* ROOK_FEN = "4k3/8/8/8/8/8/8/1R2K3 w - - 0 1";
    // A take-back while pondering.
    {
        EngineProcess engine(VARNOK_BINARY, {"xb"});
        engine.Send("xboard");
        engine.Send("new");
        engine.Send("hard");
        engine.Send("level 0 1 0");
        engine.Send("e2e4");
        ASSERT_FALSE(ReadPrefixed(engine, "move ").empty());
        engine.Send("ping 8");  // pondering now
        EXPECT_FALSE(ReadPrefixed(engine, "pong 8").empty());
        engine.Send("remove");
        engine.Send("d2d4");
        Board pos(NewGamePosition(false));
        ASSERT_TRUE(Play(*pos, {"d2d4"}));
        const std::string move = ReadPrefixed(engine, "move ");
        EXPECT_NE(LegalMove(*pos, move.c_str() + 5), 0u) << move;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
    // A new position in analysis, by setboard and by edit.
    const std::vector<std::vector<std::string>> scripts = {
        {std::string("setboard ") + ROOK_FEN},
        {"edit", "#", "Ke1", "Rb1", "c", "Ke8", "."},
    };
    for (const std::vector<std::string>& script : scripts) {
        EngineProcess engine(VARNOK_BINARY, {"xb"});
        engine.Send("xboard");
        engine.Send("post");
        engine.Send("analyze");
        engine.Send("ping 7");
        EXPECT_FALSE(ReadPrefixed(engine, "pong 7").empty()) << script[0];
        for (const std::string& line : script) engine.Send(line);
        engine.Send("ping 9");
        EXPECT_FALSE(ReadPrefixed(engine, "pong 9").empty()) << script[0];
        // The analysis goes on, on the new position.
        Board rook(ROOK_FEN);
        std::string line;
        bool onNewPosition = false;
        while (!onNewPosition && engine.ReadLine(line)) {
            std::istringstream words(line);
            long long number = 0;
            std::string first;
            if (words >> number >> number >> number >> number >> first)
                onNewPosition = LegalMove(*rook, first.c_str()) != 0;
        }
        EXPECT_TRUE(onNewPosition) << script[0];
        engine.Send("exit");
        engine.Send("force");
        engine.Send("sd 4");
        engine.Send("go");
        const std::string move = ReadPrefixed(engine, "move ");
        EXPECT_NE(LegalMove(*rook, move.c_str() + 5), 0u) << script[0] << " " << move;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
}

// time is the engine's own clock whatever colour it then plays; st is a fixed time a move and sd
// a depth. With a second left, or one a move, or four plies, the engine does not think for
// seconds on the default clock.
TEST(InterfaceFaults, XboardClocksStAndSd) {
    const std::vector<std::vector<std::string>> scripts = {
        {"level 40 5 0", "time 100", "otim 30000"},
        {"st 1"},
        {"sd 4"},
    };
    for (const std::vector<std::string>& script : scripts) {
        EngineProcess engine(VARNOK_BINARY, {"xb"});
        engine.Send("new");
        engine.Send("easy");
        for (const std::string& line : script) engine.Send(line);
        engine.Send("go");
        const std::string move = ReadPrefixed(engine, "move ", 4000);
        Board pos(NewGamePosition(false));
        EXPECT_NE(LegalMove(*pos, move.c_str() + 5), 0u) << script[0] << ": " << move;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
}

// Under UCI a lost position is played on: a legal move every time, and no xboard result line.
TEST(InterfaceFaults, UciNeverResigns) {
    const char* LOST_FEN = "8/8/1Q6/8/8/k7/8/7K b - - 0 1";
    EngineProcess engine(VARNOK_BINARY, {});
    for (int i = 0; i < 6; ++i) {
        engine.Send(std::string("position fen ") + LOST_FEN);
        engine.Send("go depth 3");
        std::vector<std::string> before;
        EXPECT_TRUE(IsLegalBestmove(ReadPrefixed(engine, "bestmove", 10000, &before), {}, LOST_FEN))
            << i;
        for (const std::string& line : before) {
            EXPECT_FALSE(StartsWith(line, "1-0") || StartsWith(line, "0-1")) << line;
        }
    }
    engine.Send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - -");  // mated: still no result line
    engine.Send("isready");
    std::vector<std::string> before;
    EXPECT_TRUE(engine.ReadUntil("readyok", &before));
    for (const std::string& line : before) EXPECT_FALSE(StartsWith(line, "1-0")) << line;
}

// Malformed FEN is refused with the protocol's rejection naming it, and no position stays to be
// played; castling letters in another order are read whole.
TEST(InterfaceFaults, MalformedFenIsRefused) {
    const char* malformed[] = {
        "4k3/8/8/8/8/8/4K3 w - -",      // seven ranks
        "4k3/8/8/8/8/8/8/8/4K3 w - -",  // nine ranks
        "4k2r1/8/8/8/8/8/8/4K3 w - -",  // nine files
        "4k3/8/8/8/8/8/8/4K3 x - -",    // no side
        "4k3/8/8/8/8/8/8/4K3 W - -",
        "4k3/8/8/8/8/8/8/4K3 4k3/8/8/8/8/8/8/4K3 w - -",  // the board twice
    };
    EngineProcess uci(VARNOK_BINARY, {});
    EngineProcess xboard(VARNOK_BINARY, {"xb"});
    uci.Send("position startpos moves e2e4");
    xboard.Send("force");
    xboard.Send("e2e4");
    for (const char* fen : malformed) {
        uci.Send(std::string("position fen ") + fen);
        EXPECT_TRUE(StartsWith(ReadPrefixed(uci, "info string"), "info string position rejected"))
            << fen;
        xboard.Send(std::string("setboard ") + fen);
        EXPECT_EQ(ReadPrefixed(xboard, "tellusererror"),
                  std::string("tellusererror Illegal position: ") + fen);
    }
    uci.Send("go depth 3");
    EXPECT_EQ(ReadPrefixed(uci, "bestmove"), "bestmove 0000");
    xboard.Send("e7e5");
    EXPECT_EQ(ReadPrefixed(xboard, "Illegal move"), "Illegal move (no position): e7e5");
    // Castling rights in any order: the king may castle on the side written last.
    xboard.Send("setboard r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1");
    xboard.Send("e1g1");
    EXPECT_EQ(RankLine(xboard, '1'), "      1 ! R !   !   !   !   ! R ! K !   !");
    xboard.Send("quit");
    EXPECT_EQ(xboard.Wait(), 0);
}

// Numbers at the edges of an int in the configuration leave the search's scores sound, and no
// verbosity mutes the protocol or puts trace text before a reply.
TEST(InterfaceFaults, ConfigurationNumbersAtTheEdges) {
    const char* configs[] = {
        "DRAWVALUE=214748364\n", "DRAWVALUE=-214748365\n",          "RESIGNVALUE=-214748365\n",
        "USEVERBOSITYDEBUG=0\n", "USEVERBOSITYDEBUG=-7\n",          "USEVERBOSITYDEBUG=abc\n",
        "USEVERBOSITYDEBUG=3\n", "USEVERBOSITYDEBUG=99999999999\n",
    };
    for (const char* config : configs) {
        TempDirectory directory;
        directory.Write("varnok.cfg", config);
        EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
        engine.Send("uci");
        EXPECT_TRUE(engine.ReadUntil("uciok")) << config;
        engine.Send("isready");
        EXPECT_TRUE(engine.ReadUntil("readyok")) << config;
        // A draw by repetition is in reach: the draw score enters the search.
        engine.Send("position startpos moves " + Joined(Shuffle(7), " "));
        engine.Send("go depth 6");
        std::vector<std::string> before;
        const std::string answer = ReadPrefixed(engine, "bestmove", 10000, &before);
        EXPECT_TRUE(IsLegalBestmove(answer, Shuffle(7))) << config << answer;
        for (const std::string& line : before) {
            std::istringstream words(line);
            std::string word;
            while (words >> word && word != "score") {
            }
            std::string kind;
            long long value = 0;
            if (words >> kind >> value) {
                EXPECT_LT(value < 0 ? -value : value, kind == "mate" ? 64 : 100000)
                    << config << line;
            }
        }
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0) << config;
    }
}

}  // namespace
