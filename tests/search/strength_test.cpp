#include "search/strength.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "search/searchstate.h"

namespace {

// A random number whose top 53 bits, as the choice reads them, are the fraction f of [0, 1).
std::uint64_t Fraction(double f) {
    return static_cast<std::uint64_t>(f * 0x1.0p53) << 11;
}

// How often each line is chosen over a sweep of evenly spread random numbers.
std::vector<int> Counts(const std::vector<int>& scores, const LevelParameters& level, int steps) {
    std::vector<int> counts(scores.size(), 0);
    for (int k = 0; k < steps; ++k)
        ++counts[ChooseLine(scores.data(), static_cast<int>(scores.size()), level,
                            Fraction((k + 0.5) / steps))];
    return counts;
}

// A higher rating never sees less nor errs more, at every step over the whole range; ratings
// beyond the range play as its ends.
TEST(Strength, LevelsGrowStrongerWithTheRating) {
    LevelParameters last = LevelForRating(LEVEL_ELO_MIN);
    EXPECT_GT(last.nodeBudget, 0);
    EXPECT_GE(last.lines, 2);
    for (int elo = LEVEL_ELO_MIN + 10; elo <= LEVEL_ELO_MAX; elo += 10) {
        const LevelParameters level = LevelForRating(elo);
        EXPECT_GE(level.nodeBudget, last.nodeBudget) << elo;
        EXPECT_LE(level.temperature, last.temperature) << elo;
        EXPECT_LE(level.maxLoss, last.maxLoss) << elo;
        EXPECT_GE(level.lines, 1) << elo;
        EXPECT_LE(level.lines, LEVEL_MAX_LINES) << elo;
        last = level;
    }
    EXPECT_GT(LevelForRating(LEVEL_ELO_MAX).nodeBudget,
              100 * LevelForRating(LEVEL_ELO_MIN).nodeBudget);
    EXPECT_EQ(LevelForRating(0).nodeBudget, LevelForRating(LEVEL_ELO_MIN).nodeBudget);
    EXPECT_EQ(LevelForRating(99999).nodeBudget, LevelForRating(LEVEL_ELO_MAX).nodeBudget);
}

// The choice prefers the better lines, by a weight that halves with every temperature of loss,
// and never takes a line beyond the level's largest loss, a mated line while another is not, or
// anything but a mate the best line found.
TEST(Strength, TheChoiceWeighsTheLinesByTheirLoss) {
    LevelParameters level;
    level.temperature = 100;
    level.maxLoss = 250;
    const int many = 4000;
    // Weights 1, 1/2, 1/4 and none: 4/7, 2/7 and 1/7 of the draws.
    std::vector<int> counts = Counts({50, -50, -150, -300}, level, many);
    EXPECT_NEAR(counts[0], many * 4 / 7, many / 100);
    EXPECT_NEAR(counts[1], many * 2 / 7, many / 100);
    EXPECT_NEAR(counts[2], many * 1 / 7, many / 100);
    EXPECT_EQ(counts[3], 0);

    const struct {
        std::vector<int> scores;
        int onlyChoice;
    } forced[] = {
        {{MATE_SCORE - 3, 900, 880}, 0},             // a mate in hand
        {{0, -MATE_SCORE + 4, -MATE_SCORE + 2}, 0},  // the rest are mated
        {{2000, 200, 100}, 0},                       // the rest lose too much
        {{700}, 0},                                  // a single line
    };
    for (const auto& c : forced) {
        const std::vector<int> chosen = Counts(c.scores, level, 200);
        EXPECT_EQ(chosen[c.onlyChoice], 200) << c.scores[0];
    }
    // Being mated in every line, the level still chooses among them.
    const std::vector<int> mated = Counts({-MATE_SCORE + 9, -MATE_SCORE + 7}, level, 200);
    EXPECT_GT(mated[1], 0);
    // The extreme random numbers stay within the lines.
    const int scores[] = {10, 0, -10};
    EXPECT_EQ(ChooseLine(scores, 3, level, 0), 0);
    EXPECT_EQ(ChooseLine(scores, 3, level, ~std::uint64_t{0}), 2);
}

// A move with no rival near it goes quickly, a choice among close lines takes longer, and no
// move takes the whole target or more than the cap.
TEST(Strength, PaceFollowsTheDifficultyOfTheChoice) {
    const struct {
        std::vector<int> scores;
        int target;
        int pace;
    } cases[] = {
        {{3000, 0, -100}, 1000, 100},     // a recapture
        {{100}, 1000, 250},               // no rival searched: an ordinary share
        {{100, -900, -1000}, 1000, 250},  // clearly best
        {{100, 0, -1000}, 1000, 370},     // one close rival in two
        {{100, 50, 0, -50}, 1000, 500},   // all close
        {{100, 50, 0, -50}, 100000, LEVEL_PACE_CAP},
        {{100, 50}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaceTime(c.target, c.scores.data(), static_cast<int>(c.scores.size())), c.pace)
            << c.target << " " << c.scores.size();
}

}  // namespace
