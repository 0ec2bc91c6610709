// search/output.h: the thinking output (console table, xboard and UCI lines), the score and time
// texts, the principal variation rebuilt from the hash table and the end-of-search statistics.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "search/searchstate.h"
#include "search/thread.h"

// The kinds of PrintFailLine.
enum FailKind : int { FailLow = 0, FailHigh = 1 };

// The column header of the console table, before every search.
void PrintPvHeader();
// A principal-variation line in every active form; time in centiseconds since the search start,
// nodeTotal = nodes + qnodes.
void PrintPvLine(int iteration, int time, int score, const char* pv, std::int64_t nodeTotal);
// The principal-variation column of the console table, wrapped under itself.
void PrintPvWords(const char* pv);
// score is the root score from before the re-search.
void PrintFailLine(int iteration, int time, int score, int kind, const char* moveText,
                   std::int64_t nodeTotal);

// The texts below live in static buffers that the next call overwrites.
const char* ScoreText(int score);
const char* TimeText(std::uint32_t centiseconds);

// Fills pvText with rootMove and the chain of hash moves after it, and sets ponderMove to the
// second move when there is one. pos is left as it was.
void BuildPvText(Position& pos, Move rootMove);

// The statistics printed when a root search ends, over all its threads.
void PrintSearchStatistics(const SearchTotals& totals);
