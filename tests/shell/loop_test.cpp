/*
 * Checks the text handling under the command loop by direct calls, without starting the engine.
 * NextToken, UpperCopy and ReadInteger are tried alone on buffers and numbers, then the two
 * command tables are pinned by position and length. The ParseLine tests build on the same fixture
 * and on the global protocol flags, which decide which table's names are recognised. The last test
 * plays moves through Run until the game record takes no more.
 */
#include "shell/loop.h"

#include <climits>
#include <cstring>
#include <string>

#include "base/console.h"
#include "board/notation.h"
#include "shell/shell_fixture.h"
#include "shell/state.h"
#include "shell/uci.h"
#include "shell/xboard.h"

namespace {

// One call of NextToken: the text before it, the word it must return and the text its cursor must
// then point at.
struct TokenCase {
    const char* text;
    const char* delimiters;
    const char* word;  // nullptr: none
    const char* rest;  // what the cursor holds afterwards
};

// Leading delimiters are skipped, and just one delimiter after the word is consumed. So "a,,b"
// leaves ",b", and a line ending in \r\n leaves "\n" behind.
constexpr TokenCase tokenCases[] = {
    {"level 40 5 0\n", " \t\n\r", "level", "40 5 0\n"},
    {"  \t go", " \t\n\r", "go", ""},
    {"go\n", " \t\n\r", "go", ""},
    {"", " \t\n\r", nullptr, ""},
    {"   \n", " \t\n\r", nullptr, "   \n"},  // no word: the cursor stays where it was
    {"40 5 0\n", "\n\r", "40 5 0", ""},
    {"  spaces kept\r\n", "\n\r", "  spaces kept", "\n"},
    {"a,,b", ",", "a", ",b"},
};

TEST(NextToken, CutsWordsInPlace) {
    for (const TokenCase& c : tokenCases) {
        // The word is ended inside the buffer itself, so each case needs a writable copy; a string
        // literal must not be written to.
        std::string text = c.text;
        char* cursor = text.data();
        char* word = NextToken(&cursor, c.delimiters);
        if (c.word == nullptr) {
            EXPECT_EQ(word, nullptr) << c.text;
        } else {
            ASSERT_NE(word, nullptr) << c.text;
            EXPECT_STREQ(word, c.word) << c.text;
        }
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

TEST(NextToken, WalksAllWordsAndToleratesNoText) {
    // The cursor carries the state from call to call: three words, then nullptr once the text is
    // used up. Both a null cursor and a cursor holding null give nullptr too.
    std::string text = "a  b\tc";
    char* cursor = text.data();
    EXPECT_STREQ(NextToken(&cursor, " \t"), "a");
    EXPECT_STREQ(NextToken(&cursor, " \t"), "b");
    EXPECT_STREQ(NextToken(&cursor, " \t"), "c");
    EXPECT_EQ(NextToken(&cursor, " \t"), nullptr);
    char* none = nullptr;
    EXPECT_EQ(NextToken(&none, " "), nullptr);
    EXPECT_EQ(NextToken(nullptr, " "), nullptr);
}

TEST(UpperCopy, CapitalisesInPlaceAndIntoAnotherBuffer) {
    // The byte \xe9 is negative where char is signed; it must come through unchanged, as must the
    // space and the digit.
    char text[] = "setOption name\xe9 1";
    char copy[sizeof text];
    UpperCopy(copy, text);
    EXPECT_STREQ(copy, "SETOPTION NAME\xe9 1");
    UpperCopy(text, text);
    EXPECT_STREQ(text, copy);
}

TEST(ReadInteger, ReadsLikePercentDWithoutOverflow) {
    struct {
        const char* text;
        bool found;
        int value;
    } cases[] = {{"42", true, 42},
                 {"  -7x", true, -7},
                 {"5:30", true, 5},
                 {"+3", true, 3},
                 {"abc", false, 0},
                 {"", false, 0},
                 {"-", false, 0},
                 {"99999999999999999999", true, INT_MAX},
                 {"-99999999999", true, INT_MIN}};
    for (const auto& c : cases) {
        // Starts at -1 so that the failing cases prove something: "abc" must return false and also
        // set the value to 0. Too large numbers are clamped, even 99999999999999999999, which
        // exceeds 64 bits.
        int value = -1;
        EXPECT_EQ(ReadInteger(c.text, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(CommandTables, HaveTheirRowsInOrderAndEndWithoutName) {
    // The row with a null name ends the table and is not counted, so 45 rows put the last one,
    // "test", at index 44. A row inserted or moved before a checked index fails here.
    int count = 0;
    while (xboardCommands[count].name != nullptr) ++count;
    EXPECT_EQ(count, 45);
    EXPECT_STREQ(xboardCommands[0].name, "analyze");
    EXPECT_STREQ(xboardCommands[32].name, "?");
    EXPECT_STREQ(xboardCommands[35].name, "sd");
    EXPECT_STREQ(xboardCommands[38].name, "bookfile");
    EXPECT_STREQ(xboardCommands[40].name, "egtpath");
    EXPECT_STREQ(xboardCommands[41].name, "variant");
    EXPECT_STREQ(xboardCommands[42].name, "playother");
    EXPECT_STREQ(xboardCommands[44].name, "test");
    count = 0;
    while (uciCommands[count].name != nullptr) ++count;
    EXPECT_EQ(count, 10);
    EXPECT_STREQ(uciCommands[7].name, "QUIT");
    EXPECT_STREQ(uciCommands[9].name, "XBOARD");
}

using ParseLineTest = ShellTest;

TEST_F(ParseLineTest, XboardFindsMovesThenCommandsWithTheirArgument) {
    protocol.uciMode = false;
    protocol.xboardMode = true;
    std::string line = "level 40 5 0\n";
    const ParsedLine* parsed = ParseLine(line.data());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->move, 0u);
    // The argument comes without the line's newline; a command with nothing after it, like go
    // below, has a null argument instead.
    EXPECT_STREQ(parsed->argument, "40 5 0");
    EXPECT_FALSE(parsed->runsWhileSearching);

    line = "go\n";
    parsed = ParseLine(line.data());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->argument, nullptr);

    line = "undo\n";
    parsed = ParseLine(line.data());
    ASSERT_NE(parsed, nullptr);
    // The two flags are separate: undo may be handled during a search and also ends it, while
    // level above must wait.
    EXPECT_TRUE(parsed->runsWhileSearching);
    EXPECT_TRUE(parsed->endsSearch);

    // A move is told from a command by its fields: move is nonzero and handler is null. The
    // newline is optional.
    for (const char* move : {"e2e4\n", "e4\n", "Nf3"}) {
        line = move;
        parsed = ParseLine(line.data());
        ASSERT_NE(parsed, nullptr) << move;
        EXPECT_NE(parsed->move, 0u) << move;
        EXPECT_EQ(parsed->handler, nullptr) << move;
    }
    // The help's names are commands too.
    for (const char* command : {"analyse", "test suite.epd"}) {
        line = command;
        parsed = ParseLine(line.data());
        ASSERT_NE(parsed, nullptr) << command;
        EXPECT_NE(parsed->handler, nullptr) << command;
    }
    // In this mode case matters: "e4" is a move but "E4" is nothing, and "Level" is no command.
    for (const char* ignored : {"E4\n", "   \n", "", "\n", "Level 40 5 0", "uci", "xyzzy"}) {
        line = ignored;
        EXPECT_EQ(ParseLine(line.data()), nullptr) << ignored;
    }
}

// Sets no protocol flag itself, so it depends on UCI mode being in force when the test begins.
TEST_F(ParseLineTest, UciFindsCommandsInAnyCaseAndIgnoresXboardCommands) {
    for (const char* command : {"uci", "UCI", "uCi", "isready", "Position startpos"}) {
        std::string line = command;
        const ParsedLine* parsed = ParseLine(line.data());
        ASSERT_NE(parsed, nullptr) << command;
        EXPECT_NE(parsed->handler, nullptr) << command;
    }
    // xboard is a UCI command too: an xboard interface that started the engine without the xb
    // argument says it first (see the protocol tests).
    for (const char* ignored : {"new", "protover 2", "  "}) {
        std::string line = ignored;
        EXPECT_EQ(ParseLine(line.data()), nullptr) << ignored;
    }
    std::string line = "stop";
    const ParsedLine* parsed = ParseLine(line.data());
    ASSERT_NE(parsed, nullptr);
    EXPECT_TRUE(parsed->runsWhileSearching && parsed->endsSearch);
    // A bare move is accepted in UCI mode as well, not just under xboard.
    line = "e2e4";
    parsed = ParseLine(line.data());
    ASSERT_NE(parsed, nullptr);
    EXPECT_NE(parsed->move, 0u);
}

TEST_F(ParseLineTest, MovesAreRefusedWhenTheHistoryIsFull) {
    protocol.uciMode = false;
    // Knights shuffling out and back never end the game by the rules the parser knows.
    const char* shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    // Counts accepted moves; the first refusal ends the loop. The refused move must leave the game
    // as it was, so ply equals the count, one below HISTORY_SIZE.
    int played = 0;
    while (Run(shuffle[played % 4])) ++played;
    EXPECT_EQ(played, HISTORY_SIZE - 1);
    EXPECT_FALSE(HistoryHasRoom(Game()));
    EXPECT_EQ(Game().ply, HISTORY_SIZE - 1);
}

}  // namespace
