// save, load and testsuite typed to the engine binary, at the console and from an xboard
// interface, in a scratch working directory.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"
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

}  // namespace
