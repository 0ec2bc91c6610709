/*
 * Checks ReadPlayStyle against a table of words, both its result and the style it leaves; words
 * match whole and in capitals only.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadPlayStyle, TakesTheThreeWordsAndLeavesTheStyleForAnyOther) {
    const struct {
        const char* word;
        bool known;
        int style;
    } cases[] = {
        {"SOLID", true, 0},  {"NORMAL", true, 1}, {"ACTIVE", true, 2},
        {"solid", false, 7}, {"", false, 7},      {"ACTIVES", false, 7},
    };
    for (const auto& c : cases) {
        // No word gives 7, so a write on a refused word would show.
        int style = 7;
        EXPECT_EQ(ReadPlayStyle(c.word, style), c.known) << c.word;
        EXPECT_EQ(style, c.style) << c.word;
    }
}

}  // namespace
