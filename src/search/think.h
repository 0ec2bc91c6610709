// search/think.h: one complete search of a position, the only way into the search.
#pragma once
#include "board/move.h"
#include "board/position.h"

// The move to play, or 0 when there is none (no legal move, or the resign rule gives up). The
// caller sets searchMode, the clock variables and depthLimit first. pos is left as it was found;
// afterwards lastScore, pvText and ponderMove hold the search's results.
Move Think(Position& pos);
