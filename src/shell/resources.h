// shell/resources.h: the hash tables and the tablebases, built from the settings and rebuilt when
// the settings change.
#pragma once
#include "base/settings.h"

// Sets the hash tables, the tablebases and the search workers up as the settings ask: builds
// them the first time, then rebuilds what the settings changed since (a Clear Hash included).
// Options only set their values, since one may arrive during a search, which uses the tables: the
// work is done here, where an answer or a search waits for it (isready, ping, the start of every
// search), and is charged to whatever waits.
// Between commands the tables' memory is committed; at the start of a search, whose clock
// runs, the tables are had lazily (a table of gigabytes at once), and the next call between
// commands commits them.
enum class ResourceMoment { BetweenCommands, SearchStart };
void PrepareResources(ResourceMoment moment = ResourceMoment::BetweenCommands);
// Whether the first PrepareResources has run.
bool ResourcesBuilt();
// Takes the tables that a caller set up itself (a test, a fuzz harness) as built from the
// settings in force, so that PrepareResources keeps them until a setting changes.
void MarkResourcesBuilt();
// Ends the search workers and hands the tables back: at the end of the program, from the
// shell that started them. The next PrepareResources builds them anew.
void ReleaseResources();
// Clear Hash and ucinewgame: the tables are emptied by the next PrepareResources, their
// generations started afresh.
void RequestHashClear();
