#include <cstdio>

#include "search/startup.h"
#include "shell/config.h"
#include "shell/loop.h"
#include "shell/resources.h"
#include "shell/state.h"

int main(int argc, char** argv) {
    // Unbuffered, so that no input waits in the runtime's buffer where polling cannot see it.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    InitEngineTables();
    SetDefaultSettings();
    ParseArguments(argc, argv);
    ReadConfig();
    // Under UCI the tables wait for the first isready or go, after the options; an interface
    // reads the first line it gets as the answer to its uci, so nothing comes before it.
    if (!protocol.uciMode) StartXboardOutput();
    CommandLoop();
    ReleaseResources();
    return 0;
}
