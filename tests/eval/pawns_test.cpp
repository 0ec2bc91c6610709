#include "eval/pawns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "eval/evaluate.h"
#include "eval/tables.h"
#include "eval_state.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "test_positions.h"

namespace {

// The squares named in a text like "e2 e3".
Bitboard SquareSet(const char* names) {
    std::istringstream in(names);
    Bitboard set = 0;
    for (std::string name; in >> name;) set |= SquareBit(Square(name.c_str()));
    return set;
}

int MaterialIndex(const Position& pos, int colour) {
    return std::min(pos.pieceMaterial[colour] / 1000, 31);
}

// The structure terms on their own: the root-dependent square values are zeroed.
class PawnTerms : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(TestEvalTables().pawnSquareValue, 0, sizeof evalTables.pawnSquareValue);
    }
};

struct StructureCase {
    const char* fen;
    int score;
    const char* whitePassed;
    const char* blackPassed;
};

// Worked out by hand; the comments list the terms from White's point of view.
constexpr StructureCase structureCases[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "", ""},
    // Tripled e-pawn: the two rear pawns doubled (-140), all three isolated (-300).
    {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1", -440, "e2 e3 e4", ""},
    // g2-h2: one duo (+15); the h-pawn has no right neighbour.
    {"4k3/8/8/8/8/8/6PP/4K3 w - - 0 1", 15, "g2 h2", ""},
    // Isolated doubled a-pawn: doubled once (-70), isolated twice (-140).
    {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -210, "a2 a3", ""},
    // d3 backward under e5 (-100), h2 isolated (-70), e5 isolated (+100); the wing counts
    // differ on a-d but e-h holds one file each.
    {"4k3/8/8/4p3/2P5/3P4/7P/4K3 w - - 0 1", -70, "c4 h2", ""},
    // d3 backward facing the d6 pawn (-70), d6 backward facing d3 (+70), h2 isolated (-70).
    {"4k3/8/3p4/4p3/2P5/3P4/7P/4K3 w - - 0 1", -70, "h2", ""},
    // Duos a-b, b-c, f-g, g-h (+60), Black's h7 doubled (+70) and its g7-h7 duo (-15), and
    // the a-d majority with White on more e-h files (+100).
    {"4k3/6pp/7p/8/8/8/PPP2PPP/4K3 w - - 0 1", 215, "a2 b2 c2", ""},
    // The same majority with Black holding as many e-h files: nothing; Black's two duos.
    {"4k3/5ppp/8/8/8/8/PPP2PPP/4K3 w - - 0 1", 60 - 30, "a2 b2 c2", ""},
    // Black's a7-b7 duo (-15) and White's isolated c2 (-90); b7 stops c2, c2 stops b7.
    {"4k3/pp6/8/8/8/8/2P5/4K3 w - - 0 1", -15 - 90, "", "a7"},
};

TEST_F(PawnTerms, StructureScoresAndPassers) {
    for (const StructureCase& c : structureCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        PawnInfo info;
        EXPECT_EQ(PawnStructure(*board, info), c.score) << c.fen;
        EXPECT_EQ(info.passed[WHITE], SquareSet(c.whitePassed)) << c.fen;
        EXPECT_EQ(info.passed[BLACK], SquareSet(c.blackPassed)) << c.fen;
        // The colour mirror gives the negated score and exchanged passers.
        Board mirrored(MirrorFen(c.fen).c_str());
        PawnInfo mirror;
        EXPECT_EQ(PawnStructure(*mirrored, mirror), -c.score) << c.fen;
        EXPECT_EQ(PopCount(mirror.passed[BLACK]), PopCount(info.passed[WHITE])) << c.fen;
    }
}

struct ShelterCase {
    const char* fen;
    std::uint8_t shelter[4];
    std::uint32_t flags;
};

constexpr ShelterCase shelterCases[] = {
    // No pawns: every wing open for both.
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {16, 16, 16, 16}, 0},
    // King side f only White's, g and h both (3 | 5); queen side only White's (7 | 9).
    {"4k3/6pp/7p/8/8/8/PPP2PPP/4K3 w - - 0 1", {3, 5, 7, 9}, 3},
    // White defects f (1) and g (2); Black's g-pawn on g6 (1): fianchetto shape for Black.
    {"4k3/5p1p/6p1/8/6P1/5P2/7P/4K3 w - - 0 1", {3, 1, 16, 16}, 1 | 16},
    // Both fianchetto shapes for White, the queen-side one for Black, d4 against d5.
    {"4k3/p1p5/1p6/3p4/3P4/1P4P1/P1P2P1P/4K3 w - - 0 1", {8, 9, 1, 1}, 1 | 2 | 4 | 8 | 32 | 64},
    // Pawns only on a-d.
    {"4k3/3p4/8/8/8/8/3P4/4K3 w - - 0 1", {16, 16, 16, 16}, 2},
};

TEST_F(PawnTerms, ShelterBytesAndFlags) {
    for (const ShelterCase& c : shelterCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        PawnInfo info;
        PawnStructure(*board, info);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(info.shelter[i], c.shelter[i]) << c.fen << " " << i;
        EXPECT_EQ(info.flags, c.flags) << c.fen;
    }
}

TEST_F(PawnTerms, SquareValuesCountForTheirOwner) {
    Board board("4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1");
    TestEvalTables().pawnSquareValue[WHITE][Square("e2")] = 37;
    TestEvalTables().pawnSquareValue[BLACK][Square("d7")] = 11;
    TestEvalTables().pawnSquareValue[BLACK][Square("e2")] =
        1000;  // another colour's entry is never read
    PawnInfo info;
    // e2 and d7 are both isolated: -100 and +100.
    EXPECT_EQ(PawnStructure(*board, info), 37 - 11);
}

struct PassedCase {
    const char* fen;
    int score;
};

// Passed-pawn scores worked out by hand.
constexpr PassedCase passedCases[] = {
    {"7k/8/8/4P3/8/8/8/K7 w - - 0 1", 600},          // free on the fifth, king in square
    {"8/8/8/4P3/8/8/8/K5k1 w - - 0 1", 600 + 6000},  // king outside the square
    {"8/8/8/4P3/7k/8/8/K7 w - - 0 1", 600 + 6000},   // h4 is 4 from e8: one too many
    {"8/8/8/4P3/7k/8/8/K7 b - - 0 1", 600},          // Black to move catches it
    {"4k3/8/4n3/4P3/8/8/8/K7 w - - 0 1", 300},       // blocked by a Black piece
    {"4k3/8/4N3/4P3/8/8/8/K7 w - - 0 1", 600},       // a White piece does not block
    {"7k/8/8/3KP3/8/8/8/8 w - - 0 1", 600 + 100},    // king beside it
    {"7k/8/8/4P3/3K4/8/8/8 w - - 0 1", 600},         // king behind it: no support
    {"3k4/8/4P3/3P4/8/8/8/K7 w - - 0 1", 3000},      // 600 + 1200, connected 640, outside 560
    {"7k/8/8/4P3/8/8/8/K3R3 w - - 0 1", 720},        // own rook behind
    {"7k/8/8/4P3/8/8/8/K3r3 w - - 0 1", 480},        // enemy rook behind
    {"qqr4k/8/8/4P3/8/8/8/K7 w - - 0 1", 525},       // Black's index 23: 14/16
    {"qqr4k/4n3/4P3/8/8/8/8/K7 w - - 0 1", 468},     // index 26: 750 x 10 / 16 truncated
    {"K7/8/8/4P3/3p4/8/8/7k w - - 0 1", 0},          // equal race
    {"K7/8/8/4P3/3p4/8/8/7k b - - 0 1", 0},
    {"K7/8/4P3/8/3p4/8/8/7k w - - 0 1", 1200 - 600 + 6000},  // one step ahead, to move
    {"K7/8/4P3/8/3p4/8/8/7k b - - 0 1", 1200 - 600},         // one step ahead, not to move
    // a2 counts 6 steps but races with 5, against h5's 4: no win for Black; outside h5 wins.
    {"K6k/8/8/7p/8/8/P7/8 w - - 0 1", 80 - 320 - 560},
    // Black to move: a2 is never unstoppable, h5 is.
    {"K6k/8/8/7p/8/8/P7/8 b - - 0 1", 80 - 320 - 560 - 6000},
    {"8/8/2k5/7p/P7/6K1/8/8 w - - 0 1", 0},                // outside passers of equal rank
    {"8/8/8/Pk5p/6K1/8/8/8 w - - 0 1", 600 - 320 + 560},   // the further one counts
    {"qq6/8/8/Pk5p/6K1/8/8/8 w - - 0 1", 600 - 320 + 35},  // 18 pawns of pieces: 560 / 16
};

TEST_F(PawnTerms, PassedPawnScores) {
    for (const PassedCase& c : passedCases) {
        for (const bool mirror : {false, true}) {
            const std::string fen = mirror ? MirrorFen(c.fen) : std::string(c.fen);
            Board board(fen.c_str());
            ASSERT_NE(board.get(), nullptr) << fen;
            PawnInfo info;
            PawnStructure(*board, info);
            const int score = PassedPawns(*board, info, MaterialIndex(*board, BLACK),
                                          MaterialIndex(*board, WHITE));
            EXPECT_EQ(score, mirror ? -c.score : c.score) << fen;
        }
    }
}

TEST_F(PawnTerms, ConnectedPassersTakeTheFirstNeighbourInSquareOrder) {
    // White d5 sees e4 and e6 on its right: e4 comes first, so r2 = 4 (480), not 5 (640).
    // Black d4 sees e3 and e5: e3 comes first, the more advanced for Black: r2 = 5 (640).
    Board white("k7/8/4P3/3P4/4P3/8/8/7K w - - 0 1");
    Board black("7k/8/8/4p3/3p4/4p3/8/K7 w - - 0 1");
    PawnInfo info;
    PawnStructure(*white, info);
    const int whiteScore = PassedPawns(*white, info, 0, 0);
    PawnStructure(*black, info);
    const int blackScore = PassedPawns(*black, info, 0, 0);
    // Free 320 + 600 + 1200, unstoppable, e6 the outside passer; e4 and e6 have no partner.
    EXPECT_EQ(whiteScore, 320 + 600 + 1200 + 480 + 6000 + 560);
    EXPECT_EQ(blackScore, -(320 + 600 + 1200 + 640 + 6000 + 560));
}

class PawnHashTerms : public PawnTerms {
  protected:
    static void SetUpTestSuite() {
        SizeHashTables(1);
        AllocateHashTables();
    }
    void SetUp() override {
        Board start(START_FEN);
        PrepareEvaluation(*start, settings.playStyle);
        StartEvaluation(TestEval());
        TestEval().stats = {};
    }
};

TEST_F(PawnHashTerms, HashGivesWhatTheStructureComputes) {
    constexpr const char* benchFens[] = {
        START_FEN,
        "4k3/6pp/7p/8/8/8/PPP2PPP/4K3 w - - 0 1",
        "4k3/p1p5/1p6/3p4/3P4/1P4P1/P1P2P1P/4K3 w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    };
    for (const char* fen : benchFens) {
        Board board(fen);
        PawnInfo direct, first, second;
        const int expected = PawnStructure(*board, direct);
        EXPECT_EQ(PawnEvaluation(*board, first, TestEval()), expected) << fen;
        EXPECT_EQ(PawnEvaluation(*board, second, TestEval()), expected) << fen;
        EXPECT_EQ(std::memcmp(&first, &direct, sizeof direct), 0) << fen;
        EXPECT_EQ(std::memcmp(&second, &direct, sizeof direct), 0) << fen;
    }
    EXPECT_EQ(TestEval().stats.pawnProbeCount, 8);
    EXPECT_EQ(TestEval().stats.pawnHashHits, 4);
}

TEST_F(PawnHashTerms, PreparedSquareValues) {
    // Initial position: rights kept, kings on e: White g4 is -50 x 2, d2 -160.
    EXPECT_EQ(evalTables.pawnSquareValue[WHITE][Square("g4")], -100);
    EXPECT_EQ(evalTables.pawnSquareValue[WHITE][Square("d2")], -160);
    EXPECT_EQ(evalTables.pawnSquareValue[BLACK][Square("g5")], -100);
    EXPECT_EQ(evalTables.pawnSquareValue[BLACK][Square("e7")], -160);
    EXPECT_EQ(evalTables.pawnSquareValue[WHITE][Square("a7")], -10 * 5);  // a: index 0, 5 ranks up

    // Black's pieces below 12000: 10 per rank for White.
    Board ending("4k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK3 w Q - 0 1");
    PrepareEvaluation(*ending, settings.playStyle);
    StartEvaluation(TestEval());
    for (int sq = 8; sq < 56; ++sq) {
        const int centre = sq == Square("d2") || sq == Square("e2") ? -160 : 0;
        EXPECT_EQ(evalTables.pawnSquareValue[WHITE][sq], 10 * (RankOf(sq) - 1) + centre) << sq;
    }
    EXPECT_EQ(evalTables.pawnSquareValue[BLACK][Square("g5")],
              -15 * 2);  // White has a queen and a rook

    // Kings on opposite wings, no rights, full material: storms on the enemy king's files.
    Board wings("2kr1bnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R4RK1 w - - 0 1");
    PrepareEvaluation(*wings, settings.playStyle);
    StartEvaluation(TestEval());
    // White's king on g: index = file; Black's on c: index = 7 - file.
    EXPECT_EQ(evalTables.pawnSquareValue[WHITE][Square("a4")], -10 * 2 + 10 * 2);  // storm on a-c
    EXPECT_EQ(evalTables.pawnSquareValue[WHITE][Square("h4")], -20 * 2);
    EXPECT_EQ(evalTables.pawnSquareValue[BLACK][Square("h5")], -10 * 2 + 10 * 2);  // storm on f-h
    EXPECT_EQ(evalTables.pawnSquareValue[BLACK][Square("a5")], -20 * 2);
    EXPECT_EQ(evalTables.pawnSquareValue[WHITE][Square("c1")], 0);  // ranks 1 and 8 stay 0
}

}  // namespace
