// shell/options.h: every option of the engine in one table, with its UCI name, configuration key,
// xboard form, type, range and default, and the setting it writes. The UCI option lines and
// setoption, the configuration file and the xboard option commands are all driven by it: adding
// an option is adding a row.
#pragma once
#include <cstddef>

// Where a value comes from. The sources have their own words for a switch (true/false under
// UCI, ON/anything else in the file, 1/0 in xboard's option command) and the file has its own
// units for some numbers.
enum class OptionSource { Uci, Config, Xboard };

enum class OptionType { Check, Spin, Combo, String, Button };

// How an option reaches an xboard interface: not at all, as a feature option set by the option
// command, or through a command of the protocol's own (cores, memory, egtpath).
enum class XboardForm { None, Feature, Command };

// How the configuration file's line is echoed at level 1: the value as written, in capitals,
// or not at all.
enum class ConfigEcho { Written, Capitals, None };

// One option. Its value lives in the setting it names, which is also the value in force that the
// option lines announce as the default. A number from any source is held to [min, max] after
// the file's scale is applied; a value that is no number, or no word of the option's, changes
// nothing.
struct OptionRow {
    const char* uciName;     // nullptr: no UCI option
    const char* configKey;   // nullptr: no configuration key (capitals)
    const char* xboardName;  // the feature option's name or the protocol's command word
    XboardForm xboardForm;
    OptionType type;
    int min;
    int max;
    int configScale;           // the file's number times this is the setting's (DRAWVALUE: 10)
    const char* const* words;  // a Combo's words, ending with nullptr
    ConfigEcho echo;
    // The setting: exactly one of them for a Check, Spin, Combo or String; none for a Button.
    bool* flag;
    int* number;
    char* text;
    std::size_t textSize;
    // Runs after the setting was written (or, for a Button, when pressed): what the value sets
    // going besides itself. nullptr for none.
    void (*changed)(OptionSource source);
    // Replaces the generic reading of a value where an option has rules of its own; true when
    // the value was taken. nullptr for none.
    bool (*read)(const char* value, OptionSource source);
};

// The ranges, each in one place: what interfaces are told and what every source is held to.
constexpr int HASH_MIN_MB = 4;
constexpr int DRAW_SCORE_LIMIT = 900;  // 1/1000 pawn, either way
constexpr int OUTPUT_LEVEL_MIN = 1;    // below it the protocol itself would be muted
constexpr int OUTPUT_LEVEL_MAX = 2;

// The row of a UCI name (any case), a configuration key (any case), or an xboard feature
// option or command (as the protocol writes it); nullptr when there is none.
const OptionRow* FindUciOption(const char* name);
const OptionRow* FindConfigOption(const char* key);
const OptionRow* FindXboardOption(const char* name, XboardForm form);

// Sets the option from a value of source: value is the rest of the line, trimmed, or nullptr
// when none came (a Button needs none; a String takes it as empty). Echoes a file's line.
void SetOption(const OptionRow& row, const char* value, OptionSource source);

// The "option name ..." lines of the uci command, each announcing the value in force.
void PrintUciOptions();
// The feature option="..." lines of protover, for the rows with an xboard feature form.
void PrintXboardFeatureOptions();
