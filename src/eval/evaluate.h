// eval/evaluate.h: the evaluation driver, material with its imbalance correction, the cache use
// and the running positional margin, kept per search thread.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "eval/cache.h"

constexpr int MARGIN_START = 2000;  // the positional margin at a root, and where it decays to

// Counted by the evaluation, zeroed by the search when it starts, reported with the search
// statistics. evalCount includes the cache hits. 64-bit, like the node counts they go with.
struct EvalStats {
    std::int64_t evalCount = 0;
    std::int64_t evalCacheHits = 0;
    std::int64_t pawnProbeCount = 0;
    std::int64_t pawnHashHits = 0;
};

// What the evaluation writes while a search thread evaluates: that thread's caches, counts and
// running margin. Each search thread owns one; no other thread reads or writes it.
struct EvalState {
    EvalCaches caches;
    EvalStats stats;
    // Set to MARGIN_START by StartEvaluation at every root and moved by every full evaluation
    // that misses the cache; the node search and the capture picker read it.
    int positionalMargin = 0;
};

// At every root, after PrepareEvaluation: empties the caches of eval (their entries belong to
// the previous root's tables) and resets its positional margin.
void StartEvaluation(EvalState& eval);
// The static score from the side to move's point of view.
int Evaluate(const Position& pos, EvalState& eval);
// The full evaluation from White's point of view, always a multiple of 16.
int EvaluateWhite(const Position& pos, EvalState& eval);
// Material balance plus the imbalance correction, from White's point of view; touches no cache.
int FastEstimate(const Position& pos);

// The multiple of 16 nearest to score; a remainder of exactly 8 goes down, also below zero.
constexpr int QuantiseScore(int score) {
    return (score + 7) & ~15;
}
