#include "records/testsuite.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/files.h"
#include "base/settings.h"
#include "board/fen.h"
#include "board/notation.h"
#include "search/searchstate.h"
#include "search/think.h"

namespace {

constexpr const char* DASHES = "----------------------------------------------------";
constexpr int MAX_COUNTED_SECONDS = 900;

bool InMoveList(const Move* list, Move move) {
    for (; *list != 0; ++list) {
        if (*list == move) return true;
    }
    return false;
}

// Holds nothing but white space: no position, and not counted.
bool IsBlankLine(const char* line) {
    return line[std::strspn(line, " \t\r\n")] == '\0';
}

// Opens a file that can really be read: a directory opens on some systems but gives no text, a
// FIFO holds the engine up until someone opens its other end, the zero device never ends.
std::FILE* OpenForReading(const char* fileName, int& refusal) {
    std::FILE* file = OpenRegularFile(fileName, "r", &refusal);
    if (file == nullptr) return nullptr;
    int c = std::getc(file);
    if (c == EOF && std::ferror(file)) {
        std::fclose(file);
        return nullptr;
    }
    if (c != EOF) std::ungetc(c, file);
    return file;
}

// Searches one position; the move found (0 when there is none) and its solution time.
Move SearchPosition(Position& pos, int& seconds) {
    searchControl.searchMode = ModeThink;
    searchControl.bestMoveTime = 0;
    const Move move = Think(pos);
    seconds = searchControl.bestMoveTime > 0 ? searchControl.bestMoveTime / 100 : 0;
    return move;
}

}  // namespace

void ScorePosition(SuiteScore& score, bool solved, int seconds) {
    ++score.positions;
    if (!solved) {
        score.timeSum += MAX_COUNTED_SECONDS;
        return;
    }
    ++score.solved;
    score.timeSum += seconds < MAX_COUNTED_SECONDS ? seconds : MAX_COUNTED_SECONDS;
    if (seconds < 10) {
        score.lct2 += 30;
    } else if (seconds < 30) {
        score.lct2 += 25;
    } else if (seconds < 90) {
        score.lct2 += 20;
    } else if (seconds < 180) {
        score.lct2 += 15;
    } else if (seconds < 390) {
        score.lct2 += 10;
    } else if (seconds <= 600) {
        score.lct2 += 5;
    }
}

int Bs2830(const SuiteScore& score) {
    const long long steps = score.timeSum / 1020;
    return static_cast<int>(2830 - steps * steps);
}

void RunTestSuite(const char* fileName) {
    // The suite.
    int refusal = FileOpened;
    std::FILE* epd = OpenForReading(fileName, refusal);
    if (epd == nullptr) {
        if (refusal == FileNotRegular) {
            Print(0, "Refused %s: not a regular file.\n", fileName);
        } else {
            Print(0, "Open failed %s.\n", fileName);
        }
        return;
    }
    // The report; without it the suite still runs.
    std::FILE* report = OpenRegularFile(TEST_SUITE_REPORT, "w");
    if (report != nullptr) std::fprintf(report, "%s\n%s\n%s\n", DASHES, fileName, DASHES);

    // Every position.
    SuiteScore score;
    char line[EPD_LINE_SIZE];
    // Filled before the search from the line's operations: nothing during it may change them.
    EpdMoves lists;
    const Move* bestMoves = lists.best;
    const Move* avoidMoves = lists.avoid;
    while (std::fgets(line, EPD_LINE_SIZE, epd) != nullptr) {
        // The rest of an overlong line is no position of its own.
        if (std::strchr(line, '\n') == nullptr) {
            int c = 0;
            while ((c = std::getc(epd)) != EOF && c != '\n') {
            }
        }
        if (IsBlankLine(line)) continue;

        // Set up and search. A line that gives no playable position is not solved.
        Position* pos = NewPositionFromEpd(line, protocol.chess960, lists);
        Move move = 0;
        int seconds = 0;
        if (pos != nullptr) move = SearchPosition(*pos, seconds);

        // Solved test.
        bool solved = move != 0 && bestMoves[0] != 0 && InMoveList(bestMoves, move);
        if (!solved && move != 0 && avoidMoves[0] != 0) solved = !InMoveList(avoidMoves, move);

        // Report.
        if (report != nullptr) {
            std::fprintf(report, "Position %d\n   Solution\t", score.positions + 1);
            for (const Move* m = bestMoves; pos != nullptr && *m != 0; ++m) {
                std::fprintf(report, "%s, ", MoveToText(*pos, *m));
            }
            std::fprintf(report, "\n");
            if (solved) {
                std::fprintf(report, "   Found\t%s in (%d sec)\n", MoveToText(*pos, move), seconds);
            } else {
                std::fprintf(report, "   Not Found\n");
            }
            std::fprintf(report, "\n");
            std::fflush(report);
        }

        // Scores, then the next position.
        ScorePosition(score, solved, seconds);
        FreePosition(pos);
    }

    // Summary.
    if (report != nullptr) {
        std::fprintf(report, "%s\n", DASHES);
        std::fprintf(report, "Solved %d on %d\n", score.solved, score.positions);
        std::fprintf(report, "LCT2 = %d, BS2830 = %d\n", score.lct2, Bs2830(score));
        std::fprintf(report, "%s\n\n", DASHES);
        std::fclose(report);
    }
    std::fclose(epd);
}
