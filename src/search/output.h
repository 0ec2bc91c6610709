// search/output.h: the thinking output (console table, xboard and UCI lines), the score and time
// texts, the principal variation rebuilt from the hash table and the end-of-search statistics.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "search/searchstate.h"
#include "search/worker.h"

// The kinds of PrintFailLine.
enum FailKind : int { FailLow = 0, FailHigh = 1 };

// What a UCI line shows beyond the xboard and console forms; the root search fills it in.
struct UciLineExtras {
    int selDepth = 0;
    int multiPv = 1;         // the line's rank among the principal variations
    const char* bound = "";  // "", " lowerbound" or " upperbound"
    std::int64_t tbHits = 0;
};

// The column header of the console table, before every search.
void PrintPvHeader();
// A principal-variation line in every active form; time in centiseconds since the search start,
// nodeTotal = nodes + qnodes of all threads. A line of rank 2 or more (MultiPV) is left out of
// the console table.
void PrintPvLine(int iteration, int time, int score, const char* pv, std::int64_t nodeTotal,
                 const UciLineExtras& extras = {});
// The principal-variation column of the console table, wrapped under itself.
void PrintPvWords(const char* pv);
// score is the root score from before the re-search, which the console and xboard forms show;
// the UCI form shows the bound the move's search returned, bound, marked as such.
void PrintFailLine(int iteration, int time, int score, int kind, const char* moveText,
                   std::int64_t nodeTotal, int bound, const UciLineExtras& extras = {});

// The texts below live in static buffers that the next call overwrites.
const char* ScoreText(int score);
const char* TimeText(std::uint32_t centiseconds);

// Fills pvText with rootMove and the chain of hash moves after it, and sets ponderMove to the
// second move when there is one. With tables, a position the tablebases know continues with
// their best move instead, up to the mate (a drawn one with a single reply). pos is left as it
// was.
void BuildPvText(Position& pos, Move rootMove, bool tables = true);
// The same walk into text (PV_TEXT_SIZE characters), setting *ponder when it is not nullptr.
void BuildPvInto(Position& pos, Move rootMove, char* text, Move* ponder, bool tables = true);

// Under UCI, the node count, speed and table use of the whole search when it ends, time
// centiseconds after its start: the last line before the move, which the lines of the principal
// variation may precede by many nodes.
void PrintUciStatus(const SearchTotals& totals, int time);
// The statistics printed when a root search ends, over all its threads.
void PrintSearchStatistics(const SearchTotals& totals);
