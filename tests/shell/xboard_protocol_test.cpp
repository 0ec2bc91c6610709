// The xboard protocol as an interface speaks it, and input no interface should send: the engine
// binary runs as a child process and its output lines are compared exactly where they are fixed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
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

// Sends a ping and returns the lines that came before its pong.
std::vector<std::string> Sync(EngineProcess& engine, int number) {
    std::vector<std::string> lines;
    engine.Send("ping " + std::to_string(number));
    EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(number), &lines)) << number;
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsCoordinateMove(const std::string& word) {
    return (word.size() == 4 || word.size() == 5) && word[0] >= 'a' && word[0] <= 'h' &&
           word[1] >= '1' && word[1] <= '8' && word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' &&
           word[3] <= '8';
}

// An xboard thinking line: "%2d %7d %7d %8d pv" with a variation of coordinate moves, or a
// root fail-high or fail-low line with the move followed by ":++" or ":--". The position is not
// checked: the lines of a ponder search are about the move the engine expected.
bool IsThinkingLine(const std::string& line) {
    std::istringstream words(line);
    long long number = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(words >> number)) return false;
    }
    std::vector<std::string> pv;
    for (std::string word; words >> word;) pv.push_back(word);
    if (pv.size() == 1 && pv[0].size() > 3) {
        const std::string mark = pv[0].substr(pv[0].size() - 3);
        if (mark == ":++" || mark == ":--") pv[0].resize(pv[0].size() - 3);
    }
    for (const std::string& word : pv) {
        if (!IsCoordinateMove(word)) return false;
    }
    return !pv.empty();
}

// Reads up to the engine's "move" line and returns the move, legal in pos, or 0. The lines
// before it go to before.
Move ReadEngineMove(EngineProcess& engine, Position& pos, std::vector<std::string>& before) {
    std::string line;
    while (engine.ReadLine(line)) {
        if (StartsWith(line, "move ")) return LegalMove(pos, line.c_str() + 5);
        before.push_back(line);
    }
    return 0;
}

// A bad input case: it starts from the moves given (in force mode, with empty clocks, so that
// the engine's answer takes the shortest search), then sends the lines. The game position
// must stay the one of the moves, the engine must print exactly the expected lines before the
// pong, and it must then answer go with a legal move.
struct BadInput {
    const char* name;
    std::vector<std::string> moves;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
};

// The answer to a word that is neither a move nor a command: at most 64 characters of it, a byte
// that is no printable character shown as '?'.
std::string Unknown(const std::string& word) {
    return "Error (unknown command): " + word;
}

std::vector<BadInput> BadInputCases() {
    const std::string longWord(10000, 'x');
    return {
        // Commands of the protocol that the engine has no use for are taken in silence; a word
        // in the form of a move that is none is an illegal move.
        {"unknown commands",
         {"e2e4"},
         {"xyzzy", "accepted ping", "otim 500", "computer", "name Fairy", "rating 2000 1800",
          "random", "usermove e7e5", "E5", "e7e9", "Ke2", "NEW", "Level 40 5 0"},
         {Unknown("xyzzy"), Unknown("usermove"), Unknown("E5"), Unknown("e7e9"),
          "Illegal move: Ke2", Unknown("NEW"), Unknown("Level")}},
        {"level with too few numbers",
         {"e2e4"},
         {"level", "level 40", "level 40 x", "level x 5 0", "level -", "level :5 0"},
         {}},
        {"time without a value", {"e2e4"}, {"time", "time ", "time abc", "time -"}, {}},
        {"ping without a number", {"e2e4"}, {"ping", "ping ", "ping x", "ping 0"}, {}},
        {"protover without a number", {"e2e4"}, {"protover", "protover x", "protover 1"}, {}},
        {"overlong lines",
         {"e2e4"},
         {longWord, "level " + longWord, "ping" + std::string(3000, '\t')},
         {Unknown(longWord.substr(0, 64))}},
        {"binary bytes",
         {"e2e4"},
         {std::string("\0\x01\xff\xfe e7e5", 9), std::string(3000, '\xff'), "\x1b[2J\r",
          "ping \x80\x81", "protover \xff", "time \xc3\xa9", "\x7f\x7f\x7f"},
         {Unknown(std::string(64, '?')), Unknown("?[2J"), Unknown("???")}},
        {"undo and remove past the start",
         {},
         {"e2e4", "undo", "undo", "remove", "e2e4", "e7e5", "remove", "remove", "undo"},
         {}},
    };
}

TEST(XboardBadInput, EveryClassIsSurvivedAndTheEngineStillPlays) {
    for (const BadInput& c : BadInputCases()) {
        SCOPED_TRACE(c.name);
        TempDirectory directory;
        EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
        engine.Send("xboard");
        engine.Send("new");
        engine.Send("force");
        engine.Send("easy");
        engine.Send("level 0 0 0");
        Board game(NewGamePosition(false));
        for (const std::string& move : c.moves) {
            engine.Send(move);
            MakeMove(*game, LegalMove(*game, move.c_str()));
        }
        Sync(engine, 1);  // the banner comes first
        for (const std::string& line : c.lines) engine.Send(line);
        EXPECT_EQ(Sync(engine, 2), c.expected);
        engine.Send("go");
        std::vector<std::string> before;
        EXPECT_NE(ReadEngineMove(engine, *game, before), 0u);
        EXPECT_TRUE(before.empty());
        EXPECT_TRUE(Sync(engine, 3).empty());
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
}

// The end of input is met at every kind of place: right after a command, in the middle of a
// line, and while a search runs. The engine ends with status 0 each time.
TEST(XboardBadInput, TheEndOfInputAnywhereEndsWithStatusZero) {
    const std::vector<std::string> inputs = {
        "new\nst 1\ne2e4\n",  // thinking on its own move
        "analyze\n",          // analysing
        "new\nlevel 40 5",    // inside a line without its newline
        "edit\nKe1\n",        // in edit mode
        "xboard\nprotover 2\n",
    };
    for (const std::string& input : inputs) {
        TempDirectory directory;
        EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
        engine.Write(input);
        engine.CloseInput();
        EXPECT_EQ(engine.Wait(), 0) << input;
    }
}

// A game as an interface plays it: handshake, options, clocks, moves and answers, a result,
// then a second game on the same engine that it ends with a mate.
TEST(XboardProtocol, AWholeGameThenAnotherEndingInMate) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    engine.Send("xboard");
    engine.Send("protover 2");
    std::vector<std::string> lines = Sync(engine, 1);
    const std::vector<std::string> features = {
        "feature ping=1 setboard=1 san=0 time=1",
        "feature sigint=0 sigterm=0 reuse=1 analyze=1",
        "feature myname=\"Varnok_3.05\"",
        "feature playother=1 colors=0",
        "feature variants=\"normal,fischerandom\"",
        "feature smp=1",
        "feature option=\"MultiPV -spin 1 1 256\"",
        "feature option=\"UCI_LimitStrength -check 0\"",
        "feature option=\"UCI_Elo -spin 2000 1350 2800\"",
        "feature memory=1 egt=\"gaviota\"",
        "feature done=1",
    };
    ASSERT_GE(lines.size(), features.size());
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - static_cast<long>(features.size()), lines.end()),
        features);
    for (const char* line : {"accepted ping", "accepted setboard", "accepted san", "accepted time",
                             "accepted myname", "accepted variants"}) {
        engine.Send(line);
    }
    for (const char* line : {"new", "random", "level 40 5 0", "post", "hard", "computer"})
        engine.Send(line);
    EXPECT_TRUE(Sync(engine, 2).empty());

    // The engine plays Black. Each move of ours comes after the clocks; every line before the
    // engine's answer is a thinking line.
    const char* ours[] = {"e2e4", "g1f3", "f1c4", "d2d3", "b1c3", "c1g5", "d1d2", "e1c1"};
    Board game(NewGamePosition(false));
    for (const char* text : ours) {
        Move move = LegalMove(*game, text);
        if (move == 0) {
            Move list[MAX_MOVES];
            ASSERT_GT(GenerateLegalMoves(*game, list), 0);
            move = list[0];
        }
        engine.Send("time 100");  // the engine's clock: about a third of a second for the move
        engine.Send("otim 29000");
        engine.Send(MoveToText(*game, move));
        MakeMove(*game, move);
        std::vector<std::string> before;
        const Move answer = ReadEngineMove(engine, *game, before);
        ASSERT_NE(answer, 0u) << text;
        for (const std::string& line : before) EXPECT_TRUE(IsThinkingLine(line)) << line;
        MakeMove(*game, answer);
        ASSERT_EQ(GameResultText(*game), nullptr);
    }
    engine.Send("result 1/2-1/2 {Draw agreed}");
    engine.Send("force");
    lines = Sync(engine, 3);
    for (const std::string& line : lines) EXPECT_TRUE(IsThinkingLine(line)) << line;

    // The second game: White mates in one, and the game-end line follows the move and every
    // later line until the next game starts.
    for (const char* line :
         {"new", "force", "nopost", "easy", "level 0 1 0",
          "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "time 500", "otim 500"}) {
        engine.Send(line);
    }
    EXPECT_TRUE(Sync(engine, 4).empty());
    engine.Send("go");
    lines.clear();
    ASSERT_TRUE(engine.ReadUntil("move a1a8", &lines));
    EXPECT_TRUE(lines.empty());
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line));
    EXPECT_EQ(line, "1-0 {White mates}");
    engine.Send("result 1-0 {White mates}");
    engine.Send("force");
    const std::vector<std::string> over(3, "1-0 {White mates}");  // result, force and the ping
    EXPECT_EQ(Sync(engine, 5), over);
    engine.Send("new");
    EXPECT_TRUE(Sync(engine, 6).empty());
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// Under variant fischerandom the engine reads Fischer random FENs and castles as O-O-O, until the
// next new brings standard chess back; a variant the engine does not play is refused.
TEST(XboardProtocol, FischerRandomUntilTheNextNew) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    for (const char* line :
         {"xboard", "protover 2", "new", "variant fischerandom", "force",
          "setboard 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "level 0 1 0", "time 500", "otim 500"})
        engine.Send(line);
    Sync(engine, 1);
    engine.Send("go");
    ASSERT_TRUE(engine.ReadUntil("move O-O-O"));
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line));
    EXPECT_EQ(line, "1-0 {White mates}");
    engine.Send("new");
    Sync(engine, 2);
    // Standard chess again: a rook-file letter other than a and h is no FEN there, and castling
    // is the king's move.
    engine.Send("force");
    engine.Send("setboard 2rkr3/2p1p3/8/8/8/8/8/1K1R4 w D - 0 1");
    EXPECT_EQ(
        Sync(engine, 3),
        std::vector<std::string>{"tellusererror Illegal position: 2rkr3/2p1p3/8/8/8/8/8/1K1R4 w D "
                                 "- 0 1"});
    engine.Send("setboard 2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1");
    engine.Send("e1c1");
    const std::vector<std::string> mated(2, "1-0 {White mates}");  // after the move and the ping
    EXPECT_EQ(Sync(engine, 4), mated);
    engine.Send("new");
    engine.Send("variant crazyhouse");
    EXPECT_EQ(Sync(engine, 5),
              std::vector<std::string>{"Error (unsupported variant): variant crazyhouse"});
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// True when strace can follow a child here (it needs ptrace, which a container may refuse).
bool CanTraceWrites() {
    static const bool usable = std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
    return usable;
}

// The leak checker of a sanitizer build cannot run under ptrace and fails the traced engine's
// exit; the other checks stay on.
std::string NoLeakCheck() {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string value = options != nullptr && *options != '\0' ? std::string(options) + ":" : "";
    return "ASAN_OPTIONS=" + value + "detect_leaks=0";
}

// A move that ends the game and its result line reach the interface in one write. Were they
// apart, an interface could pass the move on and read the opponent's answer first, and would
// then judge the claim against the position after that answer. Under strace the engine's writes
// are seen one by one; without it only what a read returns is checked, which rarely shows a
// split.
TEST(XboardProtocol, AGameEndingMoveArrivesTogetherWithItsResult) {
    struct Case {
        const char* fen;
        std::vector<std::string> forced;
        std::string expected;
        std::string written;  // as strace prints the write
    };
    // The repetition: each king has one legal square to go to and back (the rook holds the
    // f-file, the pawn on h6 holds g7), and the engine's move brings the start position back
    // for the fourth time.
    const std::vector<std::string> shuffle = {"a1b1", "h8g8", "b1a1", "g8h8", "a1b1", "h8g8",
                                              "b1a1", "g8h8", "a1b1", "h8g8", "b1a1"};
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
         {},
         "move a1a8\n1-0 {White mates}\n",
         R"(write(1, "move a1a8\n1-0 {White mates}\n")"},
        {"7k/7p/6pP/6P1/8/8/8/K4R2 w - - 0 1", shuffle, "move g8h8\n1/2-1/2 {Draw by repetition}\n",
         R"(write(1, "move g8h8\n1/2-1/2 {Draw by repetition}\n")"},
    };
    if (!CanTraceWrites()) std::cout << "strace cannot trace here: reads are checked only\n";
    for (const Case& test : cases) {
        TempDirectory directory;
        const std::string trace = directory.File("writes.txt");
        std::unique_ptr<EngineProcess> process;
        if (CanTraceWrites()) {
            process = std::make_unique<EngineProcess>(
                "/usr/bin/strace",
                std::vector<std::string>{"-qq", "-e", "trace=write", "-e", "signal=none", "-s",
                                         "200", "-o", trace, "-E", NoLeakCheck(), VARNOK_BINARY,
                                         "xb"},
                directory.Path());
        } else {
            process = std::make_unique<EngineProcess>(VARNOK_BINARY, std::vector<std::string>{"xb"},
                                                      directory.Path());
        }
        EngineProcess& engine = *process;
        engine.Send("xboard");
        Sync(engine, 1);  // past the greeting
        for (const char* line : {"new", "force", "nopost", "sd 3"}) engine.Send(line);
        engine.Send(std::string("setboard ") + test.fen);
        for (const std::string& move : test.forced) engine.Send(move);
        EXPECT_TRUE(Sync(engine, 2).empty()) << test.fen;
        engine.Send("go");
        std::string bytes;
        ASSERT_TRUE(engine.ReadChunk(bytes)) << test.fen;
        // The result is printed again after every later step, so more may follow.
        EXPECT_TRUE(StartsWith(bytes, test.expected)) << bytes;
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
        if (CanTraceWrites()) {
            std::ifstream file(trace);
            const std::string writes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
            EXPECT_NE(writes.find(test.written), std::string::npos) << writes;
        }
    }
}

// A ping that arrives while the engine thinks is answered once it is idle again, after its move.
TEST(XboardProtocol, APingDuringTheSearchIsAnsweredAfterTheMove) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    for (const char* line : {"new", "easy", "level 0 60 0", "e2e4", "ping 9", "?"})
        engine.Send(line);
    std::string line;
    do {
        ASSERT_TRUE(engine.ReadLine(line));
    } while (!StartsWith(line, "move ") && line != "pong 9");
    EXPECT_TRUE(StartsWith(line, "move ")) << line;
    ASSERT_TRUE(engine.ReadLine(line));
    EXPECT_EQ(line, "pong 9");
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// Thinking lines give mates as the protocol has them (100000 + N, -100000 - N), which interfaces
// show as #N; moves are read in the help's form (g1-f3) too.
TEST(XboardProtocol, MatesInTheProtocolsFormAndMovesInTheHelpsForm) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    for (const char* line : {"xboard", "protover 2", "easy", "post", "force", "sd 4"})
        engine.Send(line);
    const struct {
        const char* fen;
        const char* score;  // of the last iteration
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "100001"},  // mates in 1 with a1a8
        {"7k/p7/6K1/8/8/8/8/1R6 b - - 0 1", "-100001"},      // mated in 1 after any move
    };
    for (const auto& c : cases) {
        engine.Send(std::string("setboard ") + c.fen);
        engine.Send("go");
        std::vector<std::string> before;
        std::string move;
        while (engine.ReadLine(move) && !StartsWith(move, "move ")) before.push_back(move);
        ASSERT_FALSE(before.empty()) << c.fen;
        std::istringstream words(before.back());
        int ply = 0;
        std::string score;
        words >> ply >> score;
        EXPECT_EQ(ply, 4) << before.back();
        EXPECT_EQ(score, c.score) << before.back();
        engine.Send("force");
    }
    for (const char* line : {"new", "force", "sd 2"}) engine.Send(line);
    for (const char* move : {"g1-f3", "e7-e5", "f3xe5"}) engine.Send(move);
    EXPECT_TRUE(Sync(engine, 1).empty());
    engine.Send("go");
    std::string move;
    while (engine.ReadLine(move) && !StartsWith(move, "move ")) {
    }
    Board game(NewGamePosition(false));
    for (const char* played : {"g1f3", "e7e5", "f3e5"}) MakeMove(*game, LegalMove(*game, played));
    EXPECT_NE(LegalMove(*game, move.c_str() + 5), 0u) << move;
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
