#include "shell/config.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/files.h"
#include "base/numbers.h"
#include "search/searchstate.h"
#include "shell/loop.h"
#include "shell/state.h"

namespace {

constexpr int CONFIG_LINE_SIZE = 1024;

// Limits of the numbers the file can set, as the UCI options have them: a draw score within
// the DrawScore option's range, a resign threshold no larger than a mate, a tablebase cache
// within the NalimovCache option's range. Anything beyond would overflow the search's
// arithmetic or stop the engine from working.
constexpr int DRAW_SCORE_LIMIT = 900;
// Level 0 is the protocol itself, which always reaches the interface; level 2 is the command
// and search trace, which never shares the console with the protocol: its words would stand
// before a reply on the same line.
constexpr int LOWEST_OUTPUT_LEVEL = 1;
constexpr int HIGHEST_OUTPUT_LEVEL = 2;

// The file's scores are in 1/100 pawn, the engine's in 1/1000; the result lies within
// [low, high].
int TimesTen(const char* text, int low, int high) {
    int value = 0;
    ReadInteger(text, value);
    return ClampToInt(std::int64_t{value} * 10, low, high);
}

// One recognised line; key and upper are in capitals, value as written.
void ApplySetting(const char* key, const char* value, const char* upper) {
    bool on = std::strcmp(upper, "ON") == 0;
    if (std::strcmp(key, "HASHSIZE") == 0) {
        CopyCut(settings.hashSize, sizeof settings.hashSize, value);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "THREADS") == 0) {
        int threads = 0;
        if (ReadInteger(value, threads)) settings.threads = std::clamp(threads, 1, MAX_THREADS);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "MULTIPV") == 0) {
        int lines = 0;
        if (ReadInteger(value, lines)) settings.multiPv = std::clamp(lines, 1, MAX_MULTI_PV);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "LIMITSTRENGTH") == 0) {
        settings.limitStrength = on;
        Print(1, "%s = %s\n", key, upper);
    } else if (std::strcmp(key, "ELO") == 0) {
        int elo = 0;
        if (ReadInteger(value, elo))
            settings.uciElo = std::clamp(elo, LEVEL_ELO_MIN, LEVEL_ELO_MAX);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "MOVEOVERHEAD") == 0) {
        int overhead = 0;
        if (ReadInteger(value, overhead))
            settings.moveOverhead = std::clamp(overhead, 0, MAX_MOVE_OVERHEAD);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "TBPATH") == 0) {
        CopyCut(settings.tbPath, sizeof settings.tbPath, value);
        settings.tbPathChosen = true;
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "TBCACHE") == 0) {
        int megabytes = 0;
        if (ReadInteger(value, megabytes))
            settings.tbCache = std::clamp(megabytes, TB_CACHE_MIN_MB, TB_CACHE_MAX_MB);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "DRAWVALUE") == 0) {
        settings.drawScore = TimesTen(value, -DRAW_SCORE_LIMIT, DRAW_SCORE_LIMIT);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "RESIGNVALUE") == 0) {
        settings.resignThreshold = TimesTen(value, 0, MATE_SCORE);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "USEPONDER") == 0) {
        shell.noPonder = !on;
        Print(1, "%s = %s\n", key, upper);
    } else if (std::strcmp(key, "PROTOCOL") == 0) {
        if (std::strcmp(upper, "UCI") == 0) {
            protocol.uciMode = true;
            shell.forceMode = true;
        } else if (std::strcmp(upper, "XB") == 0) {
            protocol.xboardMode = true;
            protocol.uciMode = false;
        } else {
            return;
        }
        std::signal(SIGINT, SIG_IGN);
        Print(1, "%s = %s\n", key, upper);
    } else if (std::strcmp(key, "PLAYSTYLE") == 0) {
        ReadPlayStyle(upper, settings.playStyle);
    } else if (std::strcmp(key, "USELOGDEBUG") == 0) {
        if (on) {
            OpenLog("varnok.log");
        } else {
            CloseLog();
        }
        Print(1, "%s = %s\n", key, upper);
    } else if (std::strcmp(key, "USEVERBOSITYDEBUG") == 0) {
        // A value that is no number keeps the level as it was.
        int level = 0;
        if (ReadInteger(value, level))
            protocol.outputLevel = std::clamp(level, LOWEST_OUTPUT_LEVEL, HIGHEST_OUTPUT_LEVEL);
        Print(1, "%s = %s\n", key, value);
    } else if (std::strcmp(key, "USEBOOK") == 0) {
        settings.useBook = on;
        Print(1, "%s = %s\n", key, upper);
    } else if (std::strcmp(key, "LEARNINGMODE") == 0) {
        settings.learningMode = on;
        Print(1, "%s = %s\n", key, upper);
    } else if (std::strcmp(key, "USELEARNING") == 0) {
        settings.useLearnBook = on;
        Print(1, "%s = %s\n", key, upper);
    } else if (std::strcmp(key, "BOOKFILE") == 0) {
        // Read at the first use, when the protocol that reports a fault in it is known. Blanks
        // after a file name are an editing slip, not part of the name.
        CopyCut(settings.bookFile, sizeof settings.bookFile, value);
        std::size_t length = std::strlen(settings.bookFile);
        while (length > 0 &&
               (settings.bookFile[length - 1] == ' ' || settings.bookFile[length - 1] == '\t'))
            settings.bookFile[--length] = '\0';
        Print(1, "%s = %s\n", key, settings.bookFile);
    } else if (std::strcmp(key, "BOOKBESTMOVE") == 0) {
        settings.bookBestMove = on;
    } else if (std::strcmp(key, "CHESS960") == 0) {
        settings.chess960 = on;
        protocol.chess960 = on;
        Print(1, "%s = %s\n", key, upper);
    }
}

// One line of at most size - 1 characters, without its newline. The rest of a longer line is
// skipped, so that the tail of a long comment or path is never read as a line of its own.
// False at the end of the file.
bool ReadConfigLine(std::FILE* file, char* line, int size) {
    int c = std::fgetc(file);
    if (c == EOF) return false;
    int length = 0;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (length < size - 1) line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    return true;
}

// The user's own file: $XDG_CONFIG_HOME/varnok/varnok.cfg, or ~/.config/varnok/varnok.cfg when
// that variable is unset, empty or relative (a relative one is to be ignored); false when
// neither can be named.
bool UserConfigPath(char* path, std::size_t size) {
    const char* base = std::getenv("XDG_CONFIG_HOME");
    const char* suffix = "/varnok/varnok.cfg";
    if (base == nullptr || base[0] != '/') {
        base = std::getenv("HOME");
        suffix = "/.config/varnok/varnok.cfg";
        if (base == nullptr || base[0] == '\0') return false;
    }
    const int length = std::snprintf(path, size, "%s%s", base, suffix);
    return length > 0 && static_cast<std::size_t>(length) < size;
}

}  // namespace

void ReadConfig() {
    // An interface decides the working directory (GNOME Chess its own, SCID its program
    // directory): without a file there, the user's own is read.
    if (ReadConfigFile("varnok.cfg")) return;
    char path[CONFIG_LINE_SIZE];
    if (UserConfigPath(path, sizeof path)) ReadConfigFile(path);
}

bool ReadConfigFile(const char* path) {
    // A FIFO would hold the start-up until someone writes to it, the zero device never ends.
    std::FILE* file = OpenRegularFile(path, "r");
    if (file == nullptr) return false;
    char line[CONFIG_LINE_SIZE];
    char key[CONFIG_LINE_SIZE];
    char upper[CONFIG_LINE_SIZE];
    while (ReadConfigLine(file, line, sizeof line)) {
        if (line[0] == '&') continue;
        char* cursor = line;
        const char* keyText = NextToken(&cursor, "=\t\n\r");
        // A value is the rest of the line: a directory name may hold spaces, and spaces around
        // it are no part of it.
        const char* value = Trimmed(NextToken(&cursor, LINE_END_DELIMITERS));
        if (keyText == nullptr || value == nullptr) continue;
        UpperCopy(key, keyText);
        UpperCopy(upper, value);
        ApplySetting(key, value, upper);
    }
    std::fclose(file);
    return true;
}
