// eval/evaluate.h: the evaluation driver, material with its imbalance correction, the cache use
// and the running positional margin.
#pragma once
#include <cstdint>

#include "board/position.h"

constexpr int MARGIN_START = 2000;  // the positional margin at a root, and where it decays to

// State: positionalMargin is set to 2000 by PrepareEvaluation at every root and moved by every
// full evaluation that misses the cache; the node search and the capture picker read it.
extern int positionalMargin;
// Counted by the evaluation, zeroed by the search when it starts, reported with the search
// statistics. evalCount includes the cache hits. 64-bit, like the node counts they go with.
struct EvalStats {
    std::int64_t evalCount = 0;
    std::int64_t evalCacheHits = 0;
    std::int64_t pawnProbeCount = 0;
    std::int64_t pawnHashHits = 0;
};

extern EvalStats evalStats;

// The static score from the side to move's point of view.
int Evaluate(const Position& pos);
// The full evaluation from White's point of view, always a multiple of 16.
int EvaluateWhite(const Position& pos);
// Material balance plus the imbalance correction, from White's point of view; touches no cache.
int FastEstimate(const Position& pos);

// The multiple of 16 nearest to score; a remainder of exactly 8 goes down, also below zero.
constexpr int QuantiseScore(int score) {
    return (score + 7) & ~15;
}
