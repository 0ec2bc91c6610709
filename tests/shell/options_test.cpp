// The option table: one row per option, read the same way by the UCI, xboard and file sources.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/console.h"
#include "shell/shell_fixture.h"

namespace {

class OptionTable : public ShellTest {};

// The words of a combo are taken in any case, from every source; any other word leaves it.
TEST_F(OptionTable, ACombosWordsAreTakenInAnyCaseFromEverySource) {
    const OptionRow& style = *FindUciOption("PlayStyle");
    ASSERT_EQ(FindConfigOption("playstyle"), &style);
    const struct {
        const char* word;
        int style;
    } cases[] = {{"SOLID", StyleSolid},    {"active", StyleActive}, {"Normal", StyleNormal},
                 {"ACTIVES", StyleNormal}, {"", StyleNormal},       {nullptr, StyleNormal}};
    for (OptionSource source : {OptionSource::Uci, OptionSource::Config, OptionSource::Xboard}) {
        for (const auto& c : cases) {
            settings.playStyle = StyleNormal;
            SetOption(style, c.word, source);
            EXPECT_EQ(settings.playStyle, c.style) << (c.word ? c.word : "(none)");
        }
    }
}

// Each source has its words for a switch: UCI true and false, the file ON and anything else,
// xboard's option command 1 and 0.
TEST_F(OptionTable, SwitchesReadTheWordsOfTheirSource) {
    const OptionRow& book = *FindUciOption("usebook");
    const struct {
        OptionSource source;
        const char* word;
        bool before;
        bool after;
    } cases[] = {
        {OptionSource::Uci, "TRUE", false, true},    {OptionSource::Uci, "false", true, false},
        {OptionSource::Uci, "on", false, false},     {OptionSource::Uci, "1", false, false},
        {OptionSource::Config, "on", false, true},   {OptionSource::Config, "yes", true, false},
        {OptionSource::Config, "TRUE", true, false}, {OptionSource::Xboard, "1", false, true},
        {OptionSource::Xboard, "0", true, false},    {OptionSource::Xboard, "2", true, true},
        {OptionSource::Xboard, "true", false, true}, {OptionSource::Uci, nullptr, true, true},
    };
    for (const auto& c : cases) {
        settings.useBook = c.before;
        SetOption(book, c.word, c.source);
        EXPECT_EQ(settings.useBook, c.after) << static_cast<int>(c.source) << " " << c.word;
    }
}

// What the option lines announce is what every source is held to, and the file's scale is
// applied before the range.
TEST_F(OptionTable, AnnouncedAndAcceptedRangesAreTheSame) {
    const OptionRow& draw = *FindUciOption("DrawScore");
    EXPECT_EQ(draw.min, -DRAW_SCORE_LIMIT);
    EXPECT_EQ(draw.max, DRAW_SCORE_LIMIT);
    const struct {
        OptionSource source;
        const char* value;
        int drawScore;
    } cases[] = {
        {OptionSource::Uci, "-900", -900},
        {OptionSource::Uci, "-901", -900},
        {OptionSource::Uci, "2000000000", 900},
        {OptionSource::Config, "25", 250},
        {OptionSource::Config, "-95", -900},
        {OptionSource::Config, "99999999999", 900},
        {OptionSource::Uci, "x", 7},
    };
    for (const auto& c : cases) {
        settings.drawScore = 7;
        SetOption(draw, c.value, c.source);
        EXPECT_EQ(settings.drawScore, c.drawScore) << c.value;
    }
    SetDefaultSettings();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Run("uci"));
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_NE(lines.find("option name DrawScore type spin default 0 min -900 max 900\n"),
              std::string::npos)
        << lines;
}

// The xboard forms: feature options through option NAME=VALUE, the protocol's own commands for
// the others.
TEST_F(OptionTable, XboardFormsReachTheirSettings) {
    protocol.uciMode = false;
    protocol.xboardMode = true;
    for (const char* line : {"option MultiPV=5", "cores 3", "memory 48", "egtpath gaviota /t b"})
        ASSERT_TRUE(Run(line)) << line;
    EXPECT_EQ(settings.multiPv, 5);
    EXPECT_EQ(settings.threads, 3);
    EXPECT_EQ(settings.hashMb, 48);
    EXPECT_STREQ(settings.tbPath, "/t b");
    EXPECT_TRUE(settings.tbPathChosen);
    for (const char* line : {"option MultiPV", "option =3", "option", "option Threads=2",
                             "cores many", "egtpath syzygy /s", "memory"})
        ASSERT_TRUE(Run(line)) << line;
    EXPECT_EQ(settings.multiPv, 5);
    EXPECT_EQ(settings.threads, 3);
    EXPECT_EQ(settings.hashMb, 48);
    EXPECT_STREQ(settings.tbPath, "/t b");
}

// Every UCI name and file key names one row, and every row writes one setting of its type.
TEST_F(OptionTable, NamesAreUniqueAndRowsComplete) {
    for (const char* name :
         {"Ponder", "UseBook", "UseLearnBook", "LearningMode", "BookFile", "BookBestMove",
          "NalimovPath", "NalimovCache", "Hash", "Threads", "MultiPV", "Move Overhead",
          "Clear Hash", "DrawScore", "PlayStyle", "UCI_Chess960"}) {
        const OptionRow* row = FindUciOption(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->type == OptionType::Check, row->flag != nullptr) << name;
        EXPECT_EQ(row->type == OptionType::Spin || row->type == OptionType::Combo,
                  row->number != nullptr)
            << name;
        EXPECT_EQ(row->type == OptionType::String, row->text != nullptr) << name;
        if (row->configKey != nullptr) {
            EXPECT_EQ(FindConfigOption(row->configKey), row) << name;
        }
    }
    EXPECT_EQ(FindUciOption("Nonsense"), nullptr);
    EXPECT_EQ(FindConfigOption("HASH"), nullptr);
}

}  // namespace
