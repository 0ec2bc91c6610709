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
    const int savedLevel = outputLevel;
    outputLevel = 0;
    OpenLog(directory.File("varnok.log").c_str());
    TbInit(directory.File("no/such/dir;neither,this").c_str(), 2);
    CloseLog();
    outputLevel = savedLevel;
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
    tbProbeCount = tbHits = 0;
    for (const char* fen : fens) {
        Board board(fen);
        ASSERT_NE(board.get(), nullptr) << fen;
        int score = 12345;
        EXPECT_EQ(TbProbe(*board, score, 3), 0) << fen;
        EXPECT_EQ(score, 12345) << fen;
    }
    EXPECT_EQ(tbProbeCount, 0);
    EXPECT_EQ(tbHits, 0);
}

struct ValueCase {
    int value;
    int ply;
    int side;
    int score;
};

constexpr ValueCase kValues[] = {
    {32766, 0, WHITE, MATE_SCORE - 1},                  // mate in one: mated on ply one
    {32767 - 7, 5, BLACK, MATE_SCORE - 5 - 2 * 7 + 1},  // mate in seven, five plies down
    {-32766, 4, WHITE, -MATE_SCORE + 4},                // mated on the board
    {3 - 32766, 9, BLACK, -MATE_SCORE + 9 + 2 * 3},     // mated in three
    {0, 2, WHITE, -40},                                 // a draw is the side's draw value
    {0, 2, BLACK, 40},
};

TEST(TbValueToScore, MatesCountFromTheRootAndDrawsUseTheDrawValue) {
    drawValue[WHITE] = -40;
    drawValue[BLACK] = 40;
    for (const ValueCase& c : kValues) {
        EXPECT_EQ(TbValueToScore(c.value, c.ply, c.side), c.score) << c.value << " " << c.ply;
    }
    drawValue[WHITE] = drawValue[BLACK] = 0;
    // Every table mate is a mate score, and a longer mate scores lower.
    EXPECT_GT(TbValueToScore(32767 - 500, 60, WHITE), MATE_BOUND);
    EXPECT_LT(TbValueToScore(-32766 + 500, 60, WHITE), -MATE_BOUND);
    EXPECT_GT(TbValueToScore(32766, 3, WHITE), TbValueToScore(32765, 3, WHITE));
}

TEST(TbInit, TheXboardBannerShowsTheLargestTable) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    EXPECT_TRUE(engine.ReadUntil(" EGTB = 0"));
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
