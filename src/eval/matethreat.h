// eval/matethreat.h: a static test whether a colour has a piece move that mates at once.
#pragma once
#include "board/position.h"

// Whether attacker has a queen, rook, bishop or knight move that looks like mate in one, judged
// from the attack maps alone. It may miss mates and report false ones: a hint for the search.
bool MateThreat(const Position& pos, int attacker);
