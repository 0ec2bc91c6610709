/*
 * Plays two moves on a game, clones the position and checks that the clone holds equal data in a
 * history buffer of its own, so that unmaking a move on it leaves the source game as it was.
 */
#include "board/position.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "test_positions.h"

namespace {

void PlaySan(Position& pos, const char* san) {
    Move move = ParseSanMove(pos, san);
    ASSERT_NE(move, 0u) << san;
    MakeMove(pos, move);
}

TEST(Position, CloneIsAnIndependentCopy) {
    Board game(NewGamePosition(false));
    PlaySan(*game, "e4");
    PlaySan(*game, "c5");
    Board copy(ClonePosition(*game));
    EXPECT_NE(copy->historyBase, game->historyBase);
    // history points one past the last entry: after e4 and c5 it stands 2 above historyBase, and
    // history[-1] is c5.
    EXPECT_EQ(copy->history - copy->historyBase, 2);
    EXPECT_EQ(
        std::memcmp(copy->historyBase, game->historyBase, HISTORY_SIZE * sizeof(HistoryEntry)), 0);
    EXPECT_EQ(std::memcmp(copy->attacksTo, game->attacksTo, sizeof(game->attacksTo)), 0);
    EXPECT_EQ(copy->hashKey, game->hashKey);
    EXPECT_EQ(copy->bookMisses[WHITE], 0);
    // Unmaking on the copy walks its own history back.
    UnmakeMove(*copy, copy->history[-1].move);
    EXPECT_EQ(copy->ply, 1);
    EXPECT_EQ(game->ply, 2);
    EXPECT_EQ(game->board[Square("c5")], -PAWN);
}

}  // namespace
