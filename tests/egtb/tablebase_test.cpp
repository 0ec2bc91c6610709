#include "egtb/tablebase.h"

#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "engine_process.h"
#include "search/searchstate.h"
#include "temp_directory.h"
#include "test_positions.h"

namespace {

TEST(TbInit, AMissingPathRegistersNoTablesAndReportsZeroMen) {
    TempDirectory directory;
    const int savedLevel = protocol.outputLevel;
    protocol.outputLevel = 0;
    OpenLog(directory.File("varnok.log").c_str());
    TbInit(directory.File("no/such/dir;neither,this").c_str(), 2);
    CloseLog();
    protocol.outputLevel = savedLevel;
    EXPECT_EQ(TbMaxPieces(), 0);
    EXPECT_EQ(directory.Read("varnok.log"), "EGTB : 0\n");
    TbInit(std::string(1500, 'p').c_str(), 0);  // a path longer than the copy is cut, not overrun
    EXPECT_EQ(TbMaxPieces(), 0);
}

TEST(TbProbe, FindsNothingAndCountsNoProbeWithoutTables) {
    TbInit("", 0);
    const char* fens[] = {
        "8/8/8/4k3/8/8/8/4KQ2 w - -",
        "8/8/8/8/8/8/8/K6k b - -",
        "8/8/8/3pP3/8/8/8/K6k w - d6",
    };
    TbStats stats;
    for (const char* fen : fens) {
        Board board(fen);
        ASSERT_NE(board.get(), nullptr) << fen;
        int score = 12345;
        EXPECT_EQ(TbProbe(*board, score, 3, 0, stats), 0) << fen;
        EXPECT_EQ(score, 12345) << fen;
    }
    EXPECT_EQ(stats.tbProbeCount, 0);
    EXPECT_EQ(stats.tbHits, 0);
}

struct ValueCase {
    int value;
    int ply;
    int drawScore;
    int score;
};

constexpr ValueCase valueCases[] = {
    {32766, 0, -40, MATE_SCORE - 1},                 // mate in one: mated on ply one
    {32767 - 7, 5, 40, MATE_SCORE - 5 - 2 * 7 + 1},  // mate in seven, five plies down
    {-32766, 4, -40, -MATE_SCORE + 4},               // mated on the board
    {3 - 32766, 9, 40, -MATE_SCORE + 9 + 2 * 3},     // mated in three
    {0, 2, -40, -40},                                // a draw is the side's draw value
    {0, 2, 40, 40},
};

TEST(TbValueToScore, MatesCountFromTheRootAndDrawsUseTheDrawValue) {
    for (const ValueCase& c : valueCases) {
        EXPECT_EQ(TbValueToScore(c.value, c.ply, c.drawScore), c.score) << c.value << " " << c.ply;
    }
    // Every table mate is a mate score, and a longer mate scores lower.
    EXPECT_GT(TbValueToScore(32767 - 500, 60, 0), MATE_BOUND);
    EXPECT_LT(TbValueToScore(-32766 + 500, 60, 0), -MATE_BOUND);
    EXPECT_GT(TbValueToScore(32766, 3, 0), TbValueToScore(32765, 3, 0));
}

// A chosen path is used as it is: without tables there, the engine finds none.
TEST(TbInit, TheXboardBannerShowsTheLargestTable) {
    TempDirectory directory;
    directory.Write("varnok.cfg", "TBPATH=EGTB\n");
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    EXPECT_TRUE(engine.ReadUntil(" EGTB = 0"));
    std::string line;
    EXPECT_TRUE(engine.ReadLine(line));
    EXPECT_EQ(line, "");  // and names no directory
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
