#include "shell/options.h"

#include <strings.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/console.h"
#include "base/numbers.h"
#include "base/settings.h"
#include "base/text.h"
#include "book/polyglot.h"
#include "egtb/tablebase.h"
#include "search/searchstate.h"
#include "shell/resources.h"
#include "shell/state.h"

namespace {

constexpr const char* playStyleWords[] = {"Solid", "Normal", "Active", nullptr};
constexpr const char* protocolWords[] = {"UCI", "XB", nullptr};
// The protocol's word for an empty string: interfaces send it back for an empty default.
constexpr const char* EMPTY_WORD = "<empty>";
// Room for an echoed value in capitals (a file's line is at most 1023 characters) and for an
// option line with its words.
constexpr int VALUE_TEXT_SIZE = 1024;

// The protocol chosen by the file; the command line's choice is made the same way.
int protocolChoice = 0;

bool SameWord(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// The tablebase path in force: the one set, or the system's own when nobody chose one and the
// set one holds no tables. Interfaces are shown it and send it back unchanged.
const char* TablebasePathInForce() {
    return TbPathInForce(settings.tbPath, !settings.tbPathChosen);
}

// NalimovPath, TBPATH and egtpath: any text, "<empty>" or nothing switching the tables off. An
// interface sends every option back with the value it was shown, which says nothing of a
// user's choice; the file's line is always a choice.
bool ReadTablebasePath(const char* value, OptionSource source) {
    const char* path = value == nullptr || std::strcmp(value, EMPTY_WORD) == 0 ? "" : value;
    if (source != OptionSource::Config &&
        (std::strcmp(path, settings.tbPath) == 0 || std::strcmp(path, TablebasePathInForce()) == 0))
        return true;
    CopyCut(settings.tbPath, sizeof settings.tbPath, path);
    settings.tbPathChosen = true;
    return true;
}

// BookFile: "<empty>" or nothing goes back to "opening.dat".
bool ReadBookFile(const char* value, OptionSource) {
    const bool empty = value == nullptr || std::strcmp(value, EMPTY_WORD) == 0;
    CopyCut(settings.bookFile, sizeof settings.bookFile, empty ? "" : value);
    return true;
}

// The file's book is read at its first use, when the protocol that reports a fault in it is
// known; from an interface it is read at once, so that a fault is reported while the interface
// listens for the answer to its setting.
void BookFileChanged(OptionSource source) {
    if (source != OptionSource::Config) LoadPolyglotBook(settings.bookFile);
}

// A variant set in the file or by the interface holds for the game now and for every new one.
void Chess960Changed(OptionSource) {
    protocol.chess960 = settings.chess960;
}

void ClearHashPressed(OptionSource) {
    RequestHashClear();
}

void LogChanged(OptionSource) {
    if (settings.log) {
        OpenLog("varnok.log");
    } else {
        CloseLog();
    }
}

// PROTOCOL=UCI or XB, as the command line's uci and xb choose them; other words change nothing.
bool ReadProtocol(const char* value, OptionSource) {
    if (value == nullptr) return false;
    if (SameWord(value, "UCI")) {
        protocol.uciMode = true;
        shell.forceMode = true;
    } else if (SameWord(value, "XB")) {
        protocol.xboardMode = true;
        protocol.uciMode = false;
    } else {
        return false;
    }
    protocolChoice = protocol.uciMode ? 0 : 1;
    std::signal(SIGINT, SIG_IGN);
    return true;
}

// The table. The UCI rows come in the order of the option lines.
const OptionRow optionRows[] = {
    // UCI name, key, xboard name, xboard form, type, min, max, file scale, words, echo,
    // flag, number, text, text size, changed, read
    {"Ponder", "USEPONDER", nullptr, XboardForm::None, OptionType::Check, 0, 0, 1, nullptr,
     ConfigEcho::Capitals, &settings.ponder, nullptr, nullptr, 0, nullptr, nullptr},
    {"UseBook", "USEBOOK", nullptr, XboardForm::None, OptionType::Check, 0, 0, 1, nullptr,
     ConfigEcho::Capitals, &settings.useBook, nullptr, nullptr, 0, nullptr, nullptr},
    {"UseLearnBook", "USELEARNING", nullptr, XboardForm::None, OptionType::Check, 0, 0, 1, nullptr,
     ConfigEcho::Capitals, &settings.useLearnBook, nullptr, nullptr, 0, nullptr, nullptr},
    {"LearningMode", "LEARNINGMODE", nullptr, XboardForm::None, OptionType::Check, 0, 0, 1, nullptr,
     ConfigEcho::Capitals, &settings.learningMode, nullptr, nullptr, 0, nullptr, nullptr},
    {"BookFile", "BOOKFILE", "bookfile", XboardForm::Command, OptionType::String, 0, 0, 1, nullptr,
     ConfigEcho::Written, nullptr, nullptr, settings.bookFile, sizeof settings.bookFile,
     BookFileChanged, ReadBookFile},
    {"BookBestMove", "BOOKBESTMOVE", nullptr, XboardForm::None, OptionType::Check, 0, 0, 1, nullptr,
     ConfigEcho::None, &settings.bookBestMove, nullptr, nullptr, 0, nullptr, nullptr},
    {"NalimovPath", "TBPATH", "egtpath", XboardForm::Command, OptionType::String, 0, 0, 1, nullptr,
     ConfigEcho::Written, nullptr, nullptr, settings.tbPath, sizeof settings.tbPath, nullptr,
     ReadTablebasePath},
    {"NalimovCache", "TBCACHE", nullptr, XboardForm::None, OptionType::Spin, TB_CACHE_MIN_MB,
     TB_CACHE_MAX_MB, 1, nullptr, ConfigEcho::Written, nullptr, &settings.tbCache, nullptr, 0,
     nullptr, nullptr},
    {"Hash", "HASHSIZE", "memory", XboardForm::Command, OptionType::Spin, HASH_MIN_MB, HASH_MAX_MB,
     1, nullptr, ConfigEcho::Written, nullptr, &settings.hashMb, nullptr, 0, nullptr, nullptr},
    {"Threads", "THREADS", "cores", XboardForm::Command, OptionType::Spin, 1, MAX_THREADS, 1,
     nullptr, ConfigEcho::Written, nullptr, &settings.threads, nullptr, 0, nullptr, nullptr},
    {"MultiPV", "MULTIPV", "MultiPV", XboardForm::Feature, OptionType::Spin, 1, MAX_MULTI_PV, 1,
     nullptr, ConfigEcho::Written, nullptr, &settings.multiPv, nullptr, 0, nullptr, nullptr},
    {"Move Overhead", "MOVEOVERHEAD", nullptr, XboardForm::None, OptionType::Spin, 0,
     MAX_MOVE_OVERHEAD, 1, nullptr, ConfigEcho::Written, nullptr, &settings.moveOverhead, nullptr,
     0, nullptr, nullptr},
    {"Clear Hash", nullptr, nullptr, XboardForm::None, OptionType::Button, 0, 0, 1, nullptr,
     ConfigEcho::None, nullptr, nullptr, nullptr, 0, ClearHashPressed, nullptr},
    {"DrawScore", "DRAWVALUE", nullptr, XboardForm::None, OptionType::Spin, -DRAW_SCORE_LIMIT,
     DRAW_SCORE_LIMIT, 10, nullptr, ConfigEcho::Written, nullptr, &settings.drawScore, nullptr, 0,
     nullptr, nullptr},
    {"PlayStyle", "PLAYSTYLE", nullptr, XboardForm::None, OptionType::Combo, 0, 0, 1,
     playStyleWords, ConfigEcho::None, nullptr, &settings.playStyle, nullptr, 0, nullptr, nullptr},
    {"UCI_Chess960", "CHESS960", nullptr, XboardForm::None, OptionType::Check, 0, 0, 1, nullptr,
     ConfigEcho::Capitals, &settings.chess960, nullptr, nullptr, 0, Chess960Changed, nullptr},
    // The playing levels; xboard has no rating command of its own.
    {"UCI_LimitStrength", "LIMITSTRENGTH", "UCI_LimitStrength", XboardForm::Feature,
     OptionType::Check, 0, 0, 1, nullptr, ConfigEcho::Capitals, &settings.limitStrength, nullptr,
     nullptr, 0, nullptr, nullptr},
    {"UCI_Elo", "ELO", "UCI_Elo", XboardForm::Feature, OptionType::Spin, LEVEL_ELO_MIN,
     LEVEL_ELO_MAX, 1, nullptr, ConfigEcho::Written, nullptr, &settings.uciElo, nullptr, 0, nullptr,
     nullptr},
    // The file's own keys.
    {nullptr, "RESIGNVALUE", nullptr, XboardForm::None, OptionType::Spin, 0, MATE_SCORE, 10,
     nullptr, ConfigEcho::Written, nullptr, &settings.resignThreshold, nullptr, 0, nullptr,
     nullptr},
    {nullptr, "PROTOCOL", nullptr, XboardForm::None, OptionType::Combo, 0, 0, 1, protocolWords,
     ConfigEcho::Capitals, nullptr, &protocolChoice, nullptr, 0, nullptr, ReadProtocol},
    {nullptr, "USELOGDEBUG", nullptr, XboardForm::None, OptionType::Check, 0, 0, 1, nullptr,
     ConfigEcho::Capitals, &settings.log, nullptr, nullptr, 0, LogChanged, nullptr},
    {nullptr, "USEVERBOSITYDEBUG", nullptr, XboardForm::None, OptionType::Spin, OUTPUT_LEVEL_MIN,
     OUTPUT_LEVEL_MAX, 1, nullptr, ConfigEcho::Written, nullptr, &protocol.outputLevel, nullptr, 0,
     nullptr, nullptr},
};

// A switch's value in the words of its source; false when the word is none of them.
bool ReadCheck(const char* value, OptionSource source, bool& on) {
    if (value == nullptr) return false;
    switch (source) {
        case OptionSource::Config:
            on = SameWord(value, "ON");
            return true;
        case OptionSource::Xboard:
            if (std::strcmp(value, "1") == 0 || std::strcmp(value, "0") == 0) {
                on = value[0] == '1';
                return true;
            }
            break;
        case OptionSource::Uci:
            break;
    }
    if (SameWord(value, "TRUE") || SameWord(value, "FALSE")) {
        on = SameWord(value, "TRUE");
        return true;
    }
    return false;
}

bool ReadSpin(const OptionRow& row, const char* value, OptionSource source, int& number) {
    int read = 0;
    if (value == nullptr || !ReadInteger(value, read)) return false;
    const int scale = source == OptionSource::Config ? row.configScale : 1;
    number = ClampToInt(std::int64_t{read} * scale, row.min, row.max);
    return true;
}

bool ReadCombo(const OptionRow& row, const char* value, int& index) {
    if (value == nullptr) return false;
    for (int i = 0; row.words[i] != nullptr; ++i) {
        if (SameWord(value, row.words[i])) {
            index = i;
            return true;
        }
    }
    return false;
}

// Writes the row's setting from value; false when the value is none the option takes.
bool ReadValue(const OptionRow& row, const char* value, OptionSource source) {
    if (row.read != nullptr) return row.read(value, source);
    switch (row.type) {
        case OptionType::Check:
            return ReadCheck(value, source, *row.flag);
        case OptionType::Spin:
            return ReadSpin(row, value, source, *row.number);
        case OptionType::Combo:
            return ReadCombo(row, value, *row.number);
        case OptionType::String:
            CopyCut(row.text, row.textSize, value != nullptr ? value : "");
            return true;
        case OptionType::Button:
            return true;
    }
    return false;
}

const char* CheckWord(bool on) {
    return on ? "true" : "false";
}

// A string option's value in force as the protocols write it.
const char* StringInForce(const OptionRow& row) {
    const char* value = row.read == ReadTablebasePath ? TablebasePathInForce() : row.text;
    return value[0] != '\0' ? value : EMPTY_WORD;
}

// Appends the texts to text, cutting what does not fit.
void AppendText(char* text, std::size_t size, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        const std::size_t length = std::strlen(text);
        CopyCut(text + length, size - length, part);
    }
}

template <typename Match>
const OptionRow* FindRow(Match match) {
    for (const OptionRow& row : optionRows)
        if (match(row)) return &row;
    return nullptr;
}

}  // namespace

const OptionRow* FindUciOption(const char* name) {
    return FindRow([&](const OptionRow& row) {
        return row.uciName != nullptr && SameWord(row.uciName, name);
    });
}

const OptionRow* FindConfigOption(const char* key) {
    return FindRow([&](const OptionRow& row) {
        return row.configKey != nullptr && SameWord(row.configKey, key);
    });
}

const OptionRow* FindXboardOption(const char* name, XboardForm form) {
    return FindRow([&](const OptionRow& row) {
        return row.xboardForm == form && std::strcmp(row.xboardName, name) == 0;
    });
}

void SetOption(const OptionRow& row, const char* value, OptionSource source) {
    if (!ReadValue(row, value, source)) return;
    if (row.changed != nullptr) row.changed(source);
    if (source != OptionSource::Config || row.echo == ConfigEcho::None) return;
    char upper[VALUE_TEXT_SIZE] = "";
    const char* shown = value != nullptr ? value : "";
    if (row.echo == ConfigEcho::Capitals && std::strlen(shown) < sizeof upper) {
        UpperCopy(upper, shown);
        shown = upper;
    }
    Print(1, "%s = %s\n", row.configKey, shown);
}

void PrintUciOptions() {
    for (const OptionRow& row : optionRows) {
        if (row.uciName == nullptr) continue;
        switch (row.type) {
            case OptionType::Check:
                PrintConsole(0, "option name %s type check default %s\n", row.uciName,
                             CheckWord(*row.flag));
                break;
            case OptionType::Spin:
                PrintConsole(0, "option name %s type spin default %d min %d max %d\n", row.uciName,
                             *row.number, row.min, row.max);
                break;
            case OptionType::Combo: {
                char vars[VALUE_TEXT_SIZE] = "";
                for (int i = 0; row.words[i] != nullptr; ++i)
                    AppendText(vars, sizeof vars, {" var ", row.words[i]});
                PrintConsole(0, "option name %s type combo default %s%s\n", row.uciName,
                             row.words[*row.number], vars);
                break;
            }
            case OptionType::String:
                PrintConsole(0, "option name %s type string default %s\n", row.uciName,
                             StringInForce(row));
                break;
            case OptionType::Button:
                PrintConsole(0, "option name %s type button\n", row.uciName);
                break;
        }
    }
}

void PrintXboardFeatureOptions() {
    for (const OptionRow& row : optionRows) {
        if (row.xboardForm != XboardForm::Feature) continue;
        switch (row.type) {
            case OptionType::Check:
                PrintConsole(0, "feature option=\"%s -check %d\"\n", row.xboardName,
                             *row.flag ? 1 : 0);
                break;
            case OptionType::Spin:
                PrintConsole(0, "feature option=\"%s -spin %d %d %d\"\n", row.xboardName,
                             *row.number, row.min, row.max);
                break;
            case OptionType::Combo: {
                // The default is the word marked with a star.
                char choices[VALUE_TEXT_SIZE] = "";
                for (int i = 0; row.words[i] != nullptr; ++i)
                    AppendText(choices, sizeof choices,
                               {i > 0 ? " /// " : " ", i == *row.number ? "*" : "", row.words[i]});
                PrintConsole(0, "feature option=\"%s -combo%s\"\n", row.xboardName, choices);
                break;
            }
            case OptionType::String:
                PrintConsole(0, "feature option=\"%s -string %s\"\n", row.xboardName, row.text);
                break;
            case OptionType::Button:
                PrintConsole(0, "feature option=\"%s -button\"\n", row.xboardName);
                break;
        }
    }
}
