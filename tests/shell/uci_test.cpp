#include "shell/uci.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/console.h"
#include "input_pipe.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"
#include "shell/options.h"
#include "shell/resources.h"
#include "shell/shell_fixture.h"

namespace {

constexpr int A2 = 8, E4 = 28, E5 = 36, E2 = 12;

class UciTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        protocol.outputLevel = 0;
    }
};

TEST_F(UciTest, SetOptionSetsTheKnownOptions) {
    Run("setoption name Hash value 64");
    EXPECT_EQ(settings.hashMb, 64);
    Run("setoption name DrawScore value 25");
    EXPECT_EQ(settings.drawScore, 25);
    Run("setoption name NalimovCache value 16");
    EXPECT_EQ(settings.tbCache, 16);
    Run("setoption name NalimovPath value  /tb/five men \t");  // the rest of the line, trimmed
    EXPECT_STREQ(settings.tbPath, "/tb/five men");
    Run("setoption name NalimovPath value <empty>");
    EXPECT_STREQ(settings.tbPath, "");
    Run("setoption name NalimovPath value /tb");
    Run("setoption name NalimovPath value");
    EXPECT_STREQ(settings.tbPath, "");
    Run("setoption name Threads value 3");
    EXPECT_EQ(settings.threads, 3);
    Run("setoption name Threads value 100000");
    EXPECT_EQ(settings.threads, MAX_THREADS);
    Run("setoption name Threads value 0");
    EXPECT_EQ(settings.threads, 1);
    // Names of two words.
    Run("setoption name MultiPV value 4");
    EXPECT_EQ(settings.multiPv, 4);
    Run("setoption name multipv value 999");
    EXPECT_EQ(settings.multiPv, MAX_MULTI_PV);
    Run("setoption name UCI_Elo value 1500");
    EXPECT_EQ(settings.uciElo, 1500);
    Run("setoption name UCI_Elo value 100");
    EXPECT_EQ(settings.uciElo, LEVEL_ELO_MIN);
    Run("setoption name UCI_Elo value 3500");
    EXPECT_EQ(settings.uciElo, LEVEL_ELO_MAX);
    Run("setoption name UCI_Elo value strong");
    EXPECT_EQ(settings.uciElo, LEVEL_ELO_MAX);
    Run("setoption name Move Overhead value 250");
    EXPECT_EQ(settings.moveOverhead, 250);
    Run("setoption name Move Overhead value 99999");
    EXPECT_EQ(settings.moveOverhead, MAX_MOVE_OVERHEAD);
    Run("setoption name PlayStyle value solid");
    EXPECT_EQ(settings.playStyle, StyleSolid);
    Run("setoption name PlayStyle value Wild");
    EXPECT_EQ(settings.playStyle, StyleSolid);
    Run("setoption name PlayStyle value ACTIVE");
    EXPECT_EQ(settings.playStyle, StyleActive);
    Run("setoption name Ponder value false");
    // The switches go on and off again; a word that is neither leaves them.
    const struct {
        const char* option;
        bool* value;
    } switches[] = {{"UseBook", &settings.useBook},
                    {"UseLearnBook", &settings.useLearnBook},
                    {"LearningMode", &settings.learningMode},
                    {"UCI_LimitStrength", &settings.limitStrength}};
    for (const auto& c : switches) {
        Run(std::string("setoption name ") + c.option + " value True");
        EXPECT_TRUE(*c.value) << c.option;
        Run(std::string("setoption name ") + c.option + " value maybe");
        EXPECT_TRUE(*c.value) << c.option;
        Run(std::string("setoption name ") + c.option + " value false");
        EXPECT_FALSE(*c.value) << c.option;
    }
}

// Numbers beyond the range the option lines announce are brought to it, so that the engine
// keeps working; a value that is no number changes nothing.
TEST_F(UciTest, SpinOptionsStayWithinTheirAnnouncedRanges) {
    struct {
        const char* line;
        int hashMb;
        int tbCache;
        int drawScore;
    } cases[] = {
        {"setoption name Hash value 0", HASH_MIN_MB, 1, 0},
        {"setoption name Hash value -1", HASH_MIN_MB, 1, 0},
        {"SETOPTION NAME hash VALUE 99999999999", 65536, 1, 0},
        {"setoption name Hash value 1234567890123456789012345678901234567890", 65536, 1, 0},
        {"setoption name Hash value lots", 8, 1, 0},
        {"setoption name NalimovCache value 99999999999", 8, 64, 0},
        {"setoption name NalimovCache value -5", 8, 1, 0},
        {"setoption name NalimovCache value 0", 8, 1, 0},
        {"setoption name NalimovCache value many", 8, 1, 0},
        {"setoption name DrawScore value 2000000000", 8, 1, 900},
        {"setoption name DrawScore value -50", 8, 1, -50},
        {"setoption name DrawScore value -99999999999", 8, 1, -900},
    };
    for (const auto& c : cases) {
        SetDefaultSettings();
        ASSERT_TRUE(Run(c.line)) << c.line;
        EXPECT_EQ(settings.hashMb, c.hashMb) << c.line;
        EXPECT_EQ(settings.tbCache, c.tbCache) << c.line;
        EXPECT_EQ(settings.drawScore, c.drawScore) << c.line;
    }
}

TEST_F(UciTest, MalformedSetOptionChangesNothing) {
    for (const char* line : {"setoption", "setoption nam Hash value 64", "setoption name Hash 64",
                             "setoption name Hash value", "setoption name",
                             "setoption name Clear Hash", "setoption name Unknown value 64"}) {
        ASSERT_TRUE(Run(line)) << line;
        EXPECT_EQ(settings.hashMb, 8) << line;
    }
}

TEST_F(UciTest, PositionSetsUpAndPlaysTheMoves) {
    struct {
        const char* line;
        int ply;
        int square;
        int code;
    } cases[] = {
        {"position fen 8/8/8/8/8/8/8/K6k w - - moves a1a2", 1, A2, KING},
        {"position fen 8/8/8/8/8/8/8/K6k w - - 0 1 moves a1a2", 1, A2, KING},
        {"position startpos moves e2e4 xyz e7e5", 2, E5, -PAWN},
        {"position startpos", 0, E2, PAWN},
        {"POSITION STARTPOS Moves e2e4", 1, E4, PAWN},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(c.line)) << c.line;
        EXPECT_EQ(Game().ply, c.ply) << c.line;
        EXPECT_EQ(Game().board[c.square], c.code) << c.line;
    }
    // The book is asked however the position was set up.
    EXPECT_EQ(Game().bookMisses[WHITE], 0);
    Run("position fen 8/8/8/8/8/8/8/K6k w - -");
    EXPECT_EQ(Game().bookMisses[WHITE], 0);
}

TEST_F(UciTest, PositionKeepsTheGameWhenItNamesNoPlayablePosition) {
    Run("position startpos moves e2e4");
    for (const char* line :
         {"position fen 8/8/8/8 w moves", "position fen 8/8/8/8/8/8/8/8 w - - moves a1a2",
          "position fen k7/8/8/8/8/8/8/K6q b - - moves a8a7", "position", "position xyz moves e7e5",
          "position moves e7e5"}) {
        ASSERT_TRUE(Run(line)) << line;
        EXPECT_EQ(Game().ply, 1) << line;
        EXPECT_EQ(Game().board[E4], PAWN) << line;
    }
}

// A cut list would be another position than the one given: it is refused whole.
TEST_F(UciTest, PositionRefusesAMoveListLongerThanTheHistory) {
    const char* shuffle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    ASSERT_TRUE(Run("position startpos moves e2e4"));
    for (int plies : {HISTORY_SIZE, HISTORY_SIZE + 200}) {
        std::string line = "position startpos moves";
        for (int i = 0; i < plies; ++i) line += shuffle[i % 4];
        ASSERT_TRUE(Run(line));
        EXPECT_EQ(Game().ply, 1) << plies;
    }
    std::string line = "position startpos moves";
    for (int i = 0; i < HISTORY_SIZE - 1; ++i) line += shuffle[i % 4];
    ASSERT_TRUE(Run(line));
    EXPECT_EQ(Game().ply, HISTORY_SIZE - 1);
    EXPECT_FALSE(HistoryHasRoom(Game()));
}

TEST_F(UciTest, UciCommandSelectsUciAndForceMode) {
    protocol.uciMode = false;
    shell.forceMode = false;
    std::string line = "uci";
    const ParsedLine* parsed = ParseUciLine(line.data());
    ASSERT_NE(parsed, nullptr);
    ExecuteLine(*parsed);
    EXPECT_TRUE(protocol.uciMode);
    EXPECT_TRUE(shell.forceMode);
}

// setoption only sets values, which the hash tables and tablebases follow after the search.
TEST_F(UciTest, OnlyPonderhitStopQuitIsreadyAndSetoptionRunDuringASearch) {
    for (const CommandRow* row = uciCommands; row->name != nullptr; ++row) {
        const std::string name = row->name;
        const bool runs = name == "PONDERHIT" || name == "STOP" || name == "QUIT" ||
                          name == "ISREADY" || name == "SETOPTION";
        EXPECT_EQ(row->runsWhileSearching, runs) << name;
        EXPECT_EQ(row->endsSearch, name == "STOP" || name == "QUIT") << name;
    }
}

TEST_F(UciTest, PonderhitTimesThePonderSearchOrEndsADepthLimitedOne) {
    searchControl.searchMode = ModeAnalyse;
    shell.uci.depthLimited = 0;
    Run("ponderhit");
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    EXPECT_EQ(searchControl.abortSearch, 0);
    searchControl.searchMode = ModeAnalyse;
    shell.uci.depthLimited = 1;
    Run("ponderhit");
    EXPECT_EQ(searchControl.searchMode, ModeAnalyse);
    EXPECT_EQ(searchControl.abortSearch, 1);
    searchControl.abortSearch = 0;
    searchControl.searchMode = ModeThink;
    shell.uci.depthLimited = 0;
}

// GO searches for real: small tables, a quiet console and an input pipe that the test fills
// before the search starts, so that its first poll reads the line. Every search is bounded by a
// depth, a move time or a stop waiting in the pipe.
class UciGoTest : public UciTest {
  protected:
    void SetUp() override {
        UciTest::SetUp();
        SizeHashTables(1);
        AllocateHashTables();
        MarkResourcesBuilt();
        input_ = std::make_unique<InputPipe>();
        searchControl.pollInterval = 0;
        searchResult.lastScore = 0;
        searchLimits.increment = 0;
    }
    void TearDown() override {
        input_.reset();
        ReleaseResources();
        shell.uci.depthLimited = 0;
        searchLimits.depthLimit = 63;
        searchLimits.fixedMoveTime = 0;
        searchLimits.increment = 0;
        searchLimits.movesPerPeriod = 40;
        searchLimits.movesToGo[WHITE] = searchLimits.movesToGo[BLACK] = 40;
        searchLimits.periodTime = 30000;
        searchLimits.timeLeft[WHITE] = searchLimits.timeLeft[BLACK] = 30000;
        searchControl.searchMode = ModeThink;
        searchControl.abortSearch = 0;
        UciTest::TearDown();
    }
    void Input(const std::string& text) { input_->Write(text); }

    std::unique_ptr<InputPipe> input_;
};

TEST_F(UciGoTest, ClockTimesCountOnlyForTheSideToMove) {
    Run("position fen 4k3/8/8/8/8/8/4P3/4K3 b - -");
    Run("go wtime 60000 btime 50000 depth 4");
    EXPECT_EQ(searchLimits.timeLeft[BLACK], 5000);
    EXPECT_EQ(searchLimits.periodTime, 5000);
    EXPECT_EQ(searchLimits.timeLeft[WHITE], 30000);
    EXPECT_EQ(searchLimits.movesPerPeriod, 40);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    Run("position startpos");
    Run("go wtime 9999 btime 50000 depth 4");
    EXPECT_EQ(searchLimits.timeLeft[WHITE], 999);
    EXPECT_EQ(searchLimits.periodTime, 999);
    EXPECT_EQ(searchLimits.timeLeft[BLACK], 30000);
}

// go depth N runs iterations 1 to N: the loop stops before depthLimit N + 1.
TEST_F(UciGoTest, DepthCountsIterationsAndInfiniteBeforeItMeansNoLimit) {
    struct {
        const char* line;
        int depthLimit;
        int depthLimited;
    } cases[] = {
        {"go depth 2", 3, 1},
        {"go depth 1", 2, 1},
        {"go depth 0", 2, 1},
        {"go depth 5", 6, 1},
        {"go depth 5 infinite", 6, 1},
        {"go infinite depth 5", 63, 1},
        {"go ponder depth 5", 63, 1},
        {"go depth 500 movetime 50", 64, 1},
        {"go depth x movetime 50", 63, 0},  // no number: the keyword is ignored
        {"go searchmoves e2e4 d2d4 depth 4", 5, 1},
        {"go nodes 100 mate 2 depth 4", 5, 1},
    };
    for (const auto& c : cases) {
        Input("stop\n");  // ends the infinite searches at their first poll
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(searchLimits.depthLimit, c.depthLimit) << c.line;
        EXPECT_EQ(shell.uci.depthLimited, c.depthLimited) << c.line;
        EXPECT_EQ(searchControl.searchMode, ModeThink) << c.line;
        // The stop was read by this search or by the wait for it, not left for the next line.
        EXPECT_EQ(InputWaiting(), 0) << c.line;
        if (InputWaiting() != 0) return;
    }
}

TEST_F(UciGoTest, IncrementMovesToGoAndMoveTime) {
    Run("go winc 2000 binc 0 depth 4");
    EXPECT_EQ(searchLimits.increment, 200);
    Run("go depth 4");  // every go sets all of its clock: no increment is none
    EXPECT_EQ(searchLimits.increment, 0);
    Run("go winc 3000 binc 1000 depth 4");
    EXPECT_EQ(searchLimits.increment, 300);  // White's own, White being to move
    Run("position startpos moves e2e4");
    Run("go winc 3000 binc 1000 depth 4");
    EXPECT_EQ(searchLimits.increment, 100);
    Run("position startpos");
    Run("go movestogo 10 movetime 1000 depth 4");
    EXPECT_EQ(searchLimits.movesPerPeriod, 10);
    EXPECT_EQ(searchLimits.movesToGo[WHITE], 10);
    EXPECT_EQ(searchLimits.movesToGo[BLACK], 10);
    EXPECT_EQ(searchLimits.fixedMoveTime, 90);  // a margin for sending the move in time
    Run("go movetime 5 depth 4");               // below a centisecond: the shortest limit, not none
    EXPECT_EQ(searchLimits.fixedMoveTime, 1);
    Run("go movestogo 0 depth 4");
    EXPECT_EQ(searchLimits.movesPerPeriod, 40);
    EXPECT_EQ(searchLimits.fixedMoveTime, LONGEST_MOVE_TIME);  // no clock: the depth alone
    Run("go movestogo 0 wtime 60000 depth 4");
    EXPECT_EQ(searchLimits.fixedMoveTime, 0);
    Run("go movestogo -3 winc -500 wtime depth 4");
    EXPECT_EQ(searchLimits.movesPerPeriod, 40);
    EXPECT_EQ(searchLimits.increment, 0);
    EXPECT_EQ(searchLimits.timeLeft[WHITE], 30000);
    EXPECT_EQ(searchLimits.depthLimit, 5);
}

TEST_F(UciGoTest, MovesArrivingDuringTheSearchAreNotPlayed) {
    Run("position startpos");
    Input("e2e4\nstop\n");
    Run("go infinite");
    EXPECT_EQ(Game().ply, 0);
    Input("e2e4\nd2d4\nstop\n");
    Run("go depth 4 ponder");
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(InputWaiting(), 0);
}

TEST_F(UciGoTest, AnInfiniteSearchThatEndsByItselfWaitsForStopOrPonderhit) {
    // Mated: nothing to search, and yet no answer before the stop.
    Run("position fen 7k/6Q1/6K1/8/8/8/8/8 b - -");
    Input("e2e4\nisready\ngo depth 4\nstop\nposition startpos\n");
    Run("go infinite");
    EXPECT_EQ(searchControl.searchMode, ModeThink);
    // What came before the stop was dropped; the line after it waits for the idle loop.
    EXPECT_EQ(Game().ply, 0);
    EXPECT_EQ(Game().side, static_cast<std::uint32_t>(BLACK));
    char line[64];
    ASSERT_EQ(ReadLine(line, sizeof line), 1);
    EXPECT_STREQ(line, "position startpos\n");
    // A depth-limited ponder search ends by itself, then a ponderhit releases it.
    Input("ponderhit\n");
    Run("go depth 4 ponder");
    EXPECT_EQ(InputWaiting(), 0);
    EXPECT_EQ(searchControl.searchMode, ModeThink);
}

}  // namespace
