// search/node.h: the full-width node search with its extensions and pruning.
#pragma once
#include "board/move.h"
#include "board/position.h"
#include "search/worker.h"

// The fifth argument of NodeSearch: what the node is expected to do.
enum NodeType : int {
    NodePV = 0,      // principal variation; its first child is NodePV
    NodeAll = 1,     // expected to fail low; its first child is NodeCut
    NodeCut = 2,     // expected to fail high; only here is the null move tried
    NodeVerify = 3,  // the verification of a null-move fail-high; its first child is NodeAll
};

// In 1/16 ply, by the type of the piece taken back.
constexpr int recaptureExtension[7] = {0, 10, 12, 12, 14, 16, 0};

// The score of the side to move within (alpha, beta) at depth (1/16 ply, 0 or more). Also leaves
// plyBestMove of a NodePV node, the hash entry, killers, counter moves and history behind.
int NodeSearch(SearchWorker& thread, int alpha, int beta, int depth, int nodeType);
// 0, 4 or 12 for a side to move in check: a cheap estimate of how few replies it has. Counts
// double checks, discovered checks and single replies into stats.
int CheckReplyExtension(const Position& pos, SearchStats& stats);
// Whether two signed mailbox codes are of one value class (a knight and a bishop are).
bool IsRecaptureClass(int capturedNow, int capturedBefore);
// The material the move can win at once, for futility pruning.
int MoveGainEstimate(const Position& pos, Move move);
// The history credit of a quiet best move and the hash store of a finished node.
void StoreNodeResult(SearchWorker& thread, int score, int alpha, int beta, Move move, int depth,
                     int threat);
