#include "shell/resources.h"

#include <cstring>

#include "base/text.h"
#include "egtb/tablebase.h"
#include "search/hash.h"

namespace {

// What the hash tables and the tablebases were last built from. Written by BuildResources and
// ApplyResourceChanges only.
struct BuiltResources {
    bool built = false;
    char hashSize[sizeof(Settings::hashSize)] = "";
    char tbPath[sizeof(Settings::tbPath)] = "";
    int tbCache = 0;
    bool tbPathChosen = false;
    bool clearHash = false;  // a Clear Hash waits for the step's end
};

BuiltResources builtResources;

void BuildHashTables() {
    SizeHashTables(settings.hashSize);
    AllocateHashTables();
    CopyCut(builtResources.hashSize, sizeof builtResources.hashSize, settings.hashSize);
}

void BuildTablebases() {
    TbInit(settings.tbPath, settings.tbCache, !settings.tbPathChosen);
    CopyCut(builtResources.tbPath, sizeof builtResources.tbPath, settings.tbPath);
    builtResources.tbCache = settings.tbCache;
    builtResources.tbPathChosen = settings.tbPathChosen;
}

}  // namespace

void BuildResources() {
    BuildHashTables();
    BuildTablebases();
    builtResources.built = true;
}

void ApplyResourceChanges() {
    if (!builtResources.built) {
        // Unbuilt tables are empty anyway.
        builtResources.clearHash = false;
        return;
    }
    if (builtResources.clearHash) {
        ClearHashTables();
        builtResources.clearHash = false;
    }
    // The text is compared, not the table sizes it gives: tables that had to shrink for want of
    // memory would otherwise be rebuilt, and fail again, at every step.
    if (std::strcmp(builtResources.hashSize, settings.hashSize) != 0) BuildHashTables();
    if (std::strcmp(builtResources.tbPath, settings.tbPath) != 0 ||
        builtResources.tbCache != settings.tbCache ||
        builtResources.tbPathChosen != settings.tbPathChosen) {
        BuildTablebases();
        // The stored scores were found with other tables (or none): they would answer before
        // the tables of the positions already searched, and the setting would seem to do nothing.
        ClearHashTables();
    }
}

void RequestHashClear() {
    builtResources.clearHash = true;
}
