// The node limit with which the fuzz harnesses bound every search, whatever its clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "input_pipe.h"
#include "records/setup.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "shell/state.h"

namespace {

TEST(NodeLimit, EndsEvenAnEndlessSearchAtTheFirstPollPastIt) {
    InputPipe input;  // open and empty: nothing else can end the analysis
    SizeHashTables("1");
    AllocateHashTables();
    shell.post = false;
    Position* pos = NewGamePosition();
    struct {
        int mode;
        std::int64_t limit;
    } cases[] = {{ModeAnalyse, 3000}, {ModeAnalyse, 40000}, {ModeThink, 5000}};
    for (const auto& c : cases) {
        searchMode = c.mode;
        depthLimit = MAX_PLY;
        lastScore = 0;
        fixedMoveTime = 1000000;  // ten thousand seconds a move
        pollInterval = 100;
        nodeLimit = c.limit;
        EXPECT_NE(Think(*pos), 0u) << c.limit;
        EXPECT_GE(nodes + qnodes, c.limit);
        // The stop comes at the next poll, and the polls come about every pollInterval nodes
        // until the fourth iteration sets the interval anew.
        EXPECT_LT(nodes + qnodes, c.limit + 100000) << c.limit;
    }
    nodeLimit = 0;
    fixedMoveTime = 0;
    searchMode = ModeThink;
    FreePosition(pos);
    FreeHashTables();
}

}  // namespace
