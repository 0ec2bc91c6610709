#include <cstdio>

#include "base/console.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "book/probe.h"
#include "egtb/tablebase.h"
#include "eval/masks.h"
#include "eval/recognizers.h"
#include "search/hash.h"
#include "search/play.h"
#include "shell/config.h"
#include "shell/loop.h"
#include "shell/state.h"

int main(int argc, char** argv) {
    // Unbuffered, so that no input waits in the runtime's buffer where polling cannot see it.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    InitGeometry();
    InitEvalMasks();
    SetDefaultSettings();
    InitHashKeys();
    bookProbe = ProbeBook;
    ParseArguments(argc, argv);
    ReadConfig();
    if (!shell.uciMode) {
        SizeHashTables(settings.hashSize);
        AllocateHashTables();
        TbInit(settings.tbPath, settings.tbCache);
        PrintBanner();
    }
    RegisterRecognizers();
    Print(0, "\n");
    CommandLoop();
    return 0;
}
