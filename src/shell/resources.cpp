#include "shell/resources.h"

#include <cstring>

#include "base/console.h"
#include "base/text.h"
#include "egtb/tablebase.h"
#include "search/hash.h"
#include "search/pool.h"
#include "search/think.h"

namespace {

// What the hash tables and the tablebases were last built from. Written by PrepareResources and
// MarkResourcesBuilt only.
struct BuiltResources {
    bool built = false;
    int hashMb = 0;
    char tbPath[sizeof(Settings::tbPath)] = "";
    int tbCache = 0;
    bool tbPathChosen = false;
    bool clearHash = false;  // a Clear Hash waits for the next preparation
    bool committed = false;  // the table's pages are all touched
};

BuiltResources builtResources;

// The memory the tables use, said where the user looks: an info string under UCI, which
// interfaces show, and the log; the xboard banner shows the sum.
void SayHashSizes() {
    int transposition = 0;
    int pawns = 0;
    int evaluations = 0;
    HashTableSizesKB(transposition, pawns, evaluations);
    Print(protocol.uciMode ? 0 : 2,
          "%sHash %d KB: transposition table %d KB, pawn hash %d KB, evaluation cache %d KB\n",
          protocol.uciMode ? "info string " : "", HashTablesKB(), transposition, pawns,
          evaluations);
}

// A path chosen for the tables that holds none switches them off for every game: the user is told
// once, when the tables are set up from it, in the form the protocol shows the user (at start, in
// xboard mode, before the banner, which says EGTB = 0). An empty path switches them off on purpose.
void SayWhenNoTablebases() {
    if (TbMaxPieces() > 0 || !settings.tbPathChosen || settings.tbPath[0] == '\0') return;
    if (protocol.uciMode) {
        PrintConsole(0, "info string no tablebases in %s: tablebases off\n", settings.tbPath);
    } else {
        Print(0, "telluser no tablebases in %s: tablebases off\n", settings.tbPath);
    }
}

TablePages PagesAt(ResourceMoment moment) {
    return moment == ResourceMoment::BetweenCommands ? TablePages::Committed : TablePages::Lazy;
}

void BuildHashTables(ResourceMoment moment) {
    SizeHashTables(settings.hashMb);
    AllocateHashTables(PagesAt(moment));
    builtResources.hashMb = settings.hashMb;
    builtResources.committed = moment == ResourceMoment::BetweenCommands;
    SayHashSizes();
}

void BuildTablebases() {
    TbInit(settings.tbPath, settings.tbCache, !settings.tbPathChosen);
    CopyCut(builtResources.tbPath, sizeof builtResources.tbPath, settings.tbPath);
    builtResources.tbCache = settings.tbCache;
    builtResources.tbPathChosen = settings.tbPathChosen;
    SayWhenNoTablebases();
}

bool TablebasesChanged() {
    return std::strcmp(builtResources.tbPath, settings.tbPath) != 0 ||
           builtResources.tbCache != settings.tbCache ||
           builtResources.tbPathChosen != settings.tbPathChosen;
}

}  // namespace

void PrepareResources(ResourceMoment moment) {
    // A command that the search's polling runs (isready, ping) finds the tables in use.
    if (SearchRunning()) return;
    // Nothing the helpers of the last search may still read changes before they are out of it.
    AwaitHelpers();
    if (!builtResources.built) {
        BuildHashTables(moment);
        BuildTablebases();
        ProvideSearchWorkers(settings.threads);
        builtResources.built = true;
        // New tables are empty anyway.
        builtResources.clearHash = false;
        return;
    }
    // The setting is compared, not the table sizes it gives: tables that had to shrink for want
    // of memory would otherwise be rebuilt, and fail again, every time.
    bool fresh = false;
    if (builtResources.hashMb != settings.hashMb) {
        BuildHashTables(moment);
        fresh = true;
    }
    if (TablebasesChanged()) {
        BuildTablebases();
        // The stored scores were found with other tables (or none): they would answer before
        // the tables of the positions already searched, and the setting would seem to do nothing.
        builtResources.clearHash = true;
    }
    if (builtResources.clearHash && !fresh) {
        ClearHashTables(PagesAt(moment));
        builtResources.committed = moment == ResourceMoment::BetweenCommands;
    }
    // Emptied tables start their generations afresh, as at start: the replacement of entries
    // reads the generation, and a search after a clear is then the one a fresh engine makes.
    if (builtResources.clearHash || fresh) ResetHashGeneration();
    builtResources.clearHash = false;
    if (moment == ResourceMoment::BetweenCommands && !builtResources.committed) {
        CommitHashTables();
        builtResources.committed = true;
    }
    // The search threads, with caches that follow the hash size: started here, not on the clock
    // of the next search.
    ProvideSearchWorkers(settings.threads);
}

bool ResourcesBuilt() {
    return builtResources.built;
}

void MarkResourcesBuilt() {
    builtResources.built = true;
    builtResources.hashMb = settings.hashMb;
    CopyCut(builtResources.tbPath, sizeof builtResources.tbPath, settings.tbPath);
    builtResources.tbCache = settings.tbCache;
    builtResources.tbPathChosen = settings.tbPathChosen;
    builtResources.clearHash = false;
    builtResources.committed = true;
}

void ReleaseResources() {
    // The workers search in the tables: they end first.
    ShutDownSearchWorkers();
    FreeHashTables();
    builtResources = BuiltResources{};
}

void RequestHashClear() {
    builtResources.clearHash = true;
}
