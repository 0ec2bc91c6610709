// The start-up tables of main (geometry, masks, keys, recognizers), built once for the whole
// benchmark binary, whichever benchmark's set-up asks first.
#pragma once
#include "board/geometry.h"
#include "board/keys.h"
#include "eval/masks.h"
#include "eval/recognizers.h"

inline void BuildStartUpTables() {
    static const bool built = [] {
        InitGeometry();
        InitEvalMasks();
        InitHashKeys();
        RegisterRecognizers();
        return true;
    }();
    (void)built;
}
