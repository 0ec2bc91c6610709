// save, load and testsuite typed to the engine binary, at the console and from an xboard
// interface, in a scratch working directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_process.h"
#include "records/pgn.h"
#include "temp_directory.h"

namespace {

// The movetext and ending of a saved game, without the tag section.
std::string MoveText(const std::string& game) {
    std::size_t body = game.find("\n\n");
    return body == std::string::npos ? "" : game.substr(body + 2);
}

TEST(RecordsProtocol, SaveAndLoadAtTheConsoleAndInXboardMode) {
    for (bool xboard : {false, true}) {
        TempDirectory dir;
        EngineProcess engine(VARNOK_BINARY, {"xb"}, dir.Path());
        if (xboard) engine.Send("xboard");
        for (const char* line :
             {"new", "force", "e2e4", "e5", "g1f3", "save first.pgn", "new", "force",
              "load first.pgn", "Nc6", "save second.pgn", "load missing.pgn", "save third.pgn"}) {
            engine.Send(line);
        }
        engine.CloseInput();
        EXPECT_EQ(engine.Wait(), 0) << xboard;
        EXPECT_EQ(MoveText(dir.Read("first.pgn")), "1. e4 e5 2. Nf3 \n*\n\n") << xboard;
        EXPECT_EQ(MoveText(dir.Read("second.pgn")), "1. e4 e5 2. Nf3 Nc6 \n*\n\n") << xboard;
        EXPECT_EQ(MoveText(dir.Read("third.pgn")), "1. e4 e5 2. Nf3 Nc6 \n*\n\n") << xboard;
    }
}

TEST(RecordsProtocol, TestSuiteWritesItsReport) {
    TempDirectory dir;
    dir.Write("mates.epd",
              "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n"
              "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - bm Qd1+; id \"BK.01\";\n");
    EngineProcess engine(VARNOK_BINARY, {"xb"}, dir.Path());
    // A depth that finds both solutions, with time to spare however loaded the machine is.
    for (const char* line : {"xboard", "st 30", "sd 5", "testsuite missing.epd"}) engine.Send(line);
    EXPECT_TRUE(engine.ReadUntil("Open failed missing.epd."));
    engine.Send("testsuite mates.epd");
    engine.Send("ping 1");
    EXPECT_TRUE(engine.ReadUntil("pong 1", nullptr, 60000));
    const std::string report = dir.Read("result.txt");
    EXPECT_EQ(report.substr(0, 64),
              "----------------------------------------------------\nmates.epd\n-");
    EXPECT_NE(report.find("Position 2\n   Solution\td6d1, \n   Found\td6d1 in ("),
              std::string::npos);
    EXPECT_NE(report.find("Solved 2 on 2\nLCT2 = 1960, BS2830 = 2830\n"), std::string::npos);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// load, save and testsuite on a FIFO held the command loop until someone opened its other end,
// and load and testsuite of the zero device never returned: every such name is refused at once,
// and the engine goes on answering.
TEST(RecordsProtocol, FilesThatAreNoRegularFileAreRefused) {
    TempDirectory dir;
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    EngineProcess engine(VARNOK_BINARY, {"xb"}, dir.Path());
    engine.Send("ping 1");
    ASSERT_TRUE(engine.ReadUntil("pong 1"));  // after the banner
    int ping = 1;
    for (const char* command : {"load", "save", "testsuite"}) {
        for (const char* name : {"folder", "fifo", "/dev/zero"}) {
            engine.Send(std::string(command) + " " + name);
            engine.Send("ping " + std::to_string(++ping));
            std::vector<std::string> lines;
            EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(ping), &lines))
                << command << " " << name;
            EXPECT_EQ(lines, std::vector<std::string>{std::string("Refused ") + name +
                                                      ": not a regular file."})
                << command << " " << name;
        }
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// A game saved to a file whose last line has no newline started on that line
// (1. d4 d5 1-0[Event "?"]), and the two games read back as one.
TEST(RecordsProtocol, SaveStartsTheGameOnALineOfItsOwn) {
    const char* endings[] = {"1. d4 d5 1-0", "1. d4 d5 1-0\n", "1. d4 d5 1-0\r\n",
                             "1. d4 d5 1-0\n\n", ""};
    for (const char* ending : endings) {
        TempDirectory dir;
        const std::string old =
            ending[0] == '\0' ? "" : std::string("[Result \"1-0\"]\n\n") + ending;
        dir.Write("games.pgn", old);
        EngineProcess engine(VARNOK_BINARY, {"xb"}, dir.Path());
        for (const char* line : {"new", "force", "e2e4", "save games.pgn", "quit"})
            engine.Send(line);
        EXPECT_EQ(engine.Wait(), 0);
        const std::string text = dir.Read("games.pgn");
        ASSERT_EQ(text.compare(0, old.size(), old), 0) << ending;
        // The new game starts after an empty line, or at the start of an empty file.
        const std::size_t start = text.find("[Event ");
        ASSERT_NE(start, std::string::npos) << ending;
        if (!old.empty()) {
            EXPECT_TRUE(text.substr(start - 2, 2) == "\n\n" ||
                        text.substr(start - 3, 3) == "\n\r\n")
                << ending;
        } else {
            EXPECT_EQ(start, 0u);
        }
        // Read back: the old game, then the saved one.
        std::FILE* file = std::fopen(dir.File("games.pgn").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        PgnHeader header;
        std::vector<std::string> results;
        while (ReadPgnHeader(file, header) == 0) results.push_back(header.result);
        std::fclose(file);
        ResetPgnReader();
        const std::vector<std::string> expected =
            old.empty() ? std::vector<std::string>{"*"} : std::vector<std::string>{"1-0", "*"};
        EXPECT_EQ(results, expected) << ending;
    }
}

}  // namespace
