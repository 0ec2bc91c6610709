// search/worker.h: the search thread record with its ply frames and killer slots.
#pragma once
#include <cassert>
#include <cstdint>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "search/searchstate.h"

constexpr int PLY_FRAMES = MAX_PLY + 1;  // frames[0] for the root up to frames[MAX_PLY]
// Room for every ply to hold a complete move list at once, so that a long line whose plies all
// keep many unpicked moves cannot run out of stack; the pickers still refuse to generate past
// the end (see StackHasRoom) for set-ups with more pseudo-legal moves than MAX_MOVES.
constexpr int MOVE_STACK_SIZE = PLY_FRAMES * MAX_MOVES;

// The stages of the move pickers, in the order a node goes through them. A frame's stage is where
// its picker resumes: after returning the hash move it is StageGenerateCaptures, and so on.
enum PickerStage : std::int32_t {
    StageHashMove = 0,
    StageGenerateCaptures = 1,
    StageGoodCaptures = 2,  // best exchange first; the capture picker of quiescence stops here
    StageKiller1 = 3,
    StageKiller2 = 4,
    StageCounterMove = 5,
    StagePly2Killer = 6,      // a killer of the ply two above
    StageLosingCaptures = 7,  // best first
    StageGenerateQuiets = 8,
    StageQuietMoves = 9,  // best history first
};

// The state of one ply's move picker.
struct PlyFrame {
    std::int32_t stage;
    std::int32_t next;
    std::int32_t quietStart;
    std::int32_t end;
    Move hashMove;
    Move triedKiller1;
    Move triedKiller2;
    Move triedCounter;
    Move triedPly2Killer;
};

struct KillerSlot {
    Move killer1;
    Move killer2;
    std::int32_t count1;
    std::int32_t count2;
};

// What only the main worker does while it searches: the clock and the input, the thinking
// output, the records the shell reads, the decision to stop (see search/root.cpp). Helpers have
// none.
struct MainSearch;

// One per search thread, built once and kept from search to search with its caches; the main
// thread's is worker 0. Killers, counter moves and history start at zero for every search. Only
// the thread that searches with it writes it; the main thread reads a helper's node counts
// meanwhile.
struct SearchWorker {
    Position* position;
    PlyFrame* frame;
    PlyFrame* frames;
    KillerSlot* killers;
    KillerSlot* killerSlots;
    Move* moves;
    std::int32_t* moveScores;
    // The position of each ply below the root: a move is made on a copy of the position before
    // it, so that taking it back costs nothing (see MakeMoveOnCopy).
    Position* copies;
    Move counterMove[2][4096];
    std::int32_t historyScore[2][4096];
    Move plyBestMove[PLY_FRAMES];
    std::int32_t searchPly;
    Move bestMove;
    std::int32_t iteration;
    std::int32_t rootMoveCount;
    std::int32_t rootMoveIndex;
    std::int32_t selDepth;              // the deepest ply the running iteration reached
    std::int32_t quiescencePromotions;  // promotions made since the line entered quiescence
    std::int32_t index;                 // 0 for the main worker, 1 up for the helpers
    SearchStats stats;
    EvalState eval;
    TbStats tbStats;
    // What a draw is worth to each side to move in the running search, from its settings.
    std::int32_t drawValue[2];
    // The running search probes no tablebases (a playing level finds its endgames itself).
    bool noTablebases;
    // The running search's inputs, fixed when it started; nullptr between searches.
    const SearchJob* job;
    // What stops this worker's search: for the main worker searchControl.abortSearch, which its
    // polling raises; for a helper the flag the main worker raises when it is done. The worker
    // only reads it.
    Relaxed<int>* abort;
    // The main worker's part of the search while one runs; nullptr for a helper, which neither
    // polls, nor prints, nor writes the records the shell reads.
    MainSearch* main;
};

// The counts of a search, added up over its threads when it ends.
struct SearchTotals {
    SearchStats search;
    EvalStats eval;
    TbStats tb;
};

// A worker record: zero-filled, with frame at frames[0], killers at killerSlots[0], empty
// evaluation caches of 2^pawnBits and 2^evalBits entries, and searchControl.abortSearch as its
// stop. nullptr when the caches cannot be had; prints the memory error and exits with status 1
// when the record itself cannot.
SearchWorker* AllocSearchWorker(Position* position, int pawnBits, int evalBits);
// The same with caches of the main worker's sizes (those the hash tables ask for), or the
// memory error.
SearchWorker* AllocSearchWorker(Position* position);
// Frees the record, its caches included.
void FreeSearchWorker(SearchWorker* worker);
// Back to the state AllocSearchWorker leaves, for another search of the same worker: frames,
// killers, counter moves, history and counts. The caches and the stop stay.
void ResetSearchWorker(SearchWorker& thread);

// Whether the thread's search must stop.
inline bool Stopped(const SearchWorker& thread) {
    return thread.abort->load() != 0;
}

// On entering a node. The searches test searchPly against MAX_PLY right after it and never go
// deeper from there, so the frame of MAX_PLY is the last one ever entered.
inline void PushPly(SearchWorker& thread) {
    assert(thread.searchPly < MAX_PLY);
    const std::int32_t parentEnd = thread.frame->end;
    ++thread.frame;
    ++thread.killers;
    ++thread.searchPly;
    if (thread.searchPly > thread.selDepth) thread.selDepth = thread.searchPly;
    thread.frame->stage = StageHashMove;
    thread.frame->next = parentEnd;
    thread.frame->end = parentEnd;
}

inline void PopPly(SearchWorker& thread) {
    --thread.frame;
    --thread.killers;
    --thread.searchPly;
}

// Makes move on a copy of the current position, which becomes the current one. The position
// before the move stays as it was: returning to it (TakeBackCopy) takes the move back, at less
// cost than undoing the attack maps square by square.
inline Position& MakeMoveOnCopy(SearchWorker& thread, Move move) {
    Position& copy = thread.copies[thread.searchPly + 1];
    copy = *thread.position;
    MakeMove(copy, move);
    thread.position = &copy;
    return copy;
}

inline void TakeBackCopy(SearchWorker& thread, Position& before) {
    thread.position = &before;
}

// Whether count more moves fit above the current frame's end.
inline bool StackHasRoom(const PlyFrame& frame, int count) {
    return frame.end + count <= MOVE_STACK_SIZE;
}
