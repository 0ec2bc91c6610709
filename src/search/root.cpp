#include "search/root.h"

#include <cstdlib>

#include "base/console.h"
#include "base/settings.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/rules.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/quiescence.h"
#include "search/searchstate.h"

namespace {

// The root moves of one search, the current best first, with the full-width nodes each needed.
struct RootList {
    Move moves[MAX_MOVES];
    std::int64_t nodeCounts[MAX_MOVES];
};

// How many more moves the position's history can take.
int HistoryRoom(const Position& pos) {
    const int byPly = HISTORY_SIZE - 1 - pos.ply;
    const int byEntry = static_cast<int>(pos.historyBase + HISTORY_SIZE - 1 - pos.history);
    return byPly < byEntry ? byPly : byEntry;
}

int Elapsed() {
    return static_cast<int>(searchControl.lastPollTime - searchControl.searchStart);
}

// The value of a root move for the root side: a full-width child when the (check-extended)
// depth is 0 or more, the quiescence search otherwise.
int SearchRootMove(SearchThread& thread, Move move, int alpha, int beta, int depth, int nodeType) {
    Position& pos = *thread.position;
    MakeMove(pos, move);
    if (InCheck(pos, static_cast<int>(pos.side))) depth += ONE_PLY;
    const int v = depth >= 0 ? -NodeSearch(thread, -beta, -alpha, depth, nodeType)
                             : -Quiesce(thread, -beta, -alpha);
    UnmakeMove(pos, move);
    return v;
}

// One iteration over all root moves; score enters as the last iteration's score and leaves as
// this one's. False when the search was aborted on the way.
bool SearchIteration(SearchThread& thread, RootList& list, int& score) {
    Position& pos = *thread.position;
    Move* moves = list.moves;
    std::int64_t* nodeCounts = list.nodeCounts;
    const int depth = (thread.iteration - 2) * ONE_PLY;

    // Start of the iteration.
    int first = 1;
    searchControl.firstMovePending = 1;
    ++searchStats.nodes;
    thread.rootMoveIndex = 0;
    int alpha = score - ROOT_WINDOW;
    int beta = score + ROOT_WINDOW;

    // Every root move.
    for (int i = 0; i < thread.rootMoveCount; ++i) {
        thread.rootMoveIndex = i;
        const Move m = moves[i];
        // Search the move.
        nodeCounts[i] = searchStats.nodes;
        if (searchControl.showOutput && protocol.uciMode)
            PrintConsole(0, "info currmove %s currmovenumber %d\n", MoveToText(m), i + 1);
        int v = SearchRootMove(thread, m, alpha, beta, depth, first ? NodePV : NodeCut);
        if (searchControl.abortSearch) return false;

        if (first && v <= alpha) {
            // Fail low of the front move.
            searchControl.firstMovePending = 0;
            if (searchControl.showOutput)
                PrintFailLine(thread.iteration, Elapsed(), score, FailLow, MoveToText(moves[0]),
                              searchStats.nodes + searchStats.qnodes);
            beta = v;
            searchControl.rootFailLow = 1;
            alpha = v - ROOT_RESEARCH_WINDOW;
            v = SearchRootMove(thread, m, alpha, beta, depth, NodePV);
            if (searchControl.abortSearch) return false;
            if (v <= alpha) {
                beta = v;
                alpha = -MATE_SCORE;
                v = SearchRootMove(thread, m, alpha, beta, depth, NodePV);
                if (searchControl.abortSearch) return false;
            }
            nodeCounts[i] = searchStats.nodes - nodeCounts[i];
        } else if (v >= beta) {
            // Fail high. Moved to the front at once, so that a stopped search plays it.
            searchControl.firstMovePending = 0;
            if (i != 0) {
                const std::int64_t count = nodeCounts[i];
                for (int j = i; j > 0; --j) {
                    moves[j] = moves[j - 1];
                    nodeCounts[j] = nodeCounts[j - 1];
                }
                moves[0] = m;
                nodeCounts[0] = count;
                if ((m & MOVE_TACTICAL) == 0) UpdateKillers(thread, m);
                searchResult.ponderMove = 0;
                first = 1;
                searchControl.bestMoveTime = Elapsed();
            }
            if (searchControl.showOutput)
                PrintFailLine(thread.iteration, Elapsed(), score, FailHigh, MoveToText(moves[0]),
                              searchStats.nodes + searchStats.qnodes);
            alpha = v;
            beta = v + ROOT_RESEARCH_WINDOW;
            v = SearchRootMove(thread, moves[0], alpha, beta, depth, NodePV);
            if (searchControl.abortSearch) return false;
            if (v >= beta) {
                alpha = v;
                beta = MATE_SCORE;
                v = SearchRootMove(thread, moves[0], alpha, beta, depth, NodePV);
                if (searchControl.abortSearch) return false;
            }
            nodeCounts[0] = searchStats.nodes - nodeCounts[0];
        } else {
            // An ordinary move.
            nodeCounts[i] = searchStats.nodes - nodeCounts[i];
        }

        // A new value for the front move.
        if (first) {
            score = v;
            searchResult.currentScore = v;
            BuildPvText(pos, moves[0]);
            if (searchControl.showOutput)
                PrintPvLine(thread.iteration, Elapsed(), v, searchResult.pvText,
                            searchStats.nodes + searchStats.qnodes);
            first = 0;
            alpha = v;
            beta = v + 1;
        }
        // Stop at a ponder hit when the time is spent.
        if (i == 0 && !searchControl.rootFailLow &&
            searchControl.lastPollTime > searchControl.targetEnd &&
            searchLimits.searchMode == ModePonder)
            searchControl.stopAtPonderHit = 1;
    }
    return true;
}

}  // namespace

void ResetSearchStats(SearchThread& thread) {
    thread.searchPly = 0;
    searchResult.rootSide = static_cast<int>(thread.position->side);
    searchControl.nextPollAt = 0;
    searchStats.nodes = 0;
    searchStats.qnodes = 0;
    searchStats.checkNodes = 0;
    searchStats.doubleChecks = 0;
    searchStats.discoveredChecks = 0;
    searchStats.singleReplies = 0;
    searchStats.recaptures = 0;
    searchStats.pawnPushExtensions = 0;
    searchStats.zugzwangs = 0;
    searchStats.threatExtensions = 0;
    searchStats.mateCount = 0;
    searchStats.hashProbes = 0;
    searchStats.hashCuts = 0;
    tbStats = {};
    evalStats = {};
    searchControl.stopAtPonderHit = 0;
    searchControl.showOutput = searchLimits.searchMode == ModeAnalyse ? 1 : 0;
    searchControl.drawValue[searchResult.rootSide] = settings.drawScore;
    searchControl.drawValue[searchResult.rootSide ^ 1] = -settings.drawScore;
}

void RootSearch(SearchThread& thread) {
    Position& pos = *thread.position;
    RootList list{};

    // Reset.
    ResetSearchStats(thread);
    thread.bestMove = 0;

    // Finding the legal moves makes moves: a full history leaves nothing to search.
    const int room = HistoryRoom(pos);
    if (room <= 0) return;
    thread.rootMoveCount = GenerateLegalMoves(pos, list.moves);
    if (thread.rootMoveCount == 0) return;

    // Starting score: the material balance.
    const int side = static_cast<int>(pos.side);
    int score = pos.material[side] - pos.material[side ^ 1];
    searchResult.lastScore = score;
    searchResult.currentScore = score;

    // The first root move is the first killer.
    if ((list.moves[0] & MOVE_TACTICAL) == 0) UpdateKillers(thread, list.moves[0]);

    // Iteration n plays the root move and n - 2 full-width plies below it: near the end of a
    // long game's history the iterations stop where that line would no longer fit. (Deeper
    // lines, extensions and captures, are cut by the node and quiescence searches themselves.)
    thread.iteration = 1;
    const int lastIteration = room + 1;
    int prevMate = 0;
    int lastCompleted = 0;
    bool linePrinted = false;
    while (searchLimits.depthLimit > thread.iteration && thread.iteration <= lastIteration) {
        // One iteration.
        if (!SearchIteration(thread, list, score)) break;
        lastCompleted = thread.iteration;

        // Print the iteration's line.
        const bool mate = std::abs(score) > MATE_BOUND;
        if (searchControl.showOutput || (thread.iteration > 3 && mate)) {
            PrintPvLine(thread.iteration, Elapsed(), score, searchResult.pvText,
                        searchStats.nodes + searchStats.qnodes);
            linePrinted = true;
        }
        // Mate found: stop when it is proven.
        if (mate) {
            bool stop = false;
            if (prevMate > MATE_BOUND && score >= prevMate && thread.iteration > 3) {
                if (searchLimits.searchMode == ModeThink)
                    stop = true;
                else
                    searchControl.stopAtPonderHit = 1;
            }
            if (searchLimits.searchMode == ModeThink && prevMate < MATE_BOUND &&
                score <= prevMate && thread.iteration > 3)
                stop = true;
            prevMate = score;
            if (stop) break;
        }
        // Keep the iteration's score.
        searchResult.lastScore = score;
        searchControl.rootFailLow = 0;
        // Order the root moves by subtree size.
        SortRootMoves(thread.rootMoveCount, list.moves, list.nodeCounts);
        // About a hundred polls a second from here on: at ten, the stop after the time runs
        // out or after a ponder miss came up to 0.2 s late, more than the whole increment of a
        // fast game, and the engine lost such games on time.
        searchControl.lastPollTime = TickCount();
        if (thread.iteration > 3) {
            const std::uint32_t elapsed = searchControl.lastPollTime - searchControl.searchStart;
            searchControl.pollInterval =
                elapsed == 0
                    ? 1000
                    : static_cast<int>(static_cast<double>(searchStats.nodes + searchStats.qnodes) /
                                       (elapsed * 0.01) * 0.01);
        }
        // A prediction needs only a shallow search.
        if (searchLimits.searchMode == ModePredict && thread.iteration > 4) break;
        // A ponder search out of time stops at the hit.
        if (searchLimits.searchMode == ModePonder &&
            searchControl.lastPollTime > searchControl.targetEnd)
            searchControl.stopAtPonderHit = 1;
        // Next iteration.
        ++thread.iteration;
    }

    // A UCI interface takes the score of the move from the info lines before it. A search too
    // short to print its thinking (a shallow one, or a tablebase mate found in the first
    // iterations) still reports the last iteration it completed.
    if (protocol.uciMode && !searchControl.showOutput && !linePrinted && lastCompleted > 0)
        PrintPvLine(lastCompleted, Elapsed(), score, searchResult.pvText,
                    searchStats.nodes + searchStats.qnodes);

    // Statistics and the move.
    if (!(searchControl.lastPollTime > searchControl.searchStart)) --searchControl.searchStart;
    PrintSearchStatistics();
    thread.bestMove = list.moves[0];
}

void SortRootMoves(int count, Move* moves, std::int64_t* nodeCounts) {
    if (count - 1 < 2) return;
    for (int i = 1; i <= count - 2; ++i) {
        int j = i;
        for (int k = i + 1; k < count; ++k)
            if (nodeCounts[k] > nodeCounts[j]) j = k;
        if (j != i) {
            const Move move = moves[i];
            moves[i] = moves[j];
            moves[j] = move;
            nodeCounts[j] = nodeCounts[i];
        }
    }
}
