#include "shell/config.h"

#include <unistd.h>

#include <string>

#include "base/console.h"
#include "search/searchstate.h"
#include "shell/options.h"
#include "shell/shell_fixture.h"
#include "shell/state.h"
#include "temp_directory.h"

namespace {

class ConfigTest : public ShellTest {
  protected:
    void TearDown() override {
        CloseLog();
        ShellTest::TearDown();
    }
    void Apply(const std::string& text) {
        ReadConfigFile(directory.Write("varnok.cfg", text).c_str());
    }

    TempDirectory directory;
};

TEST_F(ConfigTest, KeysSetTheirSettings) {
    Apply(
        "HASHSIZE=32\nTBPATH=/tb/5 men\nTBCACHE=4\nDRAWVALUE=25\nRESIGNVALUE=500\n"
        "PLAYSTYLE=active\nUSEBOOK=ON\nLEARNINGMODE=on\nUSELEARNING=On\nUSEVERBOSITYDEBUG=-1\n");
    EXPECT_EQ(settings.hashMb, 32);
    EXPECT_STREQ(settings.tbPath, "/tb/5 men");  // spaces belong to the value
    EXPECT_EQ(settings.tbCache, 4);
    EXPECT_EQ(settings.drawScore, 250);
    EXPECT_EQ(settings.resignThreshold, 5000);
    EXPECT_EQ(settings.playStyle, StyleActive);
    EXPECT_TRUE(settings.useBook);
    EXPECT_TRUE(settings.learningMode);
    EXPECT_TRUE(settings.useLearnBook);
    EXPECT_EQ(protocol.outputLevel, 1);  // below 1 the protocol itself would be muted
}

// The playing level's two keys; a rating outside the levels' range is brought to its nearest
// end, and one that is no number leaves the rating as it was.
TEST_F(ConfigTest, LevelKeysSetThePlayingLevel) {
    const struct {
        const char* text;
        bool limitStrength;
        int uciElo;
    } cases[] = {
        {"LIMITSTRENGTH=ON\nELO=1500\n", true, 1500},
        {"limitstrength=on\nELO=900\n", true, LEVEL_ELO_MIN},
        {"LIMITSTRENGTH=OFF\nELO=3000\n", false, LEVEL_ELO_MAX},
        {"LIMITSTRENGTH=yes\nELO=weak\n", false, Settings{}.uciElo},
    };
    for (const auto& c : cases) {
        SetDefaultSettings();
        Apply(c.text);
        EXPECT_EQ(settings.limitStrength, c.limitStrength) << c.text;
        EXPECT_EQ(settings.uciElo, c.uciElo) << c.text;
    }
}

// CHESS960 sets the variant of the game now and of every new game in xboard mode.
TEST_F(ConfigTest, Chess960SetsTheVariantOfNewGames) {
    Apply("CHESS960=on\n");
    EXPECT_TRUE(settings.chess960);
    EXPECT_TRUE(protocol.chess960);
    protocol.uciMode = false;
    ASSERT_TRUE(Run("variant normal"));
    EXPECT_FALSE(protocol.chess960);
    ASSERT_TRUE(Run("new"));
    EXPECT_TRUE(protocol.chess960);
    Apply("CHESS960=OFF\n");
    EXPECT_FALSE(protocol.chess960);
    ASSERT_TRUE(Run("variant fischerandom"));
    ASSERT_TRUE(Run("new"));
    EXPECT_FALSE(protocol.chess960);
}

TEST_F(ConfigTest, KeysAreCaseInsensitiveButExact) {
    Apply("hashsize=16\r\nHASHSIZE = 32\n&HASHSIZE=64\nHASHSIZE=\n=64\nHASH=64\n\tTBCACHE=7\n");
    EXPECT_EQ(settings.hashMb, 16);
    EXPECT_EQ(settings.tbCache, 7);
}

TEST_F(ConfigTest, LaterLinesWinAndOtherValuesMeanOff) {
    Apply("USEBOOK=ON\nUSEBOOK=OFF\nUSEPONDER=on\n");
    EXPECT_FALSE(settings.useBook);
    EXPECT_TRUE(settings.ponder);
    for (const char* value : {"OFF", "yes"}) {
        settings.ponder = true;
        Apply(std::string("USEPONDER=") + value + "\n");
        EXPECT_FALSE(settings.ponder) << value;
    }
}

TEST_F(ConfigTest, NumbersReadTheirLeadingDigits) {
    Apply("TBCACHE=12abc\nDRAWVALUE=x\nRESIGNVALUE=99999999999\nPLAYSTYLE=wild\n");
    EXPECT_EQ(settings.tbCache, 12);
    EXPECT_EQ(settings.drawScore, 0);
    EXPECT_GT(settings.resignThreshold, 0);  // clamped, not wrapped
    EXPECT_EQ(settings.playStyle, StyleNormal);
}

TEST_F(ConfigTest, ProtocolSelectsTheModes) {
    Apply("PROTOCOL=xb\n");
    EXPECT_TRUE(protocol.xboardMode);
    EXPECT_FALSE(protocol.uciMode);
    shell.forceMode = false;
    Apply("PROTOCOL=UCI\n");
    EXPECT_TRUE(protocol.uciMode);
    EXPECT_TRUE(shell.forceMode);
    Apply("PROTOCOL=winboard\n");
    EXPECT_TRUE(protocol.uciMode);
}

TEST_F(ConfigTest, OverlongLinesAndBinaryBytesAreHarmless) {
    std::string text = "TBPATH=" + std::string(3000, 'p') + "\nHASHSIZE=" + std::string(100, '9') +
                       "\n" + std::string("\x00\xff=\x01\n", 5) + "USEBOOK=ON\n";
    Apply(text);
    EXPECT_EQ(std::string(settings.tbPath), std::string(1016, 'p'));  // the line was cut at 1023
    EXPECT_EQ(settings.hashMb, HASH_MAX_MB);                          // held to the announced range
    EXPECT_TRUE(settings.useBook);
}

// The tail of an overlong line is skipped, not read as a line: a key in it means nothing.
TEST_F(ConfigTest, TheTailOfAnOverlongLineIsNoLine) {
    Apply("&" + std::string(1100, 'c') + "HASHSIZE=64\nTBPATH=" + std::string(1020, 'p') +
          "USEBOOK=ON\nTBCACHE=5");  // the last line has no newline
    EXPECT_EQ(settings.hashMb, 8);
    EXPECT_FALSE(settings.useBook);
    EXPECT_EQ(std::string(settings.tbPath), std::string(1016, 'p'));
    EXPECT_EQ(settings.tbCache, 5);
}

TEST_F(ConfigTest, MissingFileChangesNothing) {
    ReadConfigFile(directory.File("absent.cfg").c_str());
    EXPECT_EQ(settings.hashMb, 8);
}

TEST_F(ConfigTest, EchoesGoToTheLogExceptPlayStyle) {
    // The log is opened under its fixed name in the working directory.
    std::string previous = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(directory.Path().c_str()), 0);
    Apply(
        "HASHSIZE=16\nUSELOGDEBUG=ON\nHASHSIZE=24\nUSELOGDEBUG=on\nTBCACHE=3\nPLAYSTYLE=solid\n"
        "USEBOOK=on\nPROTOCOL=xb\nPROTOCOL=other\nDRAWVALUE=5x\n");
    std::string log = directory.Read("varnok.log");
    Apply("USELOGDEBUG=off\nHASHSIZE=48\n");
    std::string closed = directory.Read("varnok.log");
    ASSERT_EQ(chdir(previous.c_str()), 0);
    // The second USELOGDEBUG=ON emptied the file again.
    EXPECT_EQ(log, "USELOGDEBUG = ON\nTBCACHE = 3\nUSEBOOK = ON\nPROTOCOL = XB\nDRAWVALUE = 5x\n");
    EXPECT_EQ(closed, log);
}

}  // namespace
