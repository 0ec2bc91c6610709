// search/ordering.h: the staged move pickers and the killer update.
#pragma once
#include "board/move.h"
#include "search/worker.h"

// The next move of the current ply, 0 when none is left. The move may still leave the mover's
// king attacked, and a castling move has not been through CastlingAllowed: the node search
// tests both after making it.
Move PickMove(SearchWorker& thread);
// The picker for a side in check: it generates only moves that can plausibly answer the check.
Move PickEvasion(SearchWorker& thread);
// Credits a quiet move that caused a cut-off to the current ply's killer slot.
void UpdateKillers(SearchWorker& thread, Move move);
