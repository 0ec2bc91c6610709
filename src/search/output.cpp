#include "search/output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/settings.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/rules.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "search/hash.h"
#include "search/searchstate.h"

namespace {

constexpr int PV_WORDS_LIMIT = 511;  // the console table shows at most this much of a line
constexpr int PV_POST_LIMIT = 127;   // the xboard thinking line carries at most this much
constexpr int PV_COLUMN = 28;        // where the principal variation starts in the table
constexpr int PV_LINE_END = 75;      // a word that would reach this column goes to a new line

// The length of a principal variation without the space that follows its last move: a client
// that splits the line at spaces would read an empty move there.
int PvLength(const char* pv) {
    std::size_t length = std::strlen(pv);
    while (length > 0 && pv[length - 1] == ' ') --length;
    return static_cast<int>(length);
}

// The length of the longest start of a principal variation, at most limit characters, that ends
// with a whole move: an interface reads a cut word as a move, which the position may not have.
int WholeMovesLength(const char* pv, int limit) {
    const int length = PvLength(pv);
    if (length <= limit) return length;
    int end = limit;
    while (end > 0 && pv[end] != ' ') --end;
    return end;
}

// The moves to a mate score's mate: N when the side to move mates in N, -N when it is mated in N.
int MateMoves(int score) {
    return score > 0 ? ((MATE_SCORE - score) >> 1) + 1 : -(score + MATE_SCORE) / 2;
}

// A score as xboard thinking lines give it: centipawns, and a mate as 100000 + N when the side to
// move mates in N moves, -100000 - N when it is mated in N, which interfaces show as #N and #-N.
int XboardScore(int score) {
    constexpr int XBOARD_MATE = 100000;
    if (score >= MATE_BOUND) return XBOARD_MATE + MateMoves(score);
    if (score <= -MATE_BOUND) return -XBOARD_MATE + MateMoves(score);
    return score / 10;
}

// The UCI info line of a principal variation (or of a fail-high or fail-low move).
void PrintUciLine(int iteration, int time, int score, const char* pv, std::int64_t nodeTotal,
                  const UciLineExtras& extras) {
    // Nodes per second of the time elapsed, which the clock gives in centiseconds.
    const long long nps = static_cast<long long>(nodeTotal * 100 / (time > 0 ? time : 1));
    const char* kind = "cp";
    int value = score / 10;
    if (score >= MATE_BOUND || score <= -MATE_BOUND) {
        kind = "mate";
        value = MateMoves(score);
    }
    PrintConsole(0,
                 "info depth %d seldepth %d multipv %d score %s %d%s nodes %lld nps %lld hashfull "
                 "%d tbhits %lld time %d pv %.*s\n",
                 iteration, extras.selDepth, extras.multiPv, kind, value, extras.bound,
                 static_cast<long long>(nodeTotal), nps, HashFull(),
                 static_cast<long long>(extras.tbHits), time * 10, PvLength(pv), pv);
}

// Appends text to pv (PV_TEXT_SIZE characters); false (and pv unchanged) when it does not fit.
bool AppendPv(char* pv, const char* text) {
    const std::size_t used = std::strlen(pv);
    const std::size_t length = std::strlen(text);
    if (used + length + 2 > PV_TEXT_SIZE) return false;
    std::memcpy(pv + used, text, length);
    pv[used + length] = ' ';
    pv[used + length + 1] = '\0';
    return true;
}

// The value of the position after a move, for the side to move there, as the tables or the
// rules give it one ply from where the move was made; false when neither does. A mated or
// stalemated side may be missing from the tables.
bool ValueAfterMove(Position& pos, int& score) {
    TbStats uncounted;
    if (GenerateLegalMoves(pos, nullptr) == 0) {
        score = InCheck(pos, static_cast<int>(pos.side)) ? -(MATE_SCORE - 1) : 0;
        return true;
    }
    return TbProbe(pos, score, 1, 0, uncounted) != 0;
}

// The tables' move in pos: one that keeps the value they give pos, so the fastest mate, the
// longest defence or a draw, with that value; move 0 when none does (no legal move, or the
// value is reached only through a position the tables do not hold). False when the tables do
// not know pos.
bool TableMove(Position& pos, Move& move, int& score) {
    TbStats uncounted;
    if (TbProbe(pos, score, 0, 0, uncounted) == 0) return false;
    move = 0;
    Move list[MAX_MOVES];
    const int count = GenerateLegalMoves(pos, list);
    for (int i = 0; i < count && move == 0; ++i) {
        MakeMove(pos, list[i]);
        int after = 0;
        if (ValueAfterMove(pos, after) && -after == score) move = list[i];
        UnmakeMove(pos, list[i]);
    }
    return true;
}

// The percentage of part in whole, 0 for an empty whole.
long long Percent(std::int64_t part, std::int64_t whole) {
    return whole == 0 ? 0 : static_cast<long long>(part * 100 / whole);
}

}  // namespace

void PrintPvHeader() {
    Print(1, "\nPly==Score======Time======PV===============================================\n");
}

void PrintPvLine(int iteration, int time, int score, const char* pv, std::int64_t nodeTotal,
                 const UciLineExtras& extras) {
    // Console table.
    if (extras.multiPv == 1) {
        Print(1, "%2d %7s %7s      ", iteration, ScoreText(score), TimeText(time));
        PrintPvWords(pv);
    }
    // Xboard thinking line.
    if (protocol.post && !protocol.uciMode)
        PrintConsole(0, "%2d %7d %7d %8lld %.*s\n", iteration, XboardScore(score), time,
                     static_cast<long long>(nodeTotal), WholeMovesLength(pv, PV_POST_LIMIT), pv);
    // UCI.
    if (protocol.uciMode) PrintUciLine(iteration, time, score, pv, nodeTotal, extras);
    ++searchControl.linesShown;
}

void PrintPvWords(const char* pv) {
    char copy[PV_WORDS_LIMIT + 1];
    std::snprintf(copy, sizeof(copy), "%.*s", WholeMovesLength(pv, PV_WORDS_LIMIT), pv);
    if (copy[0] == '\0') {
        Print(1, "\n");
        return;
    }
    int column = PV_COLUMN;
    for (char* word = std::strtok(copy, " "); word != nullptr; word = std::strtok(nullptr, " ")) {
        const int n = static_cast<int>(std::strlen(word));
        if (column + n >= PV_LINE_END) {
            Print(1, "\n                        ");
            column = PV_COLUMN + n + 1;
        } else {
            column += n + 1;
        }
        Print(1, "%s ", word);
    }
    Print(1, "\n");
}

void PrintFailLine(int iteration, int time, int score, int kind, const char* moveText,
                   std::int64_t nodeTotal, int bound, const UciLineExtras& extras) {
    // Console table.
    Print(1, kind == FailHigh ? "%2d %7s %7s      %s(!)\n" : "%2d %7s %7s      %s\n", iteration,
          ScoreText(score), TimeText(time), moveText);
    // Xboard thinking line.
    if (protocol.post && !protocol.uciMode)
        PrintConsole(
            0, kind == FailHigh ? "%2d %7d %7d %8lld %s:++\n" : "%2d %7d %7d %8lld %s:--\n",
            iteration, XboardScore(score), time, static_cast<long long>(nodeTotal), moveText);
    // UCI: the bound the move reached, marked, so that an interface does not take it for the
    // line's value.
    if (protocol.uciMode) {
        UciLineExtras marked = extras;
        marked.bound = kind == FailHigh ? " lowerbound" : " upperbound";
        PrintUciLine(iteration, time, bound, moveText, nodeTotal, marked);
    }
}

const char* ScoreText(int score) {
    static char text[32];
    if (score > MATE_BOUND)
        std::snprintf(text, sizeof(text), "+MATE%d", (MATE_SCORE - score) / 2 + 1);
    else if (score < -MATE_BOUND)
        std::snprintf(text, sizeof(text), "-MATE%d", (score + MATE_SCORE) / 2);
    else if (score == MATE_BOUND)
        std::snprintf(text, sizeof(text), "+MATE");
    else if (score == -MATE_BOUND)
        std::snprintf(text, sizeof(text), "-MATE");
    else if (score < 0)
        std::snprintf(text, sizeof(text), "-%d", score / -10);
    else
        std::snprintf(text, sizeof(text), "+%d", score / 10);
    return text;
}

const char* TimeText(std::uint32_t centiseconds) {
    static char text[32];
    if (centiseconds < 6000) {
        std::snprintf(text, sizeof(text), "  %2u.%u", centiseconds / 100, centiseconds % 100 / 10);
        return text;
    }
    const std::uint32_t minutes = centiseconds / 6000;
    const std::uint32_t seconds = centiseconds / 100 - 60 * minutes;
    const char* format = minutes >= 100 ? "%u:%02u" : minutes < 10 ? "  %u:%02u" : " %u:%02u";
    std::snprintf(text, sizeof(text), format, minutes, seconds);
    return text;
}

void BuildPvText(Position& pos, Move rootMove, bool tables) {
    BuildPvInto(pos, rootMove, searchResult.pvText, &searchResult.ponderMove, tables);
}

void BuildPvInto(Position& pos, Move rootMove, char* text, Move* ponder, bool tables) {
    // The root move.
    text[0] = '\0';
    AppendPv(text, MoveToText(pos, rootMove));
    if (!HistoryHasRoom(pos)) return;

    // The walk, made iteratively: the moves made stay on a stack so that they can be taken
    // back in order. It is bounded by MAX_PLY moves and by the room in the record's history, so a
    // cycle of hash moves ends there even where the repetition test would not see it.
    Move line[MAX_PLY + 1];
    int made = 0;
    line[made++] = rootMove;
    MakeMove(pos, rootMove);
    while (made <= MAX_PLY && HistoryHasRoom(pos)) {
        int score = 0;
        int threat = 0;
        Move m = 0;
        // Where the tables know the position they give the line: the search stops at their
        // answer and leaves no hash moves behind it.
        if (tables && TableMove(pos, m, score)) {
            if (m == 0) break;
            // A draw has no end to lead to: the line stops after the reply to ponder on.
            if (std::abs(score) < MATE_BOUND && made > 1) break;
        } else if (HashProbe(pos.hashKey, score, 0, m, threat, 0) == HashNoEntry) {
            break;
        }
        if (RepetitionCount(pos, true) == 3) break;
        if (!IsMoveValid(pos, m)) break;
        const int side = static_cast<int>(pos.side);
        MakeMove(pos, m);
        const bool illegal = InCheck(pos, side);
        UnmakeMove(pos, m);
        if (illegal) break;
        if (!AppendPv(text, MoveToText(pos, m))) break;
        if (made == 1 && ponder != nullptr) *ponder = m;
        MakeMove(pos, m);
        line[made++] = m;
    }
    while (made > 0) UnmakeMove(pos, line[--made]);
}

void PrintUciStatus(const SearchTotals& totals, int time) {
    if (!protocol.uciMode) return;
    const std::int64_t nodes = totals.search.nodes + totals.search.qnodes;
    PrintConsole(0, "info nodes %lld nps %lld hashfull %d tbhits %lld time %d\n",
                 static_cast<long long>(nodes),
                 static_cast<long long>(nodes * 100 / (time > 0 ? time : 1)), HashFull(),
                 static_cast<long long>(totals.tb.tbHits), time * 10);
}

void PrintSearchStatistics(const SearchTotals& totals) {
    const SearchStats& searchStats = totals.search;
    const EvalStats& evalStats = totals.eval;
    const TbStats& tbStats = totals.tb;
    std::uint32_t elapsed = searchControl.lastPollTime - searchControl.searchStart;
    if (elapsed == 0) elapsed = 1;
    const std::int64_t total = searchStats.nodes + searchStats.qnodes;
    const double seconds = elapsed * 0.01;
    // Closing rule.
    Print(1, "==========================================================================\n\n");
    // Nodes and speed.
    Print(2, "Nodes = %lld, Time = %g secs, Nds = %.1f kn/s\n", static_cast<long long>(total),
          seconds, static_cast<double>(total) / seconds * 0.001);
    // Extensions and tablebase hits.
    Print(2,
          "Chk: %lld  Sing: %lld Rec: %lld Pawn: %lld Zug: %lld Thr: %lld Mat: %lld - Egtb: %lld "
          "%%\n",
          static_cast<long long>(searchStats.doubleChecks + searchStats.discoveredChecks +
                                 searchStats.checkNodes),
          static_cast<long long>(searchStats.singleReplies),
          static_cast<long long>(searchStats.recaptures),
          static_cast<long long>(searchStats.pawnPushExtensions),
          static_cast<long long>(searchStats.zugzwangs),
          static_cast<long long>(searchStats.threatExtensions),
          static_cast<long long>(searchStats.mateCount),
          Percent(tbStats.tbHits, tbStats.tbProbeCount));
    // Hash hit rates.
    Print(2, "Hashtable: Pos: %lld %%  Pawns: %lld %%\n",
          Percent(searchStats.hashCuts + evalStats.evalCacheHits,
                  searchStats.hashProbes + evalStats.evalCount),
          Percent(evalStats.pawnHashHits, evalStats.pawnProbeCount));
}
