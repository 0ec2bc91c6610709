#include "base/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "input_pipe.h"
#include "temp_directory.h"

namespace {

TEST(Print, CopiesEveryLevelToTheLogButNotPrintConsole) {
    TempDirectory directory;
    int savedLevel = protocol.outputLevel;
    protocol.outputLevel = 0;  // nothing reaches the console of the test run
    OpenLog(directory.File("first.log").c_str());
    Print(0, "level %d\n", 0);
    Print(2, "trace %s ", "x");
    PrintConsole(0, "console only\n");
    OpenLog(directory.File("second.log").c_str());
    Print(1, "second\n");
    CloseLog();
    Print(1, "after\n");
    protocol.outputLevel = savedLevel;
    EXPECT_EQ(directory.Read("first.log"), "level 0\ntrace x ");
    EXPECT_EQ(directory.Read("second.log"), "second\n");
}

TEST(Print, AnUnopenableLogLeavesLoggingOff) {
    TempDirectory directory;
    OpenLog(directory.File("missing/dir.log").c_str());
    Print(5, "nowhere\n");
    CloseLog();
}

TEST(InputWaiting, SeesLinesAndTheEndOfInput) {
    InputPipe input;
    EXPECT_EQ(InputWaiting(), 0);
    input.Write("go\nlonger line\n");
    EXPECT_NE(InputWaiting(), 0);
    char buffer[8];
    ASSERT_EQ(ReadLine(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "go\n");
    EXPECT_NE(InputWaiting(), 0);  // the rest stays in the pipe, visible to the poll
    ASSERT_EQ(ReadLine(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "longer ");  // a line longer than the buffer arrives in pieces
    ASSERT_EQ(ReadLine(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "line\n");
    EXPECT_EQ(InputWaiting(), 0);
    input.CloseWriter();
    EXPECT_NE(InputWaiting(), 0);
    EXPECT_EQ(ReadLine(buffer, sizeof buffer), 0);
    EXPECT_EQ(ReadLine(buffer, 1), 0);
}

TEST(TickCount, CountsCentiseconds) {
    std::uint32_t first = TickCount();
    EXPECT_LT(TickCount() - first, 6000u);  // a finer unit would have moved much further
}

}  // namespace
