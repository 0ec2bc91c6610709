#include "shell/state.h"

#include "search/searchstate.h"
#include "shell/console.h"

ShellState shell;
Settings settings;

void SetDefaultSettings() {
    settings = Settings{};
    outputLevel = 1;
    resignThreshold = 9000;
}
