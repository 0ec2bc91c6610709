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
#include "search/node.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/pool.h"
#include "search/quiescence.h"
#include "search/searchstate.h"
#include "search/strength.h"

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
int SearchRootMove(SearchWorker& worker, Move move, int alpha, int beta, int depth, int nodeType) {
    Position& pos = *worker.position;
    MakeMove(pos, move);
    if (InCheck(pos, static_cast<int>(pos.side))) depth += ONE_PLY;
    const int v = depth >= 0 ? -NodeSearch(worker, -beta, -alpha, depth, nodeType)
                             : -Quiesce(worker, -beta, -alpha);
    UnmakeMove(pos, move);
    return v;
}

// nodes + qnodes of every worker of the running search, as the thinking output shows them.
std::int64_t NodeTotal(const SearchWorker& worker) {
    return worker.stats.nodes + worker.stats.qnodes + HelperNodes();
}

// The moves of a line of text, each followed by one space.
int LinePlies(const char* pv) {
    int plies = 0;
    for (; *pv != '\0'; ++pv) plies += *pv == ' ' ? 1 : 0;
    return plies;
}

// The selective depth is the deepest ply the search saw. Where the tables answered, they saw to
// the end of the line they give, past the plies searched.
UciLineExtras LineExtras(const SearchWorker& worker, const char* pv, int multiPv = 1) {
    UciLineExtras extras;
    extras.selDepth = worker.selDepth;
    if (worker.tbStats.tbHits > 0) extras.selDepth = std::max(extras.selDepth, LinePlies(pv));
    extras.multiPv = multiPv;
    extras.tbHits = worker.tbStats.tbHits;
    return extras;
}

}  // namespace

// The main worker's part of one search: its answer so far, for an interface that has not been
// shown it or that was shown a bound after it, and the mate seen at the iteration before.
// Everything the shell reads of a search (searchControl, searchResult) is written through it.
struct MainSearch {
    int prevMate = 0;
    // The last line with an exact score, from a whole iteration or from the front move of the
    // running one: what a search to a limit answers with when it stops (see Finish).
    Move answer = 0;
    int answerIteration = 0;
    int answerScore = 0;
    Move answerPonder = 0;
    char answerPv[PV_TEXT_SIZE] = "";
    // The last whole iteration and its line, and with several lines its lines, best first: the
    // running iteration mixes scores of two depths in its order.
    int completed = 0;
    int completedScore = 0;
    char completedPv[PV_TEXT_SIZE] = "";
    int completedLines = 0;
    Move completedMoves[MAX_MOVES] = {};
    int completedScores[MAX_MOVES] = {};
    // Whether the running iteration shows its lines: decided at its start, so that an iteration
    // shows all of them or none.
    bool output = false;
    // Whether the last line shown is a fail high's or a fail low's bound.
    bool boundShown = false;

    void StartIteration() {
        searchControl.firstMovePending = 1;
        output = searchControl.showOutput != 0;
    }
    void BuildLine(SearchWorker& worker, Move front, int score);
    void KeepAnswer(const SearchWorker& worker, Move move, int score);
    void PrintLines(SearchWorker& worker, int iteration, const Move* moves, const int* scores,
                    int lines);
    void SearchingMove(const SearchWorker& worker, Move move, int number) const;
    void FailedLow(const SearchWorker& worker, int score, Move front, int bound);
    void FailedHigh(const SearchWorker& worker, int score, Move front, int bound, bool moved);
    void NewScore(SearchWorker& worker, Move front, int score);
    void FrontMoveDone() const;
    void LineDone(int score) const;
    bool IterationDone(SearchWorker& worker, RootList& list, int score);
    void Finish(SearchWorker& worker, RootList& list, bool interrupted);
};

namespace {

// Whether the search plays a move on the clock with one line: it may then end early once a mate
// is proven. A search to a limit without a clock, an analysis (until a ponder hit makes it a
// move on the clock) or several lines is an interface's look at the position, which goes on to
// its limit, every line to its depth, and ends on an exact line.
bool TimedPlay(const SearchJob& job) {
    return !job.untimed && job.multiPv <= 1 &&
           (job.mode != ModeAnalyse || searchControl.searchMode == ModeThink);
}

// Whether the score proves a mate in the number of moves that go mate asked for, or fewer.
bool MateLimitReached(const SearchJob& job, int score) {
    return job.mateLimit > 0 && score > MATE_BOUND && MATE_SCORE - score <= 2 * job.mateLimit - 1;
}

}  // namespace

// The principal variation of front into searchResult. A mate's line is read from the hash
// table, and a deeper iteration can overwrite the entries along it: with the same front move
// and the same mate, the longer line found before still holds. (A search on the clock keeps the
// line as the table gives it: it stops once the mate is proven.)
void MainSearch::BuildLine(SearchWorker& worker, Move front, int score) {
    BuildPvText(*worker.position, front, !worker.noTablebases);
    if (!TimedPlay(*worker.job) && std::abs(score) > MATE_BOUND && front == answer &&
        score == answerScore && LinePlies(answerPv) > LinePlies(searchResult.pvText)) {
        std::memcpy(searchResult.pvText, answerPv, sizeof answerPv);
        searchResult.ponderMove = answerPonder;
    }
}

// Lines of an iteration, best first: the first one is also the search's principal variation.
void MainSearch::PrintLines(SearchWorker& worker, int iteration, const Move* moves,
                            const int* scores, int lines) {
    Position& pos = *worker.position;
    BuildLine(worker, moves[0], scores[0]);
    char text[PV_TEXT_SIZE];
    for (int k = 0; k < lines; ++k) {
        const char* pv = searchResult.pvText;
        if (k > 0) {
            BuildPvInto(pos, moves[k], text, nullptr, !worker.noTablebases);
            pv = text;
        }
        PrintPvLine(iteration, Elapsed(), scores[k], pv, NodeTotal(worker),
                    LineExtras(worker, pv, k + 1));
    }
}

void MainSearch::SearchingMove(const SearchWorker& worker, Move move, int number) const {
    if (searchControl.showOutput && protocol.uciMode && Elapsed() >= CURRMOVE_DELAY)
        PrintConsole(0, "info currmove %s currmovenumber %d\n", MoveToText(*worker.position, move),
                     number);
}

void MainSearch::KeepAnswer(const SearchWorker& worker, Move move, int score) {
    answer = move;
    answerIteration = worker.iteration;
    answerScore = score;
    answerPonder = searchResult.ponderMove;
    std::memcpy(answerPv, searchResult.pvText, sizeof answerPv);
}

void MainSearch::FailedLow(const SearchWorker& worker, int score, Move front, int bound) {
    searchControl.firstMovePending = 0;
    if (output) {
        const char* text = MoveToText(*worker.position, front);
        PrintFailLine(worker.iteration, Elapsed(), score, FailLow, text, NodeTotal(worker), bound,
                      LineExtras(worker, text));
        boundShown = true;
    }
    searchControl.rootFailLow = 1;
}

void MainSearch::FailedHigh(const SearchWorker& worker, int score, Move front, int bound,
                            bool moved) {
    searchControl.firstMovePending = 0;
    if (moved) {
        // The line behind the old front move is no longer the one to ponder on.
        searchResult.ponderMove = 0;
        searchControl.bestMoveTime = Elapsed();
    }
    if (output) {
        const char* text = MoveToText(*worker.position, front);
        PrintFailLine(worker.iteration, Elapsed(), score, FailHigh, text, NodeTotal(worker), bound,
                      LineExtras(worker, text));
        boundShown = true;
    }
}

void MainSearch::NewScore(SearchWorker& worker, Move front, int score) {
    searchResult.currentScore = score;
    BuildLine(worker, front, score);
    KeepAnswer(worker, front, score);
    if (output) {
        PrintPvLine(worker.iteration, Elapsed(), score, searchResult.pvText, NodeTotal(worker),
                    LineExtras(worker, searchResult.pvText));
        boundShown = false;
    }
}

// Stop at a ponder hit when the time is spent.
void MainSearch::FrontMoveDone() const {
    if (!searchControl.rootFailLow && searchControl.lastPollTime > searchControl.targetEnd &&
        searchControl.searchMode == ModePonder)
        searchControl.stopAtPonderHit = 1;
}

void MainSearch::LineDone(int score) const {
    searchControl.firstMovePending = 0;
    searchResult.currentScore = score;
}

// After a whole iteration: its lines are shown, a proven mate or the mate go mate asked for may
// end the search, the poll interval follows the speed, a prediction ends early. True to stop.
bool MainSearch::IterationDone(SearchWorker& worker, RootList& list, int score) {
    const SearchJob& job = *worker.job;
    if (list.lines > 1) BuildLine(worker, list.moves[0], score);
    completed = worker.iteration;
    completedScore = score;
    std::memcpy(completedPv, searchResult.pvText, sizeof completedPv);
    KeepAnswer(worker, list.moves[0], score);
    if (list.lines > 1) {
        completedLines = list.lines;
        std::copy(list.moves, list.moves + list.lines, completedMoves);
        std::copy(list.scores, list.scores + list.lines, completedScores);
    }
    if (CurrentLevel().active)
        KeepLevelLines(list.moves, list.lines == 1 ? &score : list.scores, list.lines);

    // Print the iteration's lines.
    const bool mate = std::abs(score) > MATE_BOUND;
    if (searchControl.showOutput || (worker.iteration > 3 && mate)) {
        if (list.lines == 1)
            PrintPvLine(worker.iteration, Elapsed(), score, searchResult.pvText, NodeTotal(worker),
                        LineExtras(worker, searchResult.pvText));
        else
            PrintLines(worker, worker.iteration, list.moves, list.scores, list.lines);
        boundShown = false;
    }
    // Mate found: on the clock, stop when it is proven.
    if (mate) {
        bool stop = false;
        const bool timed = TimedPlay(job);
        if (timed && prevMate > MATE_BOUND && score >= prevMate && worker.iteration > 3) {
            if (searchControl.searchMode == ModeThink)
                stop = true;
            else
                searchControl.stopAtPonderHit = 1;
        }
        if (timed && searchControl.searchMode == ModeThink && prevMate < MATE_BOUND &&
            score <= prevMate && worker.iteration > 3)
            stop = true;
        prevMate = score;
        if (stop) return true;
    }
    // Keep the iteration's score.
    searchResult.lastScore = score;
    searchControl.rootFailLow = 0;
    // The mate that go mate asked for.
    if (MateLimitReached(job, score)) return true;
    // About a hundred polls a second from here on: at ten, the stop after the time runs out or
    // after a ponder miss came up to 0.2 s late, more than the whole increment of a fast game,
    // and the engine lost such games on time.
    searchControl.lastPollTime = TickCount();
    if (worker.iteration > 3) {
        const std::uint32_t elapsed = searchControl.lastPollTime - searchControl.searchStart;
        const std::int64_t nodes = worker.stats.nodes + worker.stats.qnodes;
        searchControl.pollInterval =
            elapsed == 0 ? 1000
                         : static_cast<int>(static_cast<double>(nodes) / (elapsed * 0.01) * 0.01);
    }
    // A prediction needs only a shallow search.
    if (searchControl.searchMode == ModePredict && worker.iteration > 4) return true;
    // A ponder search out of time stops at the hit.
    if (searchControl.searchMode == ModePonder &&
        searchControl.lastPollTime > searchControl.targetEnd)
        searchControl.stopAtPonderHit = 1;
    return false;
}

// An interface shows the evaluation of the last line it read: a search that ended before its
// thinking output began still ends with a line, and a search to a limit with an exact one.
void MainSearch::Finish(SearchWorker& worker, RootList& list, bool interrupted) {
    const SearchJob& job = *worker.job;
    const bool timed = TimedPlay(job);
    // The answer.
    if (CurrentLevel().active) {
        // A playing level's move is drawn among the lines of its last completed iteration; the
        // line shown with it, and the move to ponder on, are its own.
        worker.bestMove = ChooseLevelMove(list.moves[0]);
        if (worker.bestMove != list.moves[0])
            BuildPvText(*worker.position, worker.bestMove, !worker.noTablebases);
    } else if (completedLines > 1) {
        // The running iteration reorders the lines as their new scores come in.
        worker.bestMove = completedMoves[0];
    } else if (interrupted && !timed && answer != 0 && job.nodeLimit != 0 &&
               NodeTotal(worker) >= job.nodeLimit) {
        // A move that failed high has only a bound until its search ends. A search that its
        // node limit ends answers with the last move it knows the value of, whose line is still
        // the principal variation: the answer and its line agree. (Stopped from outside, the
        // search plays the move that failed high: a mate may be behind it.)
        worker.bestMove = answer;
        searchResult.ponderMove = answerPonder;
    }
    // The line that goes with it.
    if (!protocol.uciMode || completed == 0) {
    } else if (completedLines > 1) {
        if (searchControl.linesShown == 0)
            PrintLines(worker, completed, completedMoves, completedScores, completedLines);
    } else if (timed) {
        if (searchControl.linesShown == 0)
            PrintPvLine(completed, Elapsed(), completedScore, completedPv, NodeTotal(worker),
                        LineExtras(worker, completedPv));
    } else if (searchControl.linesShown == 0 || (boundShown && worker.bestMove == answer)) {
        PrintPvLine(answerIteration, Elapsed(), answerScore, answerPv, NodeTotal(worker),
                    LineExtras(worker, answerPv));
    }
    // The statistics' time is never zero.
    if (!(searchControl.lastPollTime > searchControl.searchStart)) --searchControl.searchStart;
}

namespace {

// One iteration over all root moves; score enters as the last iteration's score and leaves as
// this one's. False when the search was aborted on the way. Every worker runs the same
// iteration; the main worker's part is told of each event.
bool SearchIteration(SearchWorker& worker, RootList& list, int& score) {
    Move* moves = list.moves;
    std::int64_t* nodeCounts = list.nodeCounts;
    const int depth = (worker.iteration - 2) * ONE_PLY;
    MainSearch* main = worker.main;

    // Start of the iteration.
    int first = 1;
    if (main) main->StartIteration();
    ++worker.stats.nodes;
    worker.rootMoveIndex = 0;
    int alpha = score - ROOT_WINDOW;
    int beta = score + ROOT_WINDOW;

    // Every root move.
    for (int i = 0; i < worker.rootMoveCount; ++i) {
        worker.rootMoveIndex = i;
        const Move m = moves[i];
        // Search the move.
        nodeCounts[i] = worker.stats.nodes;
        if (main) main->SearchingMove(worker, m, i + 1);
        int v = SearchRootMove(worker, m, alpha, beta, depth, first ? NodePV : NodeCut);
        if (Stopped(worker)) return false;

        if (first && v <= alpha) {
            // Fail low of the front move.
            if (main) main->FailedLow(worker, score, moves[0], v);
            beta = v;
            alpha = v - ROOT_RESEARCH_WINDOW;
            v = SearchRootMove(worker, m, alpha, beta, depth, NodePV);
            if (Stopped(worker)) return false;
            if (v <= alpha) {
                beta = v;
                alpha = -MATE_SCORE;
                v = SearchRootMove(worker, m, alpha, beta, depth, NodePV);
                if (Stopped(worker)) return false;
            }
            nodeCounts[i] = worker.stats.nodes - nodeCounts[i];
        } else if (v >= beta) {
            // Fail high. Moved to the front at once, so that a stopped search plays it.
            if (i != 0) {
                const std::int64_t count = nodeCounts[i];
                for (int j = i; j > 0; --j) {
                    moves[j] = moves[j - 1];
                    nodeCounts[j] = nodeCounts[j - 1];
                }
                moves[0] = m;
                nodeCounts[0] = count;
                if ((m & MOVE_TACTICAL) == 0) UpdateKillers(worker, m);
                first = 1;
            }
            if (main) main->FailedHigh(worker, score, moves[0], v, i != 0);
            alpha = v;
            beta = v + ROOT_RESEARCH_WINDOW;
            v = SearchRootMove(worker, moves[0], alpha, beta, depth, NodePV);
            if (Stopped(worker)) return false;
            if (v >= beta) {
                alpha = v;
                beta = MATE_SCORE;
                v = SearchRootMove(worker, moves[0], alpha, beta, depth, NodePV);
                if (Stopped(worker)) return false;
            }
            nodeCounts[0] = worker.stats.nodes - nodeCounts[0];
        } else {
            // An ordinary move.
            nodeCounts[i] = worker.stats.nodes - nodeCounts[i];
        }

        // A new value for the front move.
        if (first) {
            score = v;
            if (main) main->NewScore(worker, moves[0], v);
            first = 0;
            alpha = v;
            beta = v + 1;
        }
        if (main && i == 0) main->FrontMoveDone();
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

// One iteration with several principal variations (the main worker's only): the first
// list.lines moves get their exact values with a full window, and every later move a null
// window at the value of the last line, searched again with an open one when it beats it. The
// best list.lines moves end up first, in order.
bool SearchIterationLines(SearchWorker& worker, RootList& list) {
    const int depth = (worker.iteration - 2) * ONE_PLY;
    MainSearch& main = *worker.main;
    main.StartIteration();
    ++worker.stats.nodes;
    for (int i = 0; i < worker.rootMoveCount; ++i) {
        worker.rootMoveIndex = i;
        const Move m = list.moves[i];
        const std::int64_t before = worker.stats.nodes;
        main.SearchingMove(worker, m, i + 1);
        int v;
        if (i < list.lines) {
            v = SearchRootMove(worker, m, -MATE_SCORE, MATE_SCORE, depth, NodePV);
        } else {
            const int last = list.scores[list.lines - 1];
            v = SearchRootMove(worker, m, last, last + 1, depth, NodeCut);
            if (!Stopped(worker) && v > last)
                v = SearchRootMove(worker, m, last, MATE_SCORE, depth, NodePV);
        }
        if (Stopped(worker)) return false;
        list.nodeCounts[i] = worker.stats.nodes - before;
        if (i < list.lines) {
            RaiseInOrder(list, i, v);
        } else if (v > list.scores[list.lines - 1]) {
            // The move takes the last line's place; the move it ousts goes where it was.
            const int last = list.lines - 1;
            std::swap(list.moves[i], list.moves[last]);
            std::swap(list.nodeCounts[i], list.nodeCounts[last]);
            RaiseInOrder(list, last, v);
        }
        main.LineDone(list.scores[0]);
    }
    return true;
}

// The root moves of the worker's position: its job's, or all the legal ones without a job.
int RootMoves(SearchWorker& worker, Move* moves) {
    const SearchJob* job = worker.job;
    if (job == nullptr || job->rootMoveCount == 0)
        return GenerateLegalMoves(*worker.position, moves);
    std::copy(job->rootMoves, job->rootMoves + job->rootMoveCount, moves);
    return job->rootMoveCount;
}

// The root moves of the worker's position into list, and the starting score; false when
// there is nothing to search.
bool StartRootList(SearchWorker& worker, RootList& list, int& score, int& lastIteration) {
    Position& pos = *worker.position;
    // Finding the legal moves makes moves: a full history leaves nothing to search.
    const int room = HistoryRoom(pos);
    if (room <= 0) return false;
    worker.rootMoveCount = RootMoves(worker, list.moves);
    if (worker.rootMoveCount == 0) return false;
    // Starting score: the material balance.
    const int side = static_cast<int>(pos.side);
    score = pos.material[side] - pos.material[side ^ 1];
    // The first root move is the first killer.
    if ((list.moves[0] & MOVE_TACTICAL) == 0) UpdateKillers(worker, list.moves[0]);
    // Iteration n plays the root move and n - 2 full-width plies below it: near the end of a
    // long game's history the iterations stop where that line would no longer fit. (Deeper
    // lines, extensions and captures, are cut by the node and quiescence searches themselves.)
    lastIteration = room + 1;
    list.lines = 1;
    return true;
}

// Which iterations a helper skips, so that the workers do not all walk the same tree at the
// same depth: helper h searches iteration n only when (n + phase) / size is even, with size and
// phase from row (h - 1) % 20. The first helper takes every other iteration, and so is mostly
// one ahead of the main worker; later ones spread over longer cycles. (The scheme of the
// classic lazy parallel searches.)
constexpr int skipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int skipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool HelperSkips(int helper, int iteration) {
    const int row = (helper - 1) % 20;
    return ((iteration + skipPhase[row]) / skipSize[row]) % 2 != 0;
}

}  // namespace

void ResetSearchStats(SearchWorker& worker) {
    worker.searchPly = 0;
    searchResult.rootSide = static_cast<int>(worker.position->side);
    searchControl.nextPollAt = 0;
    worker.stats = {};
    worker.tbStats = {};
    worker.eval.stats = {};
    searchControl.stopAtPonderHit = 0;
    searchControl.showOutput = searchControl.searchMode == ModeAnalyse ? 1 : 0;
}

bool MainRootSearch(SearchWorker& worker) {
    MainSearch main;
    worker.main = &main;
    const bool searched = IterateRoot(worker);
    worker.main = nullptr;
    return searched;
}

void RootSearch(SearchWorker& worker) {
    ResetSearchStats(worker);
    if (MainRootSearch(worker)) PrintSearchStatistics(SearchTotalsOf(worker));
}

bool IterateRoot(SearchWorker& worker) {
    RootList list{};
    worker.bestMove = 0;
    int score = 0;
    int lastIteration = 0;
    if (!StartRootList(worker, list, score, lastIteration)) return false;
    const SearchJob* job = worker.job;
    const int depthLimit = job != nullptr ? job->depthLimit : MAX_PLY;
    MainSearch* main = worker.main;
    bool interrupted = false;
    if (main) {
        searchResult.lastScore = score;
        searchResult.currentScore = score;
        list.lines = std::min(std::max(job != nullptr ? job->multiPv : 1, 1), worker.rootMoveCount);
        // A playing level compares its best few moves with exact scores, to choose among them.
        if (CurrentLevel().active)
            list.lines = std::min(std::max(list.lines, CurrentLevel().parameters.lines),
                                  worker.rootMoveCount);
        searchControl.linesShown = 0;
    }

    for (worker.iteration = 1; depthLimit > worker.iteration && worker.iteration <= lastIteration;
         ++worker.iteration) {
        // The first iteration is every worker's: it gives the aspiration window its score.
        if (worker.index != 0 && worker.iteration > 1 &&
            HelperSkips(worker.index, worker.iteration))
            continue;
        // One iteration.
        worker.selDepth = 0;
        const bool whole = list.lines == 1 ? SearchIteration(worker, list, score)
                                           : SearchIterationLines(worker, list);
        if (!whole) {
            interrupted = true;
            break;
        }
        if (list.lines > 1) score = list.scores[0];
        if (main && main->IterationDone(worker, list, score)) break;
        // Order the root moves by subtree size (after the lines, which stay in score order).
        SortRootMoves(worker.rootMoveCount - list.lines + 1, list.moves + list.lines - 1,
                      list.nodeCounts + list.lines - 1);
    }

    worker.bestMove = list.moves[0];
    if (main) main->Finish(worker, list, interrupted);
    return true;
}

SearchTotals SearchTotalsOf(const SearchWorker& worker) {
    SearchTotals totals;
    AddSearchTotals(totals, worker);
    return totals;
}

void AddSearchTotals(SearchTotals& totals, const SearchWorker& worker) {
    SearchStats& sum = totals.search;
    const SearchStats& add = worker.stats;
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
    totals.eval.evalCount += worker.eval.stats.evalCount;
    totals.eval.evalCacheHits += worker.eval.stats.evalCacheHits;
    totals.eval.pawnProbeCount += worker.eval.stats.pawnProbeCount;
    totals.eval.pawnHashHits += worker.eval.stats.pawnHashHits;
    totals.tb.tbProbeCount += worker.tbStats.tbProbeCount;
    totals.tb.tbHits += worker.tbStats.tbHits;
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
