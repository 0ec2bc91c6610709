// Polyglot books as the engine binary uses them: set under UCI, in xboard mode and in the
// configuration file; Debian's book played from; and every kind of bad file, each reported
// once while the engine searches instead.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "book/polyglot_reader.h"
#include "engine_process.h"
#include "temp_directory.h"

namespace {

constexpr const char* START_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* DEBIAN_BOOK = "/usr/share/games/gnuchess/book.bin";
constexpr const char* POLYGLOT = "/usr/games/polyglot";

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

bool StartsWith(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

// Entries for the starting position, the moves as coordinates with their weights.
std::string StartBook(std::initializer_list<std::pair<const char*, int>> moves) {
    std::vector<ReaderEntry> entries;
    for (const auto& [text, weight] : moves)
        entries.push_back(
            {FenKey(START_POSITION), MoveWord(text), static_cast<std::uint16_t>(weight), 0});
    return PolyglotBytes(entries);
}

// Reads up to the first line that starts with prefix and returns it ("" when output ends); the
// lines before it are appended to before.
std::string ReadUntilPrefix(EngineProcess& engine, const std::string& prefix,
                            std::vector<std::string>& before) {
    for (std::string line; engine.ReadLine(line);) {
        if (StartsWith(line, prefix)) return line;
        before.push_back(line);
    }
    return "";
}

// One engine under UCI in the directory, the book switched on.
class UciEngine {
  public:
    explicit UciEngine(const TempDirectory& directory)
        : engine_(VARNOK_BINARY, {}, directory.Path()) {
        engine_.Send("uci");
        EXPECT_TRUE(engine_.ReadUntil("uciok"));
        engine_.Send("setoption name UseBook value true");
    }
    ~UciEngine() {
        engine_.Send("quit");
        EXPECT_EQ(engine_.Wait(), 0);
    }
    // Sends the lines, then isready; the lines up to readyok go to output.
    void Settle(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines) engine_.Send(line);
        engine_.Send("isready");
        EXPECT_TRUE(engine_.ReadUntil("readyok", &output));
    }
    // A go from the position; the move answered, and the lines before it go to output.
    std::string Go(const std::string& position = "position startpos",
                   const std::string& go = "go wtime 60000 btime 60000") {
        engine_.Send(position);
        engine_.Send(go);
        // The move word, without a ponder move after it.
        const std::string answer = ReadUntilPrefix(engine_, "bestmove ", output);
        const std::size_t start = std::min(answer.size(), std::string("bestmove ").size());
        return answer.substr(start, answer.find(' ', start) - start);
    }
    std::vector<std::string> output;

  private:
    EngineProcess engine_;
};

// What one bad file makes the engine do: the complaint said once, and the move played.
struct BadFileCase {
    const char* name;
    std::string bytes;      // the file's contents, written unless it is missing or a directory
    bool missing;           // no such file
    bool directory;         // a directory of that name
    const char* complaint;  // in the one message
    const char* bookMove;   // the move still played from the book; nullptr: the engine searches
};

std::vector<BadFileCase> BadFiles() {
    const std::string start = StartBook({{"e2e4", 5}, {"d2d4", 3}});
    std::string reversed = StartBook({{"e2e4", 1}});
    reversed = PolyglotBytes({{0xffffffffffffffffULL, MoveWord("a2a3"), 1, 0}}) + reversed;
    return {
        {"missing", "", true, false, "cannot be opened", nullptr},
        {"empty", "", false, false, "holds no entries", nullptr},
        {"directory", "", false, true, "is not a file", nullptr},
        {"shorter than an entry", start.substr(0, 15), false, false, "holds no entries", nullptr},
        {"a cut last entry", StartBook({{"e2e4", 1}}) + start.substr(0, 5), false, false,
         "5 bytes that make no whole entry", "e2e4"},
        {"keys out of order", reversed, false, false, "not sorted", nullptr},
        {"weights 0 only", StartBook({{"e2e4", 0}, {"d2d4", 0}}), false, false, "weight 0",
         nullptr},
        {"no legal move", StartBook({{"e2e5", 4}, {"a1a1", 3}, {"e7e5", 2}, {"e1h1", 1}}), false,
         false, "no legal move", nullptr},
        {"an illegal move beside a legal one", StartBook({{"e2e5", 4}, {"c2c4", 1}}), false, false,
         "names e2e5, no legal move", "c2c4"},
    };
}

// The lines that carry the complaint, and the protocol's form of each.
int Complaints(const std::vector<std::string>& lines, const std::string& prefix,
               const std::string& complaint) {
    int count = 0;
    for (const std::string& line : lines) {
        if (line.find("Polyglot book") == std::string::npos) continue;
        EXPECT_TRUE(StartsWith(line, prefix)) << line;
        EXPECT_NE(line.find(complaint), std::string::npos) << line;
        ++count;
    }
    return count;
}

void WriteBadFile(const TempDirectory& directory, const BadFileCase& c) {
    if (c.directory) {
        ASSERT_EQ(mkdir(directory.File("book.bin").c_str(), 0700), 0);
    } else if (!c.missing) {
        directory.Write("book.bin", c.bytes);
    }
}

// Two probes of the starting position for each bad file: the engine plays what the file still
// holds or, when that is nothing, the move its search finds without a book; the complaint comes
// once, when the file is set or when its first faulty entry is met.
TEST(PolyglotBadFiles, AreReportedOnceUnderUciAndTheEngineSearches) {
    constexpr const char* GO = "go depth 4";
    std::string searched;
    {
        TempDirectory directory;
        UciEngine engine(directory);
        searched = engine.Go("position startpos", GO);
    }
    for (const BadFileCase& c : BadFiles()) {
        SCOPED_TRACE(c.name);
        if (c.bookMove != nullptr) {
            ASSERT_NE(searched, c.bookMove) << "the case shows nothing";
        }
        TempDirectory directory;
        WriteBadFile(directory, c);
        UciEngine engine(directory);
        engine.Settle({"setoption name BookFile value book.bin"});
        for (int go = 0; go < 2; ++go)
            EXPECT_EQ(engine.Go("position startpos", GO),
                      c.bookMove != nullptr ? c.bookMove : searched);
        EXPECT_EQ(Complaints(engine.output, "info string Polyglot book book.bin", c.complaint), 1);
    }
}

// The same files in xboard mode, where the complaint is a tellusererror; the first of them named
// in the configuration file, which is read at its first probe.
TEST(PolyglotBadFiles, AreReportedOnceInXboardModeAndTheEngineSearches) {
    const auto play = [](const TempDirectory& directory, bool setFile,
                         std::vector<std::string>& output) {
        EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
        for (const char* line : {"xboard", "protover 2", "easy", "post", "bk"}) engine.Send(line);
        if (setFile) engine.Send("bookfile book.bin");
        std::vector<std::string> moves;
        for (int game = 0; game < 2; ++game) {
            for (const char* line : {"new", "sd 4", "go"}) engine.Send(line);
            moves.push_back(ReadUntilPrefix(engine, "move ", output));
        }
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
        return moves;
    };
    std::string searched;
    {
        TempDirectory directory;
        std::vector<std::string> output;
        searched = play(directory, false, output)[0];
    }
    const std::vector<BadFileCase> cases = BadFiles();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BadFileCase& c = cases[i];
        SCOPED_TRACE(c.name);
        TempDirectory directory;
        WriteBadFile(directory, c);
        const bool configured = i == 0;
        // bk switches the book on; the file turns it off again first.
        directory.Write("varnok.cfg", configured ? "BOOKFILE=book.bin\n" : "");
        std::vector<std::string> output;
        const std::string expected =
            c.bookMove != nullptr ? std::string("move ") + c.bookMove : searched;
        for (const std::string& move : play(directory, !configured, output))
            EXPECT_EQ(move, expected);
        EXPECT_EQ(Complaints(output, "tellusererror Polyglot book book.bin", c.complaint), 1);
    }
}

// A file name with spaces; an empty name (as interfaces send it) goes back to "opening.dat".
TEST(PolyglotInUci, BookFileTakesTheWholeNameAndEmptyGoesBackToOpeningDat) {
    TempDirectory directory;
    directory.Write("games.pgn", "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n");
    {
        EngineProcess builder(VARNOK_BINARY, {"makebook", "games.pgn"}, directory.Path());
        ASSERT_EQ(builder.Wait(), 0);
    }
    directory.Write("my book.bin", StartBook({{"d2d4", 1}}));
    UciEngine engine(directory);
    EXPECT_EQ(engine.Go(), "e2e4");
    engine.Settle({"setoption name BookFile value my book.bin "});
    EXPECT_EQ(engine.Go(), "d2d4");
    engine.Settle({"setoption name BookFile value <empty>"});
    EXPECT_EQ(engine.Go(), "e2e4");
    engine.Settle({"setoption name BookFile value my book.bin", "setoption name BookFile value"});
    EXPECT_EQ(engine.Go(), "e2e4");
    EXPECT_EQ(Complaints(engine.output, "", ""), 0);
}

// The book moves of the starting position in Debian's book, with their weights.
std::map<std::string, int> DebianStartMoves() {
    std::map<std::string, int> moves;
    for (const ReaderEntry& entry : ReadPolyglotFile(DEBIAN_BOOK)) {
        if (entry.key == FenKey(START_POSITION))
            moves[EntryMoveText(entry.move, START_POSITION)] += entry.weight;
    }
    return moves;
}

TEST(PolyglotInUci, DebiansBookAnswersAtOnceWithSharesThatFollowTheWeights) {
    if (!Exists(DEBIAN_BOOK)) GTEST_SKIP() << DEBIAN_BOOK << " is not installed";
    const std::map<std::string, int> weights = DebianStartMoves();
    ASSERT_EQ(weights.size(), 13u);
    int total = 0;
    for (const auto& [move, weight] : weights) total += weight;
    TempDirectory directory;
    UciEngine engine(directory);
    engine.Settle({std::string("setoption name BookFile value ") + DEBIAN_BOOK});
    EXPECT_TRUE(engine.output.empty()) << engine.output.front();
    constexpr int PROBES = 1000;
    std::map<std::string, int> counts;
    for (int i = 0; i < PROBES; ++i) {
        const std::string move = engine.Go();
        ASSERT_EQ(weights.count(move), 1u) << move;
        ++counts[move];
    }
    EXPECT_TRUE(engine.output.empty()) << engine.output.front();  // no search, no message
    // Each share within 4.5 standard deviations of its weight's share: a few percent for the
    // heavy moves, and a false alarm less than once in a hundred thousand runs.
    std::printf("%-6s %7s %8s %8s\n", "move", "weight", "expected", "played");
    for (const auto& [move, weight] : weights) {
        const double expected = static_cast<double>(weight) / total;
        const double played = static_cast<double>(counts[move]) / PROBES;
        std::printf("%-6s %7d %7.1f%% %7.1f%%\n", move.c_str(), weight, 100 * expected,
                    100 * played);
        const double deviation = std::sqrt(expected * (1 - expected) / PROBES);
        EXPECT_LE(std::fabs(played - expected), 4.5 * deviation + 0.002) << move;
    }
    engine.Settle({"setoption name BookBestMove value true"});
    for (int i = 0; i < 100; ++i) ASSERT_EQ(engine.Go(), "e2e4");
    engine.Settle({"setoption name BookBestMove value false"});
    std::map<std::string, int> again;
    for (int i = 0; i < 50; ++i) ++again[engine.Go()];
    EXPECT_GT(again.size(), 1u);
    // Out of the book after 1. e4 a6 2. Ke2 h6: the engine searches.
    const std::string out = "rnbqkbnr/1pppppp1/p6p/8/4P3/8/PPPPKPPP/RNBQ1BNR w kq -";
    for (const ReaderEntry& entry : ReadPolyglotFile(DEBIAN_BOOK))
        ASSERT_NE(entry.key, FenKey(out));
    EXPECT_EQ(engine.Go("position startpos moves e2e4 a7a6 e1e2 h7h6", "go depth 4").size(), 4u);
}

// tests/data/games-polyglot.bin is what Polyglot makes from the test games with the command
// given in polyglot_test.cpp.
TEST(PolyglotTestData, IsWhatPolyglotBuildsFromTheTestGames) {
    if (!Exists(POLYGLOT)) GTEST_SKIP() << POLYGLOT << " is not installed";
    TempDirectory directory;
    const std::string data = VARNOK_TEST_DATA;
    EngineProcess polyglot(POLYGLOT,
                           {"make-book", "-min-game", "1", "-max-ply", "20", "-pgn",
                            data + "/games.pgn", "-bin", directory.File("book.bin")},
                           directory.Path());
    polyglot.CloseInput();
    for (std::string line; polyglot.ReadLine(line);) {
    }
    ASSERT_EQ(polyglot.Wait(), 0);
    const std::vector<ReaderEntry> made = ReadPolyglotFile(directory.File("book.bin"));
    EXPECT_EQ(made.size(), 2862u);
    EXPECT_TRUE(directory.Read("book.bin") ==
                PolyglotBytes(ReadPolyglotFile(data + "/games-polyglot.bin")));
}

}  // namespace
