#include "shell/config.h"

#include <cstdio>
#include <cstdlib>

#include "base/files.h"
#include "base/text.h"
#include "shell/options.h"

namespace {

constexpr int CONFIG_LINE_SIZE = 1024;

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
    while (ReadConfigLine(file, line, sizeof line)) {
        if (line[0] == '&') continue;
        char* cursor = line;
        const char* key = NextToken(&cursor, "=\t\n\r");
        // A value is the rest of the line: a directory name may hold spaces, and spaces around
        // it are no part of it.
        const char* value = Trimmed(NextToken(&cursor, LINE_END_DELIMITERS));
        if (key == nullptr || value == nullptr) continue;
        if (const OptionRow* row = FindConfigOption(key))
            SetOption(*row, value, OptionSource::Config);
    }
    std::fclose(file);
    return true;
}
