#include "shell/state.h"

#include "base/console.h"
#include "search/searchstate.h"

ShellState shell;
Settings settings;

void SetDefaultSettings() {
    settings = Settings{};
    outputLevel = 1;
    resignThreshold = 9000;
}
