/*
 * Sets up the hashing keys first, then registers the endgame recognizers, in one call.
 */
#include "search/startup.h"

#include "board/keys.h"
#include "eval/recognizers.h"

void InitEngineTables() {
    InitHashKeys();
    RegisterRecognizers();
}
