// The example configuration installed with the engine: every key the reader knows, each with
// the value the engine uses when the key is absent.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/console.h"
#include "search/searchstate.h"
#include "shell/config.h"
#include "shell/shell_fixture.h"
#include "shell/state.h"
#include "temp_directory.h"

namespace {

// Both tests read this one file, through a path that climbs two levels from the test data
// directory and then enters doc.
const std::string EXAMPLE = std::string(VARNOK_TEST_DATA) + "/../../doc/varnok.cfg";

class ExampleConfigTest : public ShellTest {
  protected:
    // USELOGDEBUG is among the keys a test feeds to ReadConfigFile, so the log is closed before
    // the base fixture tears down.
    void TearDown() override {
        CloseLog();
        ShellTest::TearDown();
    }
};

// Checks the key names first, then feeds the activated lines to the real reader and compares the
// resulting globals with a fresh Settings.
TEST_F(ExampleConfigTest, NamesEveryKeyWithItsDefault) {
    std::ifstream in(EXAMPLE);
    ASSERT_TRUE(in) << EXAMPLE;
    // The commented-out settings, made active: "&KEY=VALUE" becomes "KEY=VALUE".
    std::ostringstream active;
    std::set<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        // The size test guards line[1]. A space before the first '=' marks prose, while one after
        // it belongs to the value.
        if (line.size() < 2 || line[0] != '&' || line[1] < 'A' || line[1] > 'Z' ||
            equals == std::string::npos || line.find(' ') < equals)
            continue;
        // For "&ELO=1350" equals is 4, so three characters from index 1 give "ELO".
        keys.insert(line.substr(1, equals - 1));
        active << line.substr(1) << '\n';
    }
    const std::set<std::string> known = {
        "HASHSIZE",  "TBPATH",       "TBCACHE",      "DRAWVALUE",   "RESIGNVALUE",
        "USEPONDER", "PROTOCOL",     "PLAYSTYLE",    "USELOGDEBUG", "USEVERBOSITYDEBUG",
        "USEBOOK",   "LEARNINGMODE", "USELEARNING",  "BOOKFILE",    "BOOKBESTMOVE",
        "THREADS",   "MULTIPV",      "MOVEOVERHEAD", "CHESS960",    "LIMITSTRENGTH",
        "ELO"};
    // Set equality fails both ways: for a known key the file lacks and for a key in the file that
    // is not listed here.
    EXPECT_EQ(keys, known);

    TempDirectory directory;
    // Defaults that differ from the built-in ones show whether the file sets each of them.
    settings.ponder = false;
    settings.playStyle = StyleSolid;
    settings.useBook = settings.useLearnBook = settings.learningMode = settings.bookBestMove = true;
    settings.threads = 3;
    settings.multiPv = 2;
    settings.moveOverhead = 0;
    // The flag lives in two places, and both start true so that the checks below show both being
    // reset.
    settings.chess960 = protocol.chess960 = true;
    settings.limitStrength = true;
    settings.uciElo = 1400;
    // The string returned by Write lives until the end of this statement, so the pointer stays
    // valid during the call.
    ReadConfigFile(directory.Write("varnok.cfg", active.str()).c_str());
    const Settings defaults;
    EXPECT_EQ(settings.hashMb, defaults.hashMb);
    EXPECT_STREQ(settings.tbPath, defaults.tbPath);
    EXPECT_EQ(settings.tbCache, defaults.tbCache);
    EXPECT_EQ(settings.drawScore, defaults.drawScore);
    EXPECT_EQ(settings.playStyle, defaults.playStyle);
    EXPECT_EQ(settings.useBook, defaults.useBook);
    EXPECT_EQ(settings.useLearnBook, defaults.useLearnBook);
    EXPECT_EQ(settings.learningMode, defaults.learningMode);
    EXPECT_STREQ(settings.bookFile, defaults.bookFile);
    EXPECT_EQ(settings.bookBestMove, defaults.bookBestMove);
    EXPECT_EQ(settings.chess960, defaults.chess960);
    EXPECT_FALSE(protocol.chess960);
    EXPECT_EQ(settings.resignThreshold, defaults.resignThreshold);
    EXPECT_EQ(settings.threads, defaults.threads);
    EXPECT_EQ(settings.multiPv, defaults.multiPv);
    EXPECT_EQ(settings.moveOverhead, defaults.moveOverhead);
    EXPECT_EQ(settings.limitStrength, defaults.limitStrength);
    EXPECT_EQ(settings.uciElo, defaults.uciElo);
    EXPECT_EQ(protocol.outputLevel, 1);
    EXPECT_TRUE(settings.ponder);
    EXPECT_TRUE(protocol.uciMode);
}

TEST_F(ExampleConfigTest, AsShippedChangesNothing) {
    std::ifstream in(EXAMPLE);
    // Without this check an unopened file would yield no lines and the loop would pass without
    // testing anything.
    ASSERT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) EXPECT_TRUE(line.empty() || line[0] == '&') << line;
}

}  // namespace
