#include "shell/state.h"

#include "base/console.h"
#include "book/probe.h"
#include "search/searchstate.h"

ShellState shell;
Settings settings;

void SetDefaultSettings() {
    settings = Settings{};
    outputLevel = 1;
    resignThreshold = 9000;
    bookOptions = BookOptions{};
}
