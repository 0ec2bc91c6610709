// search/startup.h: the tables that every program on the engine builds before anything else.
#pragma once

// The hashing keys and the endgame recognizers; the geometry and the evaluation masks are built by
// the compiler. Safe to call more than once.
void InitEngineTables();
