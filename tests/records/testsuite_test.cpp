// The EPD test-suite runner: its scores, and its report from real searches.
#include "records/testsuite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
// GCC 12 warns of an uninitialised std::function inside <regex> at -O1 with the sanitizers; the
// warning is in the library's code, not in this file's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>

#include "base/console.h"
#include "input_pipe.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"
#include "search_records.h"
#include "shell/state.h"
#include "temp_directory.h"

namespace {

struct ScoreCase {
    const char* what;
    std::vector<int> solvedAt;  // seconds; -1 for a position not solved
    int solved;
    long long timeSum;
    int lct2;
    int bs2830;
};

TEST(TestSuiteScore, ArithmeticOfBothScales) {
    const ScoreCase cases[] = {
        {"empty suite", {}, 0, 0, 1900, 2830},
        {"5 s, 95 s and one not solved", {5, 95, -1}, 2, 1000, 1945, 2830},
        {"every LCT2 step at its bounds",
         {0, 9, 10, 29, 30, 89, 90, 179, 180, 389, 390, 600, 601},
         13,
         0 + 9 + 10 + 29 + 30 + 89 + 90 + 179 + 180 + 389 + 390 + 600 + 601,
         1900 + 2 * 30 + 2 * 25 + 2 * 20 + 2 * 15 + 2 * 10 + 2 * 5 + 0,
         2830 - 2 * 2},
        {"700 s adds nothing to LCT2", {700}, 1, 700, 1900, 2830},
        {"1000 s counts as 900", {1000}, 1, 900, 1900, 2830},
        {"T passes 1020 only just", {-1, 120}, 1, 1020, 1915, 2829},
        {"24 unsolved", std::vector<int>(24, -1), 0, 21600, 1900, 2830 - 21 * 21},
    };
    for (const ScoreCase& c : cases) {
        SuiteScore score;
        for (int t : c.solvedAt) ScorePosition(score, t >= 0, t < 0 ? 0 : t);
        EXPECT_EQ(score.positions, static_cast<int>(c.solvedAt.size())) << c.what;
        EXPECT_EQ(score.solved, c.solved) << c.what;
        EXPECT_EQ(score.timeSum, c.timeSum) << c.what;
        EXPECT_EQ(score.lct2, c.lct2) << c.what;
        EXPECT_EQ(Bs2830(score), c.bs2830) << c.what;
    }
}

// Short fixed-depth searches in a scratch working directory, with an idle standard input.
class TestSuiteRun : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        SizeHashTables(1);
        AllocateHashTables();
        ResetSearchRecords();
        protocol = Protocol{};
        protocol.uciMode = false;
        searchLimits.depthLimit = 3;
        searchLimits.fixedMoveTime = 1000000;
        searchResult.resignCountdown = 4;
        searchResult.lastScore = 0;
    }
    void TearDown() override {
        FreeHashTables();
        ResetSearchRecords();
        protocol = Protocol{};
        std::filesystem::current_path(saved_);
    }
    std::string Report() const { return dir_.Read(TEST_SUITE_REPORT); }

    TempDirectory dir_;
    std::filesystem::path saved_;
    InputPipe input_;
};

constexpr const char* DASH_LINE = "----------------------------------------------------\n";

TEST_F(TestSuiteRun, ReportOfEveryKindOfLine) {
    const std::string epd =
        dir_.Write("suite.epd",
                   // Ra8 mates at once: found at depth 1, in no measurable time.
                   "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"bm\";\n"
                   "6k1/5ppp/8/8/8/8/8/R5K1 w - - am Ra8#; id \"am of the move played\";\n"
                   "6k1/5ppp/8/8/8/8/8/R5K1 w - - am Ra2; id \"am of another move\";\n"
                   "\n"
                   "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Rb1; am Ra2; id \"in neither list\";\n"
                   "6k1/5ppp/8/8/8/8/8/R5K1 w - - id \"no list\";\n"
                   "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#\n"
                   "not a position\n");
    RunTestSuite(epd.c_str());
    EXPECT_EQ(Report(), std::string(DASH_LINE) + epd + "\n" + DASH_LINE +
                            "Position 1\n   Solution\ta1a8, \n   Found\ta1a8 in (0 sec)\n\n"
                            "Position 2\n   Solution\t\n   Not Found\n\n"
                            "Position 3\n   Solution\t\n   Found\ta1a8 in (0 sec)\n\n"
                            "Position 4\n   Solution\ta1b1, \n   Found\ta1a8 in (0 sec)\n\n"
                            "Position 5\n   Solution\t\n   Not Found\n\n"
                            "Position 6\n   Solution\t\n   Not Found\n\n"
                            "Position 7\n   Solution\t\n   Not Found\n\n" +
                            DASH_LINE + "Solved 3 on 7\nLCT2 = 1990, BS2830 = 2821\n" + DASH_LINE +
                            "\n");
}

// The runner's searches run on every thread the setting asks for, and keep the main thread's move.
TEST_F(TestSuiteRun, SolvesWithTwoThreads) {
    settings.threads = 2;
    searchLimits.depthLimit = 6;
    const std::string epd = dir_.Write("suite.epd",
                                       "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n"
                                       "2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - bm Re8+;\n");
    RunTestSuite(epd.c_str());
    settings.threads = 1;
    EXPECT_NE(Report().find("Solved 2 on 2\n"), std::string::npos) << Report();
}

// A suite of Fischer random chess, in Shredder-FEN and X-FEN: the castling that mates (the rook
// from a1 cannot pass the king) is found and written as the xboard console writes it.
TEST_F(TestSuiteRun, FischerRandomPositions) {
    protocol.chess960 = true;
    const std::string epd = dir_.Write("frc.epd",
                                       "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - bm O-O-O#;\n"
                                       "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - bm O-O-O;\n");
    RunTestSuite(epd.c_str());
    const std::string report = Report();
    EXPECT_NE(report.find("Position 1\n   Solution\tO-O-O, \n   Found\tO-O-O in (0 sec)\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Solved 2 on 2\n"), std::string::npos) << report;
}

TEST_F(TestSuiteRun, EmptySuite) {
    const std::string epd = dir_.Write("empty.epd", "");
    RunTestSuite(epd.c_str());
    EXPECT_EQ(Report(), std::string(DASH_LINE) + epd + "\n" + DASH_LINE + DASH_LINE +
                            "Solved 0 on 0\nLCT2 = 1900, BS2830 = 2830\n" + DASH_LINE + "\n");
}

TEST_F(TestSuiteRun, SuiteThatCannotBeRead) {
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {dir_.File("missing.epd"), "Open failed " + dir_.File("missing.epd") + ".\n"},
        {dir_.Path(), "Refused " + dir_.Path() + ": not a regular file.\n"},
        {"/dev/zero", "Refused /dev/zero: not a regular file.\n"},  // it would never end
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        RunTestSuite(c.name.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_FALSE(std::filesystem::exists(dir_.File(TEST_SUITE_REPORT)));
    }
}

TEST_F(TestSuiteRun, RunsWithoutAReport) {
    // A directory in the report's place: the positions are searched all the same.
    std::filesystem::create_directory(dir_.File(TEST_SUITE_REPORT));
    const std::string epd = dir_.Write("one.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n");
    searchResult.nodeCount = 0;
    RunTestSuite(epd.c_str());
    EXPECT_GT(searchResult.nodeCount, 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File(TEST_SUITE_REPORT)));
}

// Lines longer than the reader's 255 characters: the rest is no position of its own.
TEST_F(TestSuiteRun, OverlongLineCountsOnce) {
    const std::string epd = dir_.Write("long.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"" +
                                                       std::string(400, 'x') + "\";\n");
    RunTestSuite(epd.c_str());
    EXPECT_NE(Report().find("Solved 1 on 1\n"), std::string::npos);
}

// The 24 Bratko-Kopec positions at a shallow depth: every solution move is read, and the report
// has one block per position and a summary whose scores agree with the solved count.
TEST_F(TestSuiteRun, BratkoKopecReportIsWellFormed) {
    searchLimits.depthLimit = 2;
    const std::string epd = std::string(VARNOK_TEST_DATA) + "/bk.epd";
    RunTestSuite(epd.c_str());
    const std::string report = Report();
    const std::regex block(
        "Position ([0-9]+)\n   Solution\t([a-h][1-8][a-h][1-8][qrbn]?, )+\n"
        "(   Found\t[a-h][1-8][a-h][1-8][qrbn]? in \\(0 sec\\)|   Not Found)\n\n");
    int positions = 0;
    int solved = 0;
    for (std::sregex_iterator it(report.begin(), report.end(), block), end; it != end; ++it) {
        EXPECT_EQ(std::stoi((*it)[1]), ++positions);
        if ((*it)[3].str()[3] == 'F') ++solved;
    }
    EXPECT_EQ(positions, 24);
    const std::string summary =
        std::string(DASH_LINE) + "Solved " + std::to_string(solved) +
        " on 24\nLCT2 = " + std::to_string(1900 + 30 * solved) + ", BS2830 = " +
        std::to_string(2830 - (900 * (24 - solved) / 1020) * (900 * (24 - solved) / 1020)) + "\n" +
        DASH_LINE + "\n";
    EXPECT_EQ(report.substr(report.size() - summary.size()), summary);
}

}  // namespace
