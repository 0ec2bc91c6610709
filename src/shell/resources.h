// shell/resources.h: the hash tables and the tablebases, built from the settings and rebuilt when
// the settings change.
#pragma once
#include "base/settings.h"

// What the hash tables and the tablebases were last built from. Written by BuildResources and
// ApplyResourceChanges only.
struct BuiltResources {
    bool built = false;
    char hashSize[sizeof(Settings::hashSize)] = "";
    char tbPath[sizeof(Settings::tbPath)] = "";
    int tbCache = 0;
    bool tbPathChosen = false;
    // Clear Hash waits here for the step's end: a search may be using the tables.
    bool clearHash = false;
};

// State: see BuiltResources.
extern BuiltResources builtResources;

// Allocates the hash tables and registers the tablebases from the settings, whatever was built
// before.
void BuildResources();
// Rebuilds what the hash and tablebase settings changed since the last build; nothing before the
// first build. The hash tables and the tablebases are in use while a search runs: the command loop
// calls this between its steps only, so that a setting sent during a search takes effect after it.
void ApplyResourceChanges();
