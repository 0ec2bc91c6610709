// The configuration file read at start-up.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "fuzz/harness.h"
#include "search/searchstate.h"
#include "shell/config.h"
#include "shell/options.h"
#include "shell/state.h"

namespace {

// Searches the whole buffer, not just the text, so a value that fills its array to the last byte
// without a terminator is caught before anything reads past the end.
bool Ended(const char* text, std::size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

}  // namespace

void FuzzConfig(const std::uint8_t* data, std::size_t size) {
    EngineIo io("");
    const std::string path = EngineIo::ScratchPath("fuzz.cfg");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) FuzzFailure("cannot write the configuration file");
    // Empty input skips the write, since data may then be null, but the empty file still exists
    // and is read below.
    if (size > 0 && std::fwrite(data, 1, size, file) != size) FuzzFailure("short write");
    std::fclose(file);

    // Copies are taken before the read because the file may change these globals, and a leftover
    // setting would make a later input's result depend on the ones before it.
    const ShellState savedShell = shell;
    const Settings savedSettings = settings;
    const int savedOutputLevel = protocol.outputLevel;
    const Protocol savedProtocol = protocol;
    ReadConfigFile(path.c_str());
    if (!Ended(settings.bookFile, sizeof settings.bookFile) ||
        !Ended(settings.tbPath, sizeof settings.tbPath)) {
        FuzzFailure("a stored setting is not ended within its buffer");
    }
    if (settings.hashMb < HASH_MIN_MB || settings.hashMb > HASH_MAX_MB)
        FuzzFailure("hash size out of range");
    // Both ends are allowed, so 0, 1 and 2 pass.
    if (settings.playStyle < 0 || settings.playStyle > 2) FuzzFailure("play style out of range");
    if (!protocol.uciMode && !protocol.xboardMode) FuzzFailure("no protocol selected");
    // The next input starts from the same engine.
    CloseLog();
    shell = savedShell;
    settings = savedSettings;
    protocol.outputLevel = savedOutputLevel;
    protocol = savedProtocol;
}
