// search/think.h: one complete search of a position, the only way into the search.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// The move to play, or 0 when there is none (no legal move, or the resign rule gives up). The
// caller sets searchControl.searchMode and the limits first; the search copies them, and the
// settings it reads, when it starts. askedAt is the tick at which the line that asked for the
// search was read, where its clock starts; 0 starts it now. pos is left as it was found;
// afterwards lastScore, pvText and ponderMove hold the search's results.
Move Think(Position& pos, std::uint32_t askedAt = 0);

// Whether a search is running: from Think's start to its end. The tables a search uses are
// rebuilt only while none runs.
bool SearchRunning();

// The resign rule: the engine gives a game up after RESIGN_COUNTDOWN searches in a row for the
// same side that scored settings.resignThreshold or worse for it; a better score, or a search for
// the other side, starts the count afresh.
constexpr int RESIGN_COUNTDOWN = 4;

// A new game position starts the count afresh.
void ResetResignCountdown();
// The result text of the engine's resignation when the rule has given up the game for the side
// to move of pos, which must have a legal move or a full history; else nullptr.
const char* ResignationText(const Position& pos);
