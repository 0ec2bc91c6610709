#include "search/root.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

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
// With several principal variations the first lines entries are the best moves in order, and
// scores holds their exact values.
struct RootList {
    Move moves[MAX_MOVES];
    std::int64_t nodeCounts[MAX_MOVES];
    int scores[MAX_MOVES];
    int lines;
};

// Moves searched in the first second go by too fast to be shown one by one.
constexpr int CURRMOVE_DELAY = 100;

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

UciLineExtras LineExtras(const SearchThread& thread, int multiPv = 1) {
    UciLineExtras extras;
    extras.selDepth = thread.selDepth;
    extras.multiPv = multiPv;
    extras.tbHits = thread.tbStats.tbHits;
    return extras;
}

void PrintCurrentMove(const Position& pos, Move move, int number) {
    if (searchControl.showOutput && protocol.uciMode && Elapsed() >= CURRMOVE_DELAY)
        PrintConsole(0, "info currmove %s currmovenumber %d\n", MoveToText(pos, move), number);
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
        if (main) PrintCurrentMove(pos, m, i + 1);
        int v = SearchRootMove(thread, m, alpha, beta, depth, first ? NodePV : NodeCut);
        if (Stopped(thread)) return false;

        if (first && v <= alpha) {
            // Fail low of the front move.
            if (main) {
                searchControl.firstMovePending = 0;
                if (output)
                    PrintFailLine(thread.iteration, Elapsed(), score, FailLow,
                                  MoveToText(pos, moves[0]), NodeTotal(thread), v,
                                  LineExtras(thread));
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
                PrintFailLine(thread.iteration, Elapsed(), score, FailHigh,
                              MoveToText(pos, moves[0]), NodeTotal(thread), v, LineExtras(thread));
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
                                NodeTotal(thread), LineExtras(thread));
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

// Where the move at from belongs among the first count entries, which are in score order:
// moved there with its node count, the entries it passes one place down.
void RaiseInOrder(RootList& list, int from, int score) {
    const Move move = list.moves[from];
    const std::int64_t count = list.nodeCounts[from];
    int to = from;
    for (; to > 0 && list.scores[to - 1] < score; --to) {
        list.moves[to] = list.moves[to - 1];
        list.nodeCounts[to] = list.nodeCounts[to - 1];
        list.scores[to] = list.scores[to - 1];
    }
    list.moves[to] = move;
    list.nodeCounts[to] = count;
    list.scores[to] = score;
}

// One iteration of the main thread with several principal variations: the first list.lines moves
// get their exact values with a full window, and every later move a null window at the value
// of the last line, searched again with an open one when it beats it. The best list.lines moves
// end up first, in order.
bool SearchIterationLines(SearchThread& thread, RootList& list) {
    const int depth = (thread.iteration - 2) * ONE_PLY;
    searchControl.firstMovePending = 1;
    ++thread.stats.nodes;
    for (int i = 0; i < thread.rootMoveCount; ++i) {
        thread.rootMoveIndex = i;
        const Move m = list.moves[i];
        const std::int64_t before = thread.stats.nodes;
        PrintCurrentMove(*thread.position, m, i + 1);
        int v;
        if (i < list.lines) {
            v = SearchRootMove(thread, m, -MATE_SCORE, MATE_SCORE, depth, NodePV);
        } else {
            const int last = list.scores[list.lines - 1];
            v = SearchRootMove(thread, m, last, last + 1, depth, NodeCut);
            if (!Stopped(thread) && v > last)
                v = SearchRootMove(thread, m, last, MATE_SCORE, depth, NodePV);
        }
        if (Stopped(thread)) return false;
        list.nodeCounts[i] = thread.stats.nodes - before;
        if (i < list.lines) {
            RaiseInOrder(list, i, v);
        } else if (v > list.scores[list.lines - 1]) {
            // The move takes the last line's place; the move it ousts goes where it was.
            const int last = list.lines - 1;
            std::swap(list.moves[i], list.moves[last]);
            std::swap(list.nodeCounts[i], list.nodeCounts[last]);
            RaiseInOrder(list, last, v);
        }
        searchControl.firstMovePending = 0;
        searchResult.currentScore = list.scores[0];
    }
    return true;
}

// The iteration's lines, best first: the first one is also the search's principal variation.
void PrintLines(SearchThread& thread, RootList& list) {
    Position& pos = *thread.position;
    BuildPvText(pos, list.moves[0]);
    char text[PV_TEXT_SIZE];
    for (int k = 0; k < list.lines; ++k) {
        const char* pv = searchResult.pvText;
        if (k > 0) {
            BuildPvInto(pos, list.moves[k], text, nullptr);
            pv = text;
        }
        PrintPvLine(thread.iteration, Elapsed(), list.scores[k], pv, NodeTotal(thread),
                    LineExtras(thread, k + 1));
    }
}

// The legal root moves of pos, or of them only those that the go command names when it names
// any of them.
int RootMoves(Position& pos, Move* moves) {
    const int count = GenerateLegalMoves(pos, moves);
    if (searchLimits.searchMoveCount == 0) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < searchLimits.searchMoveCount; ++j) {
            if (moves[i] == searchLimits.searchMoves[j]) {
                moves[kept++] = moves[i];
                break;
            }
        }
    }
    return kept > 0 ? kept : GenerateLegalMoves(pos, moves);
}

// The root moves of the thread's position into list, and the starting score; false when
// there is nothing to search.
bool StartRootList(SearchThread& thread, RootList& list, int& score, int& lastIteration) {
    Position& pos = *thread.position;
    // Finding the legal moves makes moves: a full history leaves nothing to search.
    const int room = HistoryRoom(pos);
    if (room <= 0) return false;
    thread.rootMoveCount = RootMoves(pos, list.moves);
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
    list.lines = 1;
    return true;
}

// Whether the score proves a mate in the number of moves that go mate asked for, or fewer.
bool MateLimitReached(int score) {
    return searchLimits.mateLimit > 0 && score > MATE_BOUND &&
           MATE_SCORE - score <= 2 * searchLimits.mateLimit - 1;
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
    list.lines = std::min(std::max(settings.multiPv, 1), thread.rootMoveCount);
    searchControl.linesShown = 0;

    thread.iteration = 1;
    int prevMate = 0;
    // The last whole iteration and its line, for an interface that has not been shown one.
    int completed = 0;
    int completedScore = 0;
    char completedPv[PV_TEXT_SIZE] = "";
    while (searchLimits.depthLimit > thread.iteration && thread.iteration <= lastIteration) {
        // One iteration.
        thread.selDepth = 0;
        if (list.lines == 1) {
            if (!SearchIteration(thread, list, score)) break;
        } else {
            if (!SearchIterationLines(thread, list)) break;
            score = list.scores[0];
            BuildPvText(*thread.position, list.moves[0]);
        }
        completed = thread.iteration;
        completedScore = score;
        std::memcpy(completedPv, searchResult.pvText, sizeof completedPv);

        // Print the iteration's lines.
        const bool mate = std::abs(score) > MATE_BOUND;
        if (searchControl.showOutput || (thread.iteration > 3 && mate)) {
            if (list.lines == 1)
                PrintPvLine(thread.iteration, Elapsed(), score, searchResult.pvText,
                            NodeTotal(thread), LineExtras(thread));
            else
                PrintLines(thread, list);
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
        // The mate that go mate asked for.
        if (MateLimitReached(score)) break;
        // Order the root moves by subtree size (after the lines, which stay in score order).
        SortRootMoves(thread.rootMoveCount - list.lines + 1, list.moves + list.lines - 1,
                      list.nodeCounts + list.lines - 1);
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

    thread.bestMove = list.moves[0];
    // An interface shows the evaluation of the last line it read: a search that ended before
    // its thinking output began still ends with a line.
    if (protocol.uciMode && searchControl.linesShown == 0 && completed > 0) {
        if (list.lines == 1) {
            PrintPvLine(completed, Elapsed(), completedScore, completedPv, NodeTotal(thread),
                        LineExtras(thread));
        } else {
            thread.iteration = completed;
            PrintLines(thread, list);
        }
    }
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
