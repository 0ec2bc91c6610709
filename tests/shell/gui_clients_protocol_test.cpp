// What real interfaces send and wait for, through the engine binary: PyChess's and XBoard's
// feature discovery, options sent after isready or during a search (ChessX, node-uci), xboard's
// own hash and tablebase settings, switches turned off, depth levels (GNOME Chess), the log, the
// user's configuration file, and a go that must give a move or a result. Bounds on answers are
// for hangs only, with wide margins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "engine_process.h"
#include "temp_directory.h"
#include "test_positions.h"

namespace {

namespace fs = std::filesystem;

const std::string TABLES = "/usr/share/gaviotatb/gtb4";
// King and queen against king: a mate with the tables, a score of about a queen without them.
const std::string KQK = "8/8/8/3k4/8/8/5Q2/4K3 w - - 0 1";
const std::string STATISTICS_RULE(74, '=');
const std::string GAMES_PGN =
    "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 0-1\n";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The word after key in an info line's words; empty when there is none.
std::string After(const std::vector<std::string>& words, const std::string& key) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == key) return words[i + 1];
    }
    return "";
}

// Reads lines until one starts with prefix and returns it; the lines before go to before. Empty
// when the output ends or stalls first.
std::string ReadPrefixed(EngineProcess& engine, const std::string& prefix,
                         std::vector<std::string>* before = nullptr, int timeoutMs = 10000) {
    for (std::string line; engine.ReadLine(line, timeoutMs);) {
        if (StartsWith(line, prefix)) return line;
        if (before != nullptr) before->push_back(line);
    }
    return "";
}

// Sends a ping and returns the lines before its pong.
std::vector<std::string> Sync(EngineProcess& engine, int number) {
    std::vector<std::string> lines;
    engine.Send("ping " + std::to_string(number));
    EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(number), &lines));
    return lines;
}

// An environment variable set (or, with nullopt, unset) for the engines started while the object
// lives; the old value comes back afterwards.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The address space of the engine in kilobytes: the hash tables are the bulk of it.
long VirtualKB(const EngineProcess& engine) {
    std::ifstream status("/proc/" + std::to_string(engine.Pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (StartsWith(line, "VmSize:")) return std::atol(line.c_str() + 7);
    }
    return -1;
}

// The score kind of a UCI analysis of the position once it has reached depth 2: "mate" or "cp".
std::string UciScoreKind(EngineProcess& engine, const std::string& fen) {
    engine.Send("position fen " + fen);
    engine.Send("go infinite");
    std::string kind;
    for (std::string line; kind.empty() && engine.ReadLine(line);) {
        const std::vector<std::string> w = Words(line);
        if (w.size() > 2 && w[0] == "info" && w[1] == "depth" && std::atoi(w[2].c_str()) >= 2)
            kind = After(w, "score");
    }
    engine.Send("stop");
    EXPECT_FALSE(ReadPrefixed(engine, "bestmove").empty());
    return kind;
}

// The score of an xboard analysis of the position once it has reached ply 2, in centipawns.
int XboardScore(EngineProcess& engine, const std::string& fen) {
    engine.Send("setboard " + fen);
    engine.Send("post");
    engine.Send("analyze");
    int score = 0;
    bool found = false;
    for (std::string line; !found && engine.ReadLine(line);) {
        std::istringstream words(line);
        int ply = 0;
        long long time = 0;
        long long nodes = 0;
        std::string move;
        if (words >> ply >> score >> time >> nodes >> move && ply >= 2) found = true;
    }
    EXPECT_TRUE(found) << fen;
    engine.Send("exit");
    Sync(engine, 77);
    return score;
}

bool TablesInstalled() {
    return VARNOK_GAVIOTA && fs::exists(TABLES + "/kqk.gtb.cp4");
}

// The 3-man tables in a directory whose name holds a space: the path setting is the whole rest
// of the line.
std::string CopyTables(const TempDirectory& scratch) {
    const fs::path directory = fs::path(scratch.Path()) / "tb dir";
    fs::create_directories(directory);
    for (const fs::directory_entry& entry : fs::directory_iterator(TABLES))
        fs::copy_file(entry.path(), directory / entry.path().filename());
    return directory.string();
}

// PyChess waits for done=1 (sixty seconds, then it gives the engine up) and XBoard for two
// seconds at every start: the list ends with it, and nothing of it comes after.
TEST(GuiClients, XboardDiscoveryEndsWithDoneOne) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    engine.Send("xboard");
    engine.Send("protover 2");
    std::vector<std::string> features;
    ASSERT_TRUE(engine.ReadUntil("feature done=1", &features, 5000));
    bool memory = false;
    bool egt = false;
    for (const std::string& line : features) {
        memory |= line.find(" memory=1") != std::string::npos;
        egt |= line.find(" egt=\"gaviota\"") != std::string::npos;
    }
    EXPECT_TRUE(memory);
    EXPECT_TRUE(egt);
    // What the interface answers then, as XBoard does with its own settings.
    for (const char* line : {"accepted done", "accepted memory", "accepted egt", "memory 16",
                             "egtpath gaviota /nowhere", "egtpath syzygy /elsewhere", "new"})
        engine.Send(line);
    // A folder without tables turns them off for every game: the user is told, once.
    EXPECT_EQ(Sync(engine, 1),
              std::vector<std::string>{"telluser no tablebases in /nowhere: tablebases off"});
    engine.Send("new");
    EXPECT_TRUE(Sync(engine, 2).empty());
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// The hash size follows every Hash option and xboard memory command, at once between searches
// (ChessX sends its options after isready) and after the search during one.
TEST(GuiClients, TheHashSizeFollowsItsSettingWheneverSent) {
    // 8 MB to 64 MB: the transposition table, a power of two beside the capped caches, grows by
    // 28 MB at least, whatever the allocator adds.
    constexpr long GROWTH_KB = 24 * 1024;
    EngineProcess uci(VARNOK_BINARY, {});
    uci.Send("uci");
    uci.Send("isready");
    ASSERT_TRUE(uci.ReadUntil("readyok"));
    const long small = VirtualKB(uci);
    uci.Send("setoption name Hash value 64");
    uci.Send("isready");
    ASSERT_TRUE(uci.ReadUntil("readyok"));
    const long large = VirtualKB(uci);
    EXPECT_GT(large, small + GROWTH_KB);
    // During a search the change waits for its end.
    uci.Send("position startpos");
    uci.Send("go infinite");
    uci.Send("setoption name Hash value 8");
    uci.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(uci.ReadUntil("readyok", &lines));
    EXPECT_GT(VirtualKB(uci), small + GROWTH_KB);
    uci.Send("stop");
    EXPECT_FALSE(ReadPrefixed(uci, "bestmove").empty());
    uci.Send("isready");
    ASSERT_TRUE(uci.ReadUntil("readyok"));
    EXPECT_LT(VirtualKB(uci), large - GROWTH_KB);

    EngineProcess xboard(VARNOK_BINARY, {"xb"});
    Sync(xboard, 1);
    const long before = VirtualKB(xboard);
    xboard.Send("memory 64");
    Sync(xboard, 2);
    EXPECT_GT(VirtualKB(xboard), before + GROWTH_KB);
}

// The tablebase directory takes effect whenever it is sent: NalimovPath after isready, during a
// search (after it), cleared again; xboard's egtpath. The directory's name holds a space.
TEST(GuiClients, TheTablebaseDirectoryFollowsItsSettingWheneverSent) {
    if (!TablesInstalled()) GTEST_SKIP() << "needs the Gaviota library and its 3-man tables";
    TempDirectory scratch;
    const std::string tables = CopyTables(scratch);
    // A chosen directory without tables: left unset, the system's own tables would answer.
    scratch.Write("varnok.cfg", "TBPATH=no tables here\n");
    EngineProcess uci(VARNOK_BINARY, {}, scratch.Path());
    uci.Send("uci");
    uci.Send("isready");
    ASSERT_TRUE(uci.ReadUntil("readyok"));
    EXPECT_EQ(UciScoreKind(uci, KQK), "cp");
    uci.Send("setoption name NalimovPath value " + tables + "  ");
    EXPECT_EQ(UciScoreKind(uci, KQK), "mate");
    uci.Send("setoption name NalimovPath value <empty>");
    EXPECT_EQ(UciScoreKind(uci, KQK), "cp");
    uci.Send("position startpos");
    uci.Send("go infinite");
    uci.Send("setoption name NalimovPath value " + tables);
    uci.Send("stop");
    EXPECT_FALSE(ReadPrefixed(uci, "bestmove").empty());
    EXPECT_EQ(UciScoreKind(uci, KQK), "mate");

    EngineProcess xboard(VARNOK_BINARY, {"xb"}, scratch.Path());
    xboard.Send("xboard");
    xboard.Send("protover 2");
    xboard.Send("force");
    EXPECT_LT(XboardScore(xboard, KQK), 10000);
    xboard.Send("egtpath gaviota " + tables);
    EXPECT_GT(XboardScore(xboard, KQK), 16384);  // a mate score in centipawns
}

// Unticking UseBook turns the book off again: a book move comes at once and without a ponder
// word, a searched one with it.
TEST(GuiClients, UseBookFalseSwitchesTheBookOff) {
    TempDirectory scratch;
    scratch.Write("games.pgn", GAMES_PGN);
    {
        EngineProcess builder(VARNOK_BINARY, {"makebook", "games.pgn"}, scratch.Path());
        builder.CloseInput();
        ASSERT_EQ(builder.Wait(), 0);
    }
    EngineProcess engine(VARNOK_BINARY, {}, scratch.Path());
    for (const char* value : {"true", "false", "TRUE", "False"}) {
        engine.Send(std::string("setoption name UseBook value ") + value);
        engine.Send("position startpos");
        engine.Send("go depth 5");
        const std::string answer = ReadPrefixed(engine, "bestmove");
        if (value[0] == 't' || value[0] == 'T') {
            EXPECT_EQ(answer, "bestmove e2e4") << value;
        } else {
            EXPECT_NE(answer.find(" ponder "), std::string::npos) << value << ": " << answer;
        }
    }
}

// go depth N and sd N run iterations 1 to N (GNOME Chess's levels use depths 1 and 2); a
// principal variation ends with its last move. The analyses print every iteration; the
// statistics rule (at verbosity 2) marks the end of the search.
TEST(GuiClients, DepthLimitsRunExactlyThatManyIterations) {
    TempDirectory scratch;
    scratch.Write("varnok.cfg", "USEVERBOSITYDEBUG=2\n");
    EngineProcess uci(VARNOK_BINARY, {}, scratch.Path());
    EngineProcess xboard(VARNOK_BINARY, {"xb"}, scratch.Path());
    xboard.Send("post");
    for (int depth : {1, 2, 3, 6}) {
        uci.Send("position startpos");
        uci.Send("go depth " + std::to_string(depth) + " infinite");
        std::vector<std::string> lines;
        ASSERT_TRUE(uci.ReadUntil(STATISTICS_RULE, &lines)) << depth;
        int deepest = 0;
        for (const std::string& line : lines) {
            const std::vector<std::string> w = Words(line);
            if (w.size() < 3 || w[0] != "info" || w[1] != "depth") continue;
            deepest = std::max(deepest, std::atoi(w[2].c_str()));
            EXPECT_NE(line.back(), ' ') << line;
        }
        EXPECT_EQ(deepest, depth);
        uci.Send("stop");
        EXPECT_FALSE(ReadPrefixed(uci, "bestmove").empty());

        xboard.Send("new");
        xboard.Send("sd " + std::to_string(depth));
        xboard.Send("analyze");
        lines.clear();
        ASSERT_TRUE(xboard.ReadUntil(STATISTICS_RULE, &lines)) << depth;
        deepest = 0;
        for (const std::string& line : lines) {
            std::istringstream words(line);
            int ply = 0;
            long long score = 0, time = 0, nodes = 0;
            std::string move;
            if (!(words >> ply >> score >> time >> nodes >> move)) continue;
            deepest = std::max(deepest, ply);
            EXPECT_NE(line.back(), ' ') << line;
        }
        EXPECT_EQ(deepest, depth);
        xboard.Send("exit");
        Sync(xboard, depth);
    }
}

// The option lines announce the values in force: the built-in defaults (pinned with the whole
// handshake elsewhere) as the configuration file changed them.
TEST(GuiClients, OptionDefaultsAreTheValuesInForce) {
    TempDirectory scratch;
    scratch.Write("varnok.cfg",
                  "TBPATH=/tb/five men\nTBCACHE=4\nHASHSIZE=16\nUSEBOOK=ON\nLEARNINGMODE=ON\n"
                  "PLAYSTYLE=active\nDRAWVALUE=-5\nTHREADS=2\nMULTIPV=3\nLIMITSTRENGTH=on\n"
                  "ELO=1600\n");
    EngineProcess engine(VARNOK_BINARY, {}, scratch.Path());
    engine.Send("uci");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("uciok", &lines));
    const std::vector<std::string> expected = {
        "id name Varnok_3.05",
        "id author the Varnok developers",
        "option name Ponder type check default true",
        "option name UseBook type check default true",
        "option name UseLearnBook type check default false",
        "option name LearningMode type check default true",
        "option name BookFile type string default <empty>",
        "option name BookBestMove type check default false",
        "option name NalimovPath type string default /tb/five men",
        "option name NalimovCache type spin default 4 min 1 max 64",
        "option name Hash type spin default 16 min 4 max 65536",
        "option name Threads type spin default 2 min 1 max 256",
        "option name MultiPV type spin default 3 min 1 max 256",
        "option name Move Overhead type spin default 10 min 0 max 5000",
        "option name Clear Hash type button",
        "option name DrawScore type spin default -50 min -900 max 900",
        "option name PlayStyle type combo default Active var Solid var Normal var Active",
        "option name UCI_Chess960 type check default false",
        "option name UCI_LimitStrength type check default true",
        "option name UCI_Elo type spin default 1600 min 1350 max 2800",
    };
    EXPECT_EQ(lines, expected);
}

// Every received line is logged, in both protocols, on a line of its own.
TEST(GuiClients, TheLogHoldsEveryReceivedLine) {
    const struct {
        const char* argument;
        std::vector<std::string> script;
    } cases[] = {
        {"uci",
         {"uci", "ucinewgame", "isready", "position startpos moves e2e4", "go depth 2", "stop",
          "quit"}},
        {"xb", {"xboard", "new", "force", "e2e4", "sd 2", "go", "ping 1", "quit"}},
    };
    for (const auto& c : cases) {
        TempDirectory scratch;
        scratch.Write("varnok.cfg", "USELOGDEBUG=ON\n");
        EngineProcess engine(VARNOK_BINARY, {c.argument}, scratch.Path());
        for (const std::string& line : c.script) engine.Send(line);
        EXPECT_EQ(engine.Wait(), 0) << c.argument;
        std::istringstream log(scratch.Read("varnok.log"));
        std::vector<std::string> received;
        for (std::string line; std::getline(log, line);) {
            if (StartsWith(line, "Command : ")) received.push_back(line.substr(10));
            // A log line that ran on into the next shows the trace inside it.
            EXPECT_EQ(line.find("Command :", 1), std::string::npos) << c.argument << ": " << line;
        }
        EXPECT_EQ(received, c.script) << c.argument;
    }
}

// An interface decides the working directory: without a varnok.cfg there, the user's own is
// read, from $XDG_CONFIG_HOME/varnok or else ~/.config/varnok. The UseBook default shows which
// file was read.
TEST(GuiClients, TheUsersConfigurationIsReadWhenTheWorkingDirectoryHasNone) {
    TempDirectory work;
    TempDirectory xdg;
    TempDirectory home;
    fs::create_directories(fs::path(xdg.Path()) / "varnok");
    fs::create_directories(fs::path(home.Path()) / ".config" / "varnok");
    xdg.Write("varnok/varnok.cfg", "USEBOOK=ON\n");
    home.Write(".config/varnok/varnok.cfg", "USEBOOK=ON\nLEARNINGMODE=ON\n");
    const auto useBookDefault = [&work]() {
        EngineProcess engine(VARNOK_BINARY, {}, work.Path());
        engine.Send("uci");
        std::vector<std::string> lines;
        EXPECT_TRUE(engine.ReadUntil("uciok", &lines));
        std::string found;
        for (const std::string& line : lines) {
            if (StartsWith(line, "option name UseBook ")) found += line.substr(20);
            if (StartsWith(line, "option name LearningMode ")) found += "," + line.substr(25);
        }
        return found;
    };
    const std::string off = "type check default false,type check default false";
    {
        ScopedVariable xdgHome("XDG_CONFIG_HOME", xdg.Path());
        ScopedVariable userHome("HOME", home.Path());
        EXPECT_EQ(useBookDefault(), "type check default true,type check default false");
        work.Write("varnok.cfg", "USEBOOK=OFF\n");  // the working directory's file comes first
        EXPECT_EQ(useBookDefault(), off);
        std::filesystem::remove(work.File("varnok.cfg"));
    }
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/dir")}) {
        ScopedVariable xdgHome("XDG_CONFIG_HOME", value);
        ScopedVariable userHome("HOME", home.Path());
        EXPECT_EQ(useBookDefault(), "type check default true,type check default true")
            << value.value_or("(unset)");
    }
    ScopedVariable xdgHome("XDG_CONFIG_HOME", std::nullopt);
    ScopedVariable userHome("HOME", std::nullopt);
    EXPECT_EQ(useBookDefault(), off);
}

// After the engine has searched four times for the losing side, a go for the other side gave
// neither a move nor a result. Told to move, it moves; searching on for the loser, it resigns
// with the result line.
TEST(GuiClients, AGoGivesAMoveOrAResultThatSaysWhy) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    for (const char* line :
         {"new", "force", "easy", "sd 4", "setboard 8/8/8/3k4/8/8/6Q1/4K3 b - - 0 1", "go"})
        engine.Send(line);
    Board pos("8/8/8/3k4/8/8/6Q1/4K3 b - - 0 1");
    const auto answer = [&engine, &pos]() {
        const std::string reply = ReadPrefixed(engine, "move ");
        const Move move = reply.empty() ? 0 : LegalMove(*pos, reply.c_str() + 5);
        if (move != 0) MakeMove(*pos, move);
        return move != 0;
    };
    ASSERT_TRUE(answer());
    for (const char* queen : {"g2g3", "g3g4", "g4g5"}) {
        ASSERT_NE(LegalMove(*pos, queen), 0u) << queen;
        MakeMove(*pos, LegalMove(*pos, queen));
        engine.Send(queen);
        ASSERT_TRUE(answer()) << queen;
    }
    engine.Send("force");
    engine.Send("go");
    EXPECT_TRUE(answer());
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);

    // Black searches on in the lost position (the queens keep its king on the a-file, White's
    // king walks up without repeating a position): four searches, and the fifth resigns.
    EngineProcess loser(VARNOK_BINARY, {"xb"});
    for (const char* line :
         {"new", "force", "easy", "sd 4", "setboard k7/8/8/8/8/8/8/1QQ1K3 b - - 0 1", "go"})
        loser.Send(line);
    Board lost("k7/8/8/8/8/8/8/1QQ1K3 b - - 0 1");
    std::string result;
    for (const char* waiting : {"e1e2", "e2e3", "e3e4", "e4e5", "e5e6", "e6e7"}) {
        std::string line;
        while (loser.ReadLine(line) && !StartsWith(line, "move ") && !StartsWith(line, "1-0")) {
        }
        if (!StartsWith(line, "move ")) {
            result = line;
            break;
        }
        MakeMove(*lost, LegalMove(*lost, line.c_str() + 5));
        ASSERT_NE(LegalMove(*lost, waiting), 0u) << waiting;
        MakeMove(*lost, LegalMove(*lost, waiting));
        loser.Send(waiting);
    }
    EXPECT_EQ(result, "1-0 {Black resign}");
}

// Rows of pawns on their seventh ranks: the quiescence search's promotions and captures ran into
// hundreds of millions of nodes, and go depth 2 answered after the default clock's 28 seconds.
TEST(GuiClients, ADepthTwoSearchOfMassPromotionsIsSmall) {
    const std::string EXPLOSIVE = "K7/PPPPPPPP/8/8/8/8/pppppppp/k7 w - - 0 1";
    EngineProcess uci(VARNOK_BINARY, {});
    uci.Send("position fen " + EXPLOSIVE);
    uci.Send("go depth 2 infinite");
    long long nodes = -1;
    for (std::string line; nodes < 0 && uci.ReadLine(line);) {
        const std::vector<std::string> w = Words(line);
        if (w.size() > 2 && w[0] == "info" && w[1] == "depth" && w[2] == "2")
            nodes = std::atoll(After(w, "nodes").c_str());
    }
    EXPECT_GT(nodes, 0);
    EXPECT_LT(nodes, 1000000);
    uci.Send("stop");
    EXPECT_FALSE(ReadPrefixed(uci, "bestmove").empty());
    uci.Send("go depth 2");
    EXPECT_FALSE(ReadPrefixed(uci, "bestmove", nullptr, 15000).empty());

    EngineProcess xboard(VARNOK_BINARY, {"xb"});
    for (const char* line : {"new", "force", "sd 2"}) xboard.Send(line);
    xboard.Send("setboard " + EXPLOSIVE);
    xboard.Send("go");
    EXPECT_FALSE(ReadPrefixed(xboard, "move ", nullptr, 15000).empty());
}

}  // namespace
