// records/testsuite.h: the EPD test-suite runner and its two rating scores.
#pragma once

constexpr int EPD_LINE_SIZE = 256;  // an EPD line holds up to 255 characters
constexpr const char* TEST_SUITE_REPORT = "result.txt";

// The running totals of a suite.
struct SuiteScore {
    int positions = 0;
    int solved = 0;
    long long timeSum = 0;  // seconds, each position counting at most 900
    int lct2 = 1900;
};

// Counts one position, solved after seconds (whole seconds) or not solved.
void ScorePosition(SuiteScore& score, bool solved, int seconds);
int Bs2830(const SuiteScore& score);

// Searches every position of the EPD file under the time control in force and writes the report
// to result.txt in the current directory. Prints "Open failed" when the file cannot be read.
void RunTestSuite(const char* fileName);
