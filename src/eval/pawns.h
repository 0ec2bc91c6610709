// eval/pawns.h: pawn structure, cached in the pawn hash, and the passed pawns scored afresh at
// every evaluation.
#pragma once
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawninfo.h"

// The score of what depends on the pawns alone, from White's point of view, and its PawnInfo.
int PawnStructure(const Position& pos, PawnInfo& info);
// PawnStructure through the pawn hash of eval (which must be allocated), counting probes and
// hits.
int PawnEvaluation(const Position& pos, PawnInfo& info, EvalState& eval);
// The passed pawns of info judged with kings, rooks, material and the side to move, from
// White's point of view; each side's terms are scaled by its opponent's material index.
int PassedPawns(const Position& pos, const PawnInfo& info, int blackIndex, int whiteIndex);
