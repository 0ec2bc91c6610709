// shell/resources.h: the hash tables and the tablebases, built from the settings and rebuilt when
// the settings change.
#pragma once
#include "base/settings.h"

// Allocates the hash tables and registers the tablebases from the settings, whatever was built
// before.
void BuildResources();
// Rebuilds what the hash and tablebase settings changed since the last build; nothing before the
// first build. The hash tables and the tablebases are in use while a search runs: the command loop
// calls this between its steps only, so that a setting sent during a search takes effect after it.
void ApplyResourceChanges();
// Clear Hash: the tables are emptied at the next ApplyResourceChanges, since a search may be
// using them now.
void RequestHashClear();
