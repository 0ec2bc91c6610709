// The node limit with which the fuzz harnesses bound every search, whatever its clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/fen.h"
#include "input_pipe.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search_records.h"
#include "shell/state.h"

namespace {

TEST(NodeLimit, EndsEvenAnEndlessSearchAtTheFirstPollPastIt) {
    InputPipe input;  // open and empty: nothing else can end the analysis
    SizeHashTables(1);
    AllocateHashTables();
    ResetSearchRecords();
    protocol = Protocol{};
    Position* pos = NewGamePosition(false);
    struct {
        int mode;
        std::int64_t limit;
    } cases[] = {{ModeAnalyse, 3000}, {ModeAnalyse, 40000}, {ModeThink, 5000}};
    for (const auto& c : cases) {
        searchControl.searchMode = c.mode;
        searchLimits.depthLimit = MAX_PLY;
        searchResult.lastScore = 0;
        searchLimits.fixedMoveTime = 1000000;  // ten thousand seconds a move
        searchControl.pollInterval = 100;
        searchControl.nodeLimit = c.limit;
        EXPECT_NE(Think(*pos), 0u) << c.limit;
        EXPECT_GE(searchResult.nodeCount, c.limit);
        // The stop comes at the next poll, and the polls come about every
        // searchControl.pollInterval searchStats.nodes until the fourth iteration sets the interval
        // anew.
        EXPECT_LT(searchResult.nodeCount, c.limit + 100000) << c.limit;
    }
    ResetSearchRecords();
    FreePosition(pos);
    FreeHashTables();
}

}  // namespace
