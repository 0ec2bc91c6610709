#include "search/root.h"

#include <cstdlib>

#include "base/console.h"
#include "base/settings.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/rules.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "search/helpers.h"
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

// nodes + qnodes of every thread of the running search, as the thinking output shows them.
std::int64_t NodeTotal(const SearchThread& thread) {
    return thread.stats.nodes + thread.stats.qnodes + HelperNodes();
}

// One iteration over all root moves; score enters as the last iteration's score and leaves as
// this one's. False when the search was aborted on the way. A helper runs the same iteration
// without output and without touching the records that the main thread's search keeps for the
// shell (the flags of the time control, the principal variation, the ponder move).
bool SearchIteration(SearchThread& thread, RootList& list, int& score) {
    Position& pos = *thread.position;
    Move* moves = list.moves;
    std::int64_t* nodeCounts = list.nodeCounts;
    const int depth = (thread.iteration - 2) * ONE_PLY;
    const bool main = !thread.helper;
    const bool output = main && searchControl.showOutput;

    // Start of the iteration.
    int first = 1;
    if (main) searchControl.firstMovePending = 1;
    ++thread.stats.nodes;
    thread.rootMoveIndex = 0;
    int alpha = score - ROOT_WINDOW;
    int beta = score + ROOT_WINDOW;

    // Every root move.
    for (int i = 0; i < thread.rootMoveCount; ++i) {
        thread.rootMoveIndex = i;
        const Move m = moves[i];
        // Search the move.
        nodeCounts[i] = thread.stats.nodes;
        if (output && protocol.uciMode)
            PrintConsole(0, "info currmove %s currmovenumber %d\n", MoveToText(m), i + 1);
        int v = SearchRootMove(thread, m, alpha, beta, depth, first ? NodePV : NodeCut);
        if (Stopped(thread)) return false;

        if (first && v <= alpha) {
            // Fail low of the front move.
            if (main) {
                searchControl.firstMovePending = 0;
                if (output)
                    PrintFailLine(thread.iteration, Elapsed(), score, FailLow, MoveToText(moves[0]),
                                  NodeTotal(thread));
                searchControl.rootFailLow = 1;
            }
            beta = v;
            alpha = v - ROOT_RESEARCH_WINDOW;
            v = SearchRootMove(thread, m, alpha, beta, depth, NodePV);
            if (Stopped(thread)) return false;
            if (v <= alpha) {
                beta = v;
                alpha = -MATE_SCORE;
                v = SearchRootMove(thread, m, alpha, beta, depth, NodePV);
                if (Stopped(thread)) return false;
            }
            nodeCounts[i] = thread.stats.nodes - nodeCounts[i];
        } else if (v >= beta) {
            // Fail high. Moved to the front at once, so that a stopped search plays it.
            if (main) searchControl.firstMovePending = 0;
            if (i != 0) {
                const std::int64_t count = nodeCounts[i];
                for (int j = i; j > 0; --j) {
                    moves[j] = moves[j - 1];
                    nodeCounts[j] = nodeCounts[j - 1];
                }
                moves[0] = m;
                nodeCounts[0] = count;
                if ((m & MOVE_TACTICAL) == 0) UpdateKillers(thread, m);
                first = 1;
                if (main) {
                    searchResult.ponderMove = 0;
                    searchControl.bestMoveTime = Elapsed();
                }
            }
            if (output)
                PrintFailLine(thread.iteration, Elapsed(), score, FailHigh, MoveToText(moves[0]),
                              NodeTotal(thread));
            alpha = v;
            beta = v + ROOT_RESEARCH_WINDOW;
            v = SearchRootMove(thread, moves[0], alpha, beta, depth, NodePV);
            if (Stopped(thread)) return false;
            if (v >= beta) {
                alpha = v;
                beta = MATE_SCORE;
                v = SearchRootMove(thread, moves[0], alpha, beta, depth, NodePV);
                if (Stopped(thread)) return false;
            }
            nodeCounts[0] = thread.stats.nodes - nodeCounts[0];
        } else {
            // An ordinary move.
            nodeCounts[i] = thread.stats.nodes - nodeCounts[i];
        }

        // A new value for the front move.
        if (first) {
            score = v;
            if (main) {
                searchResult.currentScore = v;
                BuildPvText(pos, moves[0]);
                if (output)
                    PrintPvLine(thread.iteration, Elapsed(), v, searchResult.pvText,
                                NodeTotal(thread));
            }
            first = 0;
            alpha = v;
            beta = v + 1;
        }
        // Stop at a ponder hit when the time is spent.
        if (main && i == 0 && !searchControl.rootFailLow &&
            searchControl.lastPollTime > searchControl.targetEnd &&
            searchLimits.searchMode == ModePonder)
            searchControl.stopAtPonderHit = 1;
    }
    return true;
}

// The legal root moves of the thread's position into list, and the starting score; false when
// there is nothing to search.
bool StartRootList(SearchThread& thread, RootList& list, int& score, int& lastIteration) {
    Position& pos = *thread.position;
    // Finding the legal moves makes moves: a full history leaves nothing to search.
    const int room = HistoryRoom(pos);
    if (room <= 0) return false;
    thread.rootMoveCount = GenerateLegalMoves(pos, list.moves);
    if (thread.rootMoveCount == 0) return false;
    // Starting score: the material balance.
    const int side = static_cast<int>(pos.side);
    score = pos.material[side] - pos.material[side ^ 1];
    // The first root move is the first killer.
    if ((list.moves[0] & MOVE_TACTICAL) == 0) UpdateKillers(thread, list.moves[0]);
    // Iteration n plays the root move and n - 2 full-width plies below it: near the end of a
    // long game's history the iterations stop where that line would no longer fit. (Deeper
    // lines, extensions and captures, are cut by the node and quiescence searches themselves.)
    lastIteration = room + 1;
    return true;
}

// Which iterations a helper skips, so that the threads do not all walk the same tree at the
// same depth: helper h searches iteration n only when (n + phase) / size is even, with size and
// phase from row (h - 1) % 20. The first helper takes every other iteration, and so is mostly
// one ahead of the main thread; later ones spread over longer cycles. (The scheme of the
// classic lazy parallel searches.)
constexpr int skipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int skipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool HelperSkips(int helper, int iteration) {
    const int row = (helper - 1) % 20;
    return ((iteration + skipPhase[row]) / skipSize[row]) % 2 != 0;
}

}  // namespace

void ResetSearchStats(SearchThread& thread) {
    thread.searchPly = 0;
    searchResult.rootSide = static_cast<int>(thread.position->side);
    searchControl.nextPollAt = 0;
    thread.stats = {};
    thread.tbStats = {};
    thread.eval.stats = {};
    searchControl.stopAtPonderHit = 0;
    searchControl.showOutput = searchLimits.searchMode == ModeAnalyse ? 1 : 0;
    searchControl.drawValue[searchResult.rootSide] = settings.drawScore;
    searchControl.drawValue[searchResult.rootSide ^ 1] = -settings.drawScore;
}

void RootSearch(SearchThread& thread) {
    ResetSearchStats(thread);
    if (IterateRoot(thread)) PrintSearchStatistics(SearchTotalsOf(thread));
}

bool IterateRoot(SearchThread& thread) {
    RootList list{};
    thread.bestMove = 0;
    int score = 0;
    int lastIteration = 0;
    if (!StartRootList(thread, list, score, lastIteration)) return false;
    searchResult.lastScore = score;
    searchResult.currentScore = score;

    thread.iteration = 1;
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
            PrintPvLine(thread.iteration, Elapsed(), score, searchResult.pvText, NodeTotal(thread));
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
            const std::int64_t nodes = thread.stats.nodes + thread.stats.qnodes;
            searchControl.pollInterval =
                elapsed == 0
                    ? 1000
                    : static_cast<int>(static_cast<double>(nodes) / (elapsed * 0.01) * 0.01);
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
        PrintPvLine(lastCompleted, Elapsed(), score, searchResult.pvText, NodeTotal(thread));

    thread.bestMove = list.moves[0];
    // The statistics' time is never zero.
    if (!(searchControl.lastPollTime > searchControl.searchStart)) --searchControl.searchStart;
    return true;
}

void HelperRootSearch(SearchThread& thread, int helper, int depthLimit) {
    RootList list{};
    int score = 0;
    int lastIteration = 0;
    if (!StartRootList(thread, list, score, lastIteration)) return;
    for (thread.iteration = 1; depthLimit > thread.iteration && thread.iteration <= lastIteration;
         ++thread.iteration) {
        // The first iteration is every thread's: it gives the aspiration window its score.
        if (thread.iteration > 1 && HelperSkips(helper, thread.iteration)) continue;
        if (!SearchIteration(thread, list, score)) break;
        SortRootMoves(thread.rootMoveCount, list.moves, list.nodeCounts);
    }
}

SearchTotals SearchTotalsOf(const SearchThread& thread) {
    SearchTotals totals;
    AddSearchTotals(totals, thread);
    return totals;
}

void AddSearchTotals(SearchTotals& totals, const SearchThread& thread) {
    SearchStats& sum = totals.search;
    const SearchStats& add = thread.stats;
    sum.nodes += add.nodes;
    sum.qnodes += add.qnodes;
    sum.checkNodes += add.checkNodes;
    sum.doubleChecks += add.doubleChecks;
    sum.discoveredChecks += add.discoveredChecks;
    sum.singleReplies += add.singleReplies;
    sum.recaptures += add.recaptures;
    sum.pawnPushExtensions += add.pawnPushExtensions;
    sum.zugzwangs += add.zugzwangs;
    sum.threatExtensions += add.threatExtensions;
    sum.mateCount += add.mateCount;
    sum.hashProbes += add.hashProbes;
    sum.hashCuts += add.hashCuts;
    totals.eval.evalCount += thread.eval.stats.evalCount;
    totals.eval.evalCacheHits += thread.eval.stats.evalCacheHits;
    totals.eval.pawnProbeCount += thread.eval.stats.pawnProbeCount;
    totals.eval.pawnHashHits += thread.eval.stats.pawnHashHits;
    totals.tb.tbProbeCount += thread.tbStats.tbProbeCount;
    totals.tb.tbHits += thread.tbStats.tbHits;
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
