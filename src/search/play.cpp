#include "search/play.h"

#include <algorithm>

#include "base/console.h"
#include "base/settings.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/rules.h"
#include "search/output.h"
#include "search/searchstate.h"
#include "search/think.h"
#include "search/timecontrol.h"

namespace {

BookProbe bookProbe = nullptr;

// The book's move for the side to move of pos while that side still probes; 0 otherwise. The
// misses are not counted here.
Move BookMove(Position& pos) {
    if (bookProbe == nullptr || pos.bookMisses[pos.side] >= BOOK_MISS_LIMIT) return 0;
    return bookProbe(pos);
}

// The search always works on a copy: a command run from the polling may replace or change the
// game position while the search is still on it.
Move ThinkOnCopy(const Position& game, std::uint32_t askedAt = 0) {
    Position* copy = ClonePosition(game);
    const Move move = Think(*copy, askedAt);
    FreePosition(copy);
    return move;
}

// IsMoveValid tests pseudo-legality only. A prediction left by an earlier search (one that a
// command stopped, say) may leave the mover's king attacked here, and the position after it
// could not be searched: such a move, like one a full history cannot take, is not pondered on.
bool CanPonderOn(Position& game, Move move) {
    return HistoryHasRoom(game) && IsMoveValid(game, move) && IsMoveLegal(game, move);
}

}  // namespace

Move ProbeBookCounted(Position& pos) {
    if (bookProbe == nullptr || pos.bookMisses[pos.side] >= BOOK_MISS_LIMIT) return 0;
    const Move move = bookProbe(pos);
    pos.bookMisses[pos.side] = move != 0 ? 0 : pos.bookMisses[pos.side] + 1;
    // The root moves a go command names bind the book too: another book move is not played,
    // and the search chooses among them. The book still knew the position: no miss.
    const Move* named = searchLimits.searchMoves;
    const Move* namedEnd = named + searchLimits.searchMoveCount;
    if (searchLimits.searchMoveCount > 0 && std::find(named, namedEnd, move) == namedEnd) return 0;
    return move;
}

void ForgetLastGame() {
    searchResult = SearchResult{};
    ResetResignCountdown();
    // The polling rate that the last search measured: a fresh engine polls at every node until
    // its first search has measured its own.
    searchControl.pollInterval = 0;
}

void PlayMove(Position& game, std::uint32_t askedAt) {
    // Think mode.
    searchControl.searchMode = ModeThink;
    Move move = ProbeBookCounted(game);
    if (move == 0) {
        move = ThinkOnCopy(game, askedAt);
        if (move == 0 || searchControl.searchMode == ModeStopped) return;
    }
    UpdateClock(game, static_cast<int>(searchControl.lastPollTime - searchControl.searchStart));
    // Announce.
    // The command loop flushes the move with the game end it may make.
    if (!protocol.uciMode && protocol.xboardMode) PrintHeld(0, "move %s\n", MoveToText(game, move));
    // Play.
    MakeMove(game, move);
}

int Ponder(Position& game) {
    // Without a move to ponder on, predict one.
    if (!CanPonderOn(game, searchResult.ponderMove)) {
        searchControl.searchMode = ModePredict;
        searchControl.ponder.receivedMove = 0;
        searchResult.ponderMove = ThinkOnCopy(game);
        if (searchControl.searchMode == ModeStopped) return 0;
        if (searchControl.ponder.receivedMove != 0) {
            MakeMove(game, searchControl.ponder.receivedMove);
            return 1;
        }
    }
    // Nothing to ponder on.
    if (!CanPonderOn(game, searchResult.ponderMove)) return 0;
    // Expect the predicted move on a copy.
    Position* copy = ClonePosition(game);
    searchControl.ponder.receivedMove = 0;
    searchControl.ponder.expectedMove = searchResult.ponderMove;
    searchControl.ponder.ponderHit = 0;
    // The book's answer to the expected move needs no pondering.
    MakeMove(*copy, searchControl.ponder.expectedMove);
    Move reply = BookMove(*copy);
    if (reply != 0) {
        searchControl.ponder.ponderHit = 0;
        searchControl.ponder.receivedMove = 0;
    }
    searchControl.searchMode = ModePonder;
    if (reply == 0) reply = Think(*copy);
    FreePosition(copy);
    // Stopped by a command.
    if (searchControl.searchMode == ModeStopped) return 0;
    // Ponder hit: play the expected move and the answer.
    if (searchControl.ponder.ponderHit != 0) {
        MakeMove(game, searchControl.ponder.expectedMove);
        // A hit is seen only by a poll, and a search that polls has a move to return; were it
        // ever 0, the opponent's move is on the board and the loop thinks about it afresh.
        if (reply == 0) return 1;
        UpdateClock(game,
                    static_cast<int>(searchControl.lastPollTime - searchControl.ponderHitTime));
        if (!protocol.uciMode && protocol.xboardMode)
            PrintConsoleHeld(0, "move %s\n", MoveToText(game, reply));
        MakeMove(game, reply);
        return 2;
    }
    // Another move: play it.
    if (searchControl.ponder.receivedMove != 0) {
        MakeMove(game, searchControl.ponder.receivedMove);
        return 1;
    }
    // Nothing played.
    return 0;
}

Move Analyse(Position& game) {
    searchControl.searchMode = ModeAnalyse;
    return ThinkOnCopy(game);
}

void SetBookProbe(BookProbe probe) {
    bookProbe = probe;
}
