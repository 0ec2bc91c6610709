// The book as the engine binary uses it: built and marked from the command line, probed in xboard
// and UCI games, with the engine as a child process working in a scratch directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_process.h"
#include "temp_directory.h"

namespace {

// White wins one game and Black the other, so that each side's book move has a win.
const std::string GAMES_PGN =
    "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 0-1\n";

// Runs the binary with the arguments in the directory and returns its output lines.
std::vector<std::string> RunToEnd(const TempDirectory& directory,
                                  const std::vector<std::string>& arguments, int& status) {
    EngineProcess engine(VARNOK_BINARY, arguments, directory.Path());
    engine.CloseInput();
    std::vector<std::string> lines;
    for (std::string line; engine.ReadLine(line);) lines.push_back(line);
    status = engine.Wait();
    return lines;
}

TEST(BookCommandLine, MakebookAndPrefbookDoTheirWorkAndExit) {
    TempDirectory directory;
    directory.Write("games.pgn", GAMES_PGN);
    int status = -1;
    const std::vector<std::string> built = RunToEnd(directory, {"makebook", "games.pgn"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(built,
              (std::vector<std::string>{"", "Writing book...", "Book completed 2 games added"}));
    const std::string book = directory.Read("opening.dat");
    EXPECT_EQ(book.size(), 3u * 24);
    RunToEnd(directory, {"makebook", "games.pgn"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(directory.Read("opening.dat") == book) << "a second build differs";

    // Without a file name, or with a missing file: the program ends and the book stays. A file
    // that was not done ends it with status 1.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> output;
        int status;
    } cases[] = {
        {{"makebook"}, {}, 0},
        {{"makebook", "missing.pgn"}, {"Open failed missing.pgn."}, 1},
        {{"prefbook"}, {}, 0},
        {{"prefbook", "missing.txt"}, {}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunToEnd(directory, c.arguments, status), c.output) << c.arguments.back();
        EXPECT_EQ(status, c.status) << c.arguments.back();
        EXPECT_TRUE(directory.Read("opening.dat") == book) << c.arguments.back();
    }

    directory.Write("lines.txt", "e4 e5 Nf3!\n");
    EXPECT_EQ(RunToEnd(directory, {"prefbook", "lines.txt"}, status),
              (std::vector<std::string>{"Book learning running ...", ".", "Book learning OK."}));
    EXPECT_EQ(status, 0);
    const std::string marked = directory.Read("opening.dat");
    ASSERT_EQ(marked.size(), book.size());
    int changed = 0;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == book[i]) continue;
        ++changed;
        EXPECT_EQ(i % 24, 8u);  // the learn value
        EXPECT_EQ(static_cast<unsigned char>(marked[i]), 100);
    }
    EXPECT_EQ(changed, 1);
}

// Reads lines up to one that starts with prefix and returns it; the lines before go to before.
std::string ReadUntilPrefix(EngineProcess& engine, const std::string& prefix,
                            std::vector<std::string>& before) {
    for (std::string line; engine.ReadLine(line);) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
        before.push_back(line);
    }
    return "";
}

TEST(BookInXboard, BookMovesAreAnnouncedWithoutASearch) {
    TempDirectory directory;
    directory.Write("games.pgn", GAMES_PGN);
    directory.Write("varnok.cfg", "USEBOOK=ON\n");
    {
        EngineProcess builder(VARNOK_BINARY, {"makebook", "games.pgn"}, directory.Path());
        ASSERT_EQ(builder.Wait(), 0);
    }
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    for (const char* line : {"xboard", "protover 2", "new", "easy", "post", "level 40 5 0", "go"})
        engine.Send(line);
    std::vector<std::string> before;
    EXPECT_EQ(ReadUntilPrefix(engine, "move ", before), "move e2e4");
    for (const std::string& line : before)
        EXPECT_TRUE(line.empty() || line[0] == ' ' || line.compare(0, 8, "feature ") == 0) << line;
    before.clear();
    engine.Send("e7e5");
    EXPECT_EQ(ReadUntilPrefix(engine, "move ", before), "move g1f3");
    EXPECT_TRUE(before.empty()) << before.front();

    // The listing, then learning from a won game as White when learning mode is on: the
    // position after the engine's third ply is raised by 5, and the game goes to opening.lrn.
    engine.Send("showbook");
    engine.Send("ping 1");
    before.clear();
    ASSERT_TRUE(engine.ReadUntil("pong 1", &before));
    EXPECT_EQ(before, (std::vector<std::string>{"", "   Move    Freq  Win   Lost  Draw  Learn",
                                                "-----------------------------------------",
                                                "-----------------------------------------", ""}));
    const std::string book = directory.Read("opening.dat");
    engine.Send("result 1-0 {White wins}");
    engine.Send("ping 2");
    ASSERT_TRUE(engine.ReadUntil("pong 2"));
    EXPECT_TRUE(directory.Read("opening.dat") == book) << "learning mode is off";
    engine.Send("learnopening 0 1");
    engine.Send("ping 3");
    ASSERT_TRUE(engine.ReadUntil("pong 3"));
    EXPECT_TRUE(directory.Read("opening.dat") == book) << "learning mode is off";
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);

    // With learning mode on, White's loss lowers the position after Nf3, White's third ply.
    directory.Write("varnok.cfg", "USEBOOK=ON\nLEARNINGMODE=ON\n");
    EngineProcess learner(VARNOK_BINARY, {"xb"}, directory.Path());
    for (const char* line :
         {"xboard", "new", "force", "e2e4", "e7e5", "g1f3", "learnopening 0 0", "ping 4"})
        learner.Send(line);
    ASSERT_TRUE(learner.ReadUntil("pong 4"));
    learner.Send("quit");
    EXPECT_EQ(learner.Wait(), 0);
    EXPECT_NE(directory.Read("opening.lrn"), "");
    const std::string learned = directory.Read("opening.dat");
    ASSERT_EQ(learned.size(), book.size());
    int lowered = 0;
    for (std::size_t i = 8; i < learned.size(); i += 24) lowered += learned[i] == 45;
    EXPECT_EQ(lowered, 1);
}

TEST(BookInUci, GoAnswersBookMovesAtOnce) {
    TempDirectory directory;
    directory.Write("games.pgn", GAMES_PGN);
    {
        EngineProcess builder(VARNOK_BINARY, {"makebook", "games.pgn"}, directory.Path());
        ASSERT_EQ(builder.Wait(), 0);
    }
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    engine.Send("setoption name UseBook value true");
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
    std::vector<std::string> before;
    engine.Send("position startpos");
    engine.Send("go wtime 60000 btime 60000");
    ASSERT_TRUE(engine.ReadUntil("bestmove e2e4", &before));
    EXPECT_TRUE(before.empty()) << before.front();
    engine.Send("position startpos moves e2e4");
    engine.Send("go wtime 60000 btime 60000");
    ASSERT_TRUE(engine.ReadUntil("bestmove e7e5", &before));
    EXPECT_TRUE(before.empty()) << before.front();
    // A ponder go answers only after ponderhit or stop, even from the book.
    engine.Send("position startpos moves e2e4 e7e5");
    engine.Send("go ponder wtime 60000 btime 60000");
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok", &before));
    EXPECT_TRUE(before.empty()) << before.front();
    engine.Send("ponderhit");
    ASSERT_TRUE(engine.ReadUntil("bestmove g1f3", &before));
    EXPECT_TRUE(before.empty()) << before.front();
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// The book is asked by the position, however the interface set it up: a FEN, a setboard and a
// loaded game count as much as startpos and new. Root moves named by searchmoves bind the book:
// its move is played only when it is one of them, else the engine searches among them.
TEST(BookByPosition, EverySetUpIsProbedAndSearchmovesBindTheBook) {
    TempDirectory directory;
    directory.Write("games.pgn", GAMES_PGN);
    directory.Write("game.pgn", "[Result \"*\"]\n\n1. e4 *\n");
    directory.Write("varnok.cfg", "USEBOOK=ON\n");
    {
        EngineProcess builder(VARNOK_BINARY, {"makebook", "games.pgn"}, directory.Path());
        ASSERT_EQ(builder.Wait(), 0);
    }
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    struct UciCase {
        std::string position;
        std::string go;
        std::string answer;  // a book move comes without a line before it
        bool fromBook;
    };
    const UciCase cases[] = {
        {"position fen " + start, "go depth 5", "bestmove e2e4", true},
        {"position fen " + afterE4, "go depth 5", "bestmove e7e5", true},
        {"position fen " + start + " moves e2e4 e7e5", "go depth 5", "bestmove g1f3", true},
        {"position startpos", "go depth 3 searchmoves d2d4 e2e4", "bestmove e2e4", true},
        {"position startpos", "go depth 3 searchmoves b1a3", "bestmove b1a3", false},
        {"position fen " + start, "go depth 3 searchmoves g1f3", "bestmove g1f3", false},
    };
    EngineProcess uci(VARNOK_BINARY, {"uci"}, directory.Path());
    uci.Send("isready");
    ASSERT_TRUE(uci.ReadUntil("readyok"));
    for (const UciCase& c : cases) {
        uci.Send(c.position);
        uci.Send(c.go);
        std::vector<std::string> before;
        std::string answer;
        for (std::string line; uci.ReadLine(line);) {
            if (line.rfind("bestmove", 0) == 0) {
                answer = line;
                break;
            }
            before.push_back(line);
        }
        EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.position << " " << c.go;
        EXPECT_EQ(before.empty(), c.fromBook) << c.position << " " << c.go;
    }

    EngineProcess xboard(VARNOK_BINARY, {"xb"}, directory.Path());
    for (const char* line : {"xboard", "protover 2", "new", "force"}) xboard.Send(line);
    xboard.Send("setboard " + start);
    for (const char* line : {"level 40 5 0", "go"}) xboard.Send(line);
    EXPECT_TRUE(xboard.ReadUntil("move e2e4"));
    for (const char* line : {"force", "load game.pgn", "go"}) xboard.Send(line);
    EXPECT_TRUE(xboard.ReadUntil("move e7e5"));
    xboard.Send("quit");
    EXPECT_EQ(xboard.Wait(), 0);
}

// Names that are no regular file: a directory, a FIFO nobody writes to, the zero device.
std::vector<std::string> SpecialFiles(const TempDirectory& directory) {
    std::filesystem::create_directory(directory.File("folder"));
    mkfifo(directory.File("fifo").c_str(), 0600);
    return {".", "folder", "fifo", "/dev/zero"};
}

// The files in the directory, so that a test sees a book build leave nothing behind.
std::vector<std::string> Listing(const TempDirectory& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// makebook of a directory left an empty book ("Book completed 0 games added"), and of the zero
// device one that never ended; a FIFO held the command loop. Refused now, at the console and on
// the command line, and the book stays as it was.
TEST(BookFiles, OnlyARegularFileReplacesTheBook) {
    TempDirectory directory;
    directory.Write("games.pgn", GAMES_PGN);
    int status = -1;
    RunToEnd(directory, {"makebook", "games.pgn"}, status);
    ASSERT_EQ(status, 0);
    const std::string book = directory.Read("opening.dat");
    ASSERT_EQ(book.size(), 3u * 24);
    const std::vector<std::string> names = SpecialFiles(directory);
    const std::vector<std::string> files = Listing(directory);
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string refused = "Refused " + names[i] + ": not a regular file.";
        EXPECT_EQ(RunToEnd(directory, {"makebook", names[i]}, status),
                  std::vector<std::string>{refused})
            << names[i];
        EXPECT_EQ(status, 1) << names[i];
        engine.Send("makebook " + names[i]);
        engine.Send("ping " + std::to_string(i + 1));
        std::vector<std::string> lines;
        EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(i + 1), &lines)) << names[i];
        EXPECT_EQ(lines.empty() ? "" : lines.back(), refused);
        EXPECT_TRUE(directory.Read("opening.dat") == book) << names[i];
        EXPECT_EQ(Listing(directory), files) << names[i];
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// The new book is built beside the old one and renamed over it once complete: killed in the
// middle of a build, the engine leaves the old book whole.
TEST(BookFiles, AKilledBuildLeavesTheOldBook) {
    TempDirectory directory;
    directory.Write("games.pgn", GAMES_PGN);
    int status = -1;
    RunToEnd(directory, {"makebook", "games.pgn"}, status);
    ASSERT_EQ(status, 0);
    const std::string book = directory.Read("opening.dat");
    {
        EngineProcess tool(VARNOK_TOOL, {"randomgames", "20000", "80", "7", "random.pgn"},
                           directory.Path());
        ASSERT_EQ(tool.Wait(60000), 0);
    }
    EngineProcess builder(VARNOK_BINARY, {"makebook", "random.pgn"}, directory.Path());
    std::string progress;
    ASSERT_TRUE(builder.ReadChunk(progress, 60000));  // the first dot: a hundred games read
    builder.Kill();
    EXPECT_TRUE(directory.Read("opening.dat") == book);
}

// prefbook of a file without lines left "Book learning running ..." open, and the pong that
// followed came out on that line, where the interface never saw it.
TEST(BookFiles, PrefbookEndsItsLineAndRefusesSpecialFiles) {
    TempDirectory directory;
    directory.Write("games.pgn", GAMES_PGN);
    directory.Write("empty.txt", "");
    directory.Write("comments.txt", "# only a comment\n");
    int status = -1;
    RunToEnd(directory, {"makebook", "games.pgn"}, status);
    ASSERT_EQ(status, 0);
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    int ping = 0;
    engine.Send("ping " + std::to_string(++ping));
    ASSERT_TRUE(engine.ReadUntil("pong " + std::to_string(ping)));  // after the banner
    for (const char* name : {"empty.txt", "comments.txt"}) {
        engine.Send(std::string("prefbook ") + name);
        engine.Send("ping " + std::to_string(++ping));
        std::vector<std::string> lines;
        EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(ping), &lines)) << name;
        EXPECT_EQ(lines, std::vector<std::string>{"Book learning running ..."}) << name;
    }
    for (const std::string& name : SpecialFiles(directory)) {
        engine.Send("prefbook " + name);
        engine.Send("ping " + std::to_string(++ping));
        std::vector<std::string> lines;
        EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(ping), &lines)) << name;
        EXPECT_EQ(lines, std::vector<std::string>{"Refused " + name + ": not a regular file."});
        EXPECT_EQ(RunToEnd(directory, {"prefbook", name}, status),
                  std::vector<std::string>{"Refused " + name + ": not a regular file."});
        EXPECT_EQ(status, 1) << name;
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
