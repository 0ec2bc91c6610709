// The start-up tables of main, built once for the whole
// benchmark binary, whichever benchmark's set-up asks first.
#pragma once
#include "search/startup.h"

inline void BuildStartUpTables() {
    static const bool built = [] {
        InitEngineTables();
        return true;
    }();
    (void)built;
}
