#include <cstdio>

#include "base/console.h"
#include "egtb/tablebase.h"
#include "search/hash.h"
#include "search/startup.h"
#include "shell/config.h"
#include "shell/loop.h"
#include "shell/state.h"

int main(int argc, char** argv) {
    // Unbuffered, so that no input waits in the runtime's buffer where polling cannot see it.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    InitEngineTables();
    SetDefaultSettings();
    ParseArguments(argc, argv);
    ReadConfig();
    if (!protocol.uciMode) {
        SizeHashTables(settings.hashSize);
        AllocateHashTables();
        TbInit(settings.tbPath, settings.tbCache, !settings.tbPathChosen);
        PrintBanner();
    }
    Print(0, "\n");
    CommandLoop();
    return 0;
}
