/*
 * Checks the precomputed square tables, the hash keys and a position's derived fields against
 * values worked out by hand. Expected bitboards are mostly built from square names through
 * Squares, so that a failing entry can be followed on a board. The random number test reseeds the
 * generator that the keys are drawn from, and therefore ends by drawing the keys again. The last
 * test lifts a pawn and puts it back by hand, keeping board, piece sets and attack maps in step.
 */
#include "board/geometry.h"

#include <gtest/gtest.h>

#include "board/keys.h"
#include "test_positions.h"

namespace {

Bitboard Squares(std::initializer_list<const char*> names) {
    Bitboard set = 0;
    for (const char* name : names) set |= setMask[Square(name)];
    return set;
}

TEST(Keys, ReproduceTheBookKeys) {
    EXPECT_EQ(pieceKeys[WHITE][0][0], 0x16939bec04d38a01ULL);
    EXPECT_EQ(sideKey, 0x5fcf412e1a68b2cfULL);
    // The castled-bit keys are fixed draws after sideKey, distinct from the drawn sixteen.
    for (int c = 16; c < 64; ++c) EXPECT_NE(castleKeys[c], castleKeys[c & 15]) << c;
}

TEST(Keys, RandomUnitStaysInHalfOpenRange) {
    SeedRandom64(12345);
    for (int i = 0; i < 1000; ++i) {
        const double u = RandomUnit();
        ASSERT_GE(u, -0.5);
        ASSERT_LT(u, 0.5);
    }
    InitHashKeys();  // leave the generator as start-up does
}

TEST(Geometry, LinesAndLeapers) {
    EXPECT_EQ(between[Square("a1")][Square("h8")], Squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
    // No line joins a1 and b3, b2 touches a1, and e4 is paired with itself: each gives an empty
    // set.
    EXPECT_EQ(between[Square("a1")][Square("b3")], 0u);
    EXPECT_EQ(between[Square("a1")][Square("b2")], 0u);
    EXPECT_EQ(between[Square("e4")][Square("e4")], 0u);
    EXPECT_EQ(beyond[Square("d4")][Square("e5")], Squares({"f6", "g7", "h8"}));
    EXPECT_EQ(beyond[Square("a1")][Square("h8")], 0u);
    EXPECT_EQ(beyond[Square("a1")][Square("a1")], 0u);
    // A pawn on an edge file attacks one square; a shift that wrapped round would add another on
    // the opposite side of the board.
    EXPECT_EQ(pawnAttacks[WHITE][Square("a2")], Squares({"b3"}));
    EXPECT_EQ(pawnAttacks[WHITE][Square("h2")], Squares({"g3"}));
    EXPECT_EQ(pawnAttacks[BLACK][Square("a1")], 0u);
    EXPECT_EQ(pawnAttacks[WHITE][Square("e8")], 0u);
    EXPECT_EQ(knightAttacks[Square("a1")], Squares({"b3", "c2"}));
    EXPECT_EQ(PopCount(kingNeighbours[Square("e4")]), 8);
    // From d4 a queen has 14 rook squares and 13 bishop squares.
    EXPECT_EQ(PopCount(queenRays[Square("d4")]), 27);
    EXPECT_EQ(adjacentFilesMask[0], fileMask[1]);
    EXPECT_EQ(lineNext[Square("a1")][Square("c3")], Square("d4"));
    EXPECT_EQ(lineNext[Square("a1")][Square("h8")], -1);
    EXPECT_EQ(lineNext[Square("a1")][Square("b3")], -1);
    EXPECT_EQ(ShiftNorth(Squares({"e4", "h8"})), Squares({"e5"}));
    EXPECT_EQ(ShiftSouth(Squares({"e4", "a1"})), Squares({"e3"}));
}

TEST(Geometry, DistancesAndEdges) {
    EXPECT_EQ(Distance(Square("a1"), Square("h8")), 7);
    EXPECT_EQ(Distance(Square("e4"), Square("f6")), 2);
    EXPECT_EQ(EdgeDistance(Square("a1")), 0);
    // The larger of the file and rank distances counts: a4 is 0 from the side edge but 3 from the
    // first rank. A sum would give 6 for d4.
    EXPECT_EQ(EdgeDistance(Square("a4")), 3);
    EXPECT_EQ(EdgeDistance(Square("d4")), 3);
    EXPECT_EQ(EdgeDistance(Square("b2")), 1);
}

// Walking a chain on the empty board, taking the occupied branch nowhere, visits exactly the
// piece's rays; with every square occupied it visits only the first square of each ray.
TEST(Geometry, NextSquareChainsCoverTheRays) {
    const Bitboard* rays[7] = {nullptr,  nullptr,   knightAttacks, bishopRays,
                               rookRays, queenRays, kingNeighbours};
    for (int type = KNIGHT; type <= KING; ++type) {
        for (int from = 0; from < 64; ++from) {
            Bitboard empty = 0, full = 0;
            for (int x = nextSquare[type][from][from].ifEmpty; x >= 0;
                 x = nextSquare[type][from][x].ifEmpty)
                empty |= setMask[x];
            // The start entry is indexed by the piece's own square, so the walk enters by ifEmpty
            // and takes ifOccupied from the first target on.
            for (int x = nextSquare[type][from][from].ifEmpty; x >= 0;
                 x = nextSquare[type][from][x].ifOccupied)
                full |= setMask[x];
            EXPECT_EQ(empty, rays[type][from]) << type << " " << from;
            // A slider's first square on each ray is a king neighbour: a rook on a1 keeps a2 and
            // b1. Knight and king targets pass the mask whole, since each is a ray of one square.
            EXPECT_EQ(full, rays[type][from] & (kingNeighbours[from] | knightAttacks[from]))
                << type << " " << from;
        }
    }
}

TEST(Position, DerivedFieldsOfTheStart) {
    Board start(START_FEN);
    const Position& pos = *start;
    EXPECT_EQ(pos.attacksTo[Square("f3")], Squares({"e2", "g2", "g1"}));
    EXPECT_EQ(pos.attacksTo[Square("e4")], 0u);
    EXPECT_EQ(pos.attacksFrom[Square("b1")], Squares({"a3", "c3", "d2"}));
    // A ray includes the first man it meets, even one of its own side, and stops there.
    EXPECT_EQ(pos.attacksFrom[Square("a1")], Squares({"a2", "b1"}));
    for (int c = WHITE; c <= BLACK; ++c) {
        EXPECT_EQ(pos.material[c], 39000);
        EXPECT_EQ(pos.pieceMaterial[c], 31000);
        EXPECT_EQ(pos.pieceTypes[c], 0x1Fu);
    }
    EXPECT_EQ(pos.kingSquare[WHITE], 4);
    EXPECT_EQ(pos.kingSquare[BLACK], 60);
    std::uint64_t key = castleKeys[15];
    // Black men are negative on the board, so the sign picks the colour. White is to move, and
    // sideKey stays out of the sum.
    for (int s = 0; s < 64; ++s) {
        if (pos.board[s] > 0) key ^= pieceKeys[WHITE][pos.board[s]][s];
        if (pos.board[s] < 0) key ^= pieceKeys[BLACK][-pos.board[s]][s];
    }
    EXPECT_EQ(pos.hashKey, key);
}

TEST(Position, RaysExtendThroughAnEmptiedSquare) {
    Board board("4k3/8/8/8/8/P7/8/R3K3 w - -");
    Position& pos = *board;
    const int a1 = Square("a1"), a3 = Square("a3");
    EXPECT_EQ(pos.attacksFrom[a1] & fileMask[0], Squares({"a2", "a3"}));
    // Lift the pawn by hand, as make does, and let the rook see past it.
    RemovePieceAttacks(pos, a3);
    pos.board[a3] = 0;
    pos.pieces[WHITE][0] &= clearMask[a3];
    pos.pieces[WHITE][PAWN] &= clearMask[a3];
    ExtendRaysThrough(pos, a3);
    EXPECT_EQ(pos.attacksFrom[a1] & fileMask[0], fileMask[0] & ~setMask[a1]);
    EXPECT_NE(pos.attacksTo[Square("a8")] & setMask[a1], 0u);
    // Put it back and cut the ray again.
    CutRaysAt(pos, a3);
    pos.board[a3] = PAWN;
    pos.pieces[WHITE][0] |= setMask[a3];
    pos.pieces[WHITE][PAWN] |= setMask[a3];
    AddPieceAttacks(pos, PAWN, WHITE, a3);
    // Asked only with the pawn back, because the steps above leave the material as it was while
    // the pawn is off the board.
    EXPECT_TRUE(PositionIsConsistent(pos));
}

}  // namespace
