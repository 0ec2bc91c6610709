// search/quiescence.h: the capture search at the leaves of the full-width search.
#pragma once
#include "board/move.h"
#include "search/worker.h"

// Fail-soft negamax over queen promotions and captures that do not lose material, with a stand
// pat; the score is from the side to move's point of view. It neither polls nor looks at
// abortSearch: the node search that called it notices a stop.
int Quiesce(SearchWorker& thread, int alpha, int beta);
// The next move of the current quiescence node, 0 when none is left. alpha is the node's own
// alpha as Quiesce received it; it only bounds the generation.
Move PickCapture(SearchWorker& thread, int alpha);
// Appends the node's moves with their exchange values above the current frame's end.
void GenerateQuiescenceMoves(SearchWorker& thread, int alpha);
