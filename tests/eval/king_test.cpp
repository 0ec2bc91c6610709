#include "eval/king.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "eval_state.h"
#include "search/hash.h"
#include "shell/config.h"
#include "shell/loop.h"
#include "test_positions.h"

namespace {

int MaterialIndex(const Position& pos, int colour) {
    return std::min(pos.pieceMaterial[colour] / 1000, 31);
}

// Each test prepares its roots at the Normal style unless it says otherwise.
class KingTerms : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SizeHashTables(1);
        AllocateHashTables();
    }
    void SetUp() override {
        settings.playStyle = StyleNormal;
        Board start(START_FEN);
        PrepareEvaluation(*start, settings.playStyle);
        StartEvaluation(TestEval());
    }
    void TearDown() override { settings.playStyle = StyleNormal; }
};

struct DangerResult {
    int score;
    int whiteDanger;
    int blackDanger;
};

DangerResult Danger(const Position& pos) {
    PawnInfo info;
    PawnStructure(pos, info);
    DangerResult result{};
    result.score = KingDanger(pos, MaterialIndex(pos, BLACK), MaterialIndex(pos, WHITE), info,
                              result.whiteDanger, result.blackDanger);
    return result;
}

struct DangerCase {
    const char* fen;
    DangerResult expected;
};

// Worked out by hand: index = base square + shelter byte (+1 for a fianchetto without its
// bishop), halved without the enemy queen; score = dangerScale x dangerCurve / 16 per king.
constexpr DangerCase dangerCases[] = {
    // Both kings on g behind unmoved pawns: nothing.
    {"3qr1k1/5ppp/8/8/8/8/5PPP/3QR1K1 w - - 0 1", {0, 0, 0}},
    // g3 is one shelter defect, and f2-g3-h2 lacks its bishop: 2; Q+R is index 14, scale 7:
    // -(7 x 150 / 16).
    {"3qr1k1/5ppp/8/8/8/6P1/5P1P/3QR1K1 w - - 0 1", {-65, 2, 0}},
    // The bishop on g2 takes the fianchetto point back: -(7 x 40 / 16).
    {"3qr1k1/5ppp/8/8/8/6P1/5PBP/3QR1K1 w - - 0 1", {-17, 1, 0}},
    // Without queens both indices are halved; two rooks are index 10, scale 5.
    {"2rr2k1/5ppp/8/8/8/6P1/5P1P/2RR2K1 w - - 0 1", {-12, 1, 0}},
    // Queen side: b3 defect and a2-c2-b3 without a bishop on b2 make 2; Black's king side has
    // three files without White pawns (shelterEnemyOpen[3] = 7): 7 x 720 / 16 - 7 x 150 / 16.
    {"3qr1k1/ppp2ppp/8/8/8/1P6/P1P5/1K1QR3 w - - 0 1", {315 - 65, 2, 7}},
    {"2rr2k1/ppp2ppp/8/8/8/1P6/P1P5/1KRR4 w - - 0 1", {75 - 12, 1, 3}},
    // A king on the eighth rank (8) with three open files on its wing (16): index 24, where
    // the curve is flat; White's queen alone (index 9) cannot endanger Black's king.
    {"K5k1/4rppp/4q3/8/8/8/5PPP/3Q4 w - - 0 1", {-(7 * 1280 / 16), 24, 0}},
    {"K5k1/4rppp/4q3/8/8/8/5PPP/3QR3 w - - 0 1", {-(7 * 1280 / 16), 24, 0}},
    // Pawnless: every shelter byte is 16; kings on e1/e8 (3) and no queens: (3 + 16) / 2 = 9,
    // but neither side reaches index 10.
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {0, 9, 9}},
};

TEST_F(KingTerms, DangerFromShelterAndQueens) {
    for (const DangerCase& c : dangerCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        const DangerResult got = Danger(*board);
        EXPECT_EQ(got.score, c.expected.score) << c.fen;
        EXPECT_EQ(got.whiteDanger, c.expected.whiteDanger) << c.fen;
        EXPECT_EQ(got.blackDanger, c.expected.blackDanger) << c.fen;

        // The colour mirror exchanges the kings.
        Board mirrored(MirrorFen(c.fen).c_str());
        ASSERT_NE(mirrored.get(), nullptr) << MirrorFen(c.fen);
        const DangerResult twin = Danger(*mirrored);
        EXPECT_EQ(twin.score, -c.expected.score) << MirrorFen(c.fen);
        EXPECT_EQ(twin.whiteDanger, c.expected.blackDanger) << MirrorFen(c.fen);
        EXPECT_EQ(twin.blackDanger, c.expected.whiteDanger) << MirrorFen(c.fen);
    }
}

struct AttackCase {
    int whiteUnits;
    int blackUnits;
    int whiteDanger;
    int blackDanger;
    int expected;
};

// attackCurve at 70 %: 0, 14, 28, 35, 42, 49, 70, 105, 175, 280, 385, 490, 595, 630, 735, then
// 840; the multiplier belongs to the danger of the king under attack.
constexpr AttackCase attackCases[] = {
    {0, 0, 0, 0, 0},
    {1, 0, 0, 0, 14},
    {3, 0, 0, 3, 35 * 20 / 16},
    {0, 3, 3, 0, -(35 * 20 / 16)},
    {8, 8, 5, 5, 0},
    {5, 7, 7, 8, 49 * 28 / 16 - 105 * 28 / 16},
    {12, 0, 0, 23, 595 * 32 / 16},
    {12, 0, 0, 24, 595 * 30 / 16},  // the dip of the multiplier at 24
    {12, 0, 0, 25, 595 * 32 / 16},
    {63, 0, 0, 0, 840},
    {64, 0, 0, 0, 840},  // units above 63 read the last entry
    {200, 0, 0, 9, 840 * 2},
    {0, 100, 63, 0, -840 * 2},
};

TEST_F(KingTerms, AttackThroughCurveAndMultiplier) {
    for (const AttackCase& c : attackCases) {
        const KingAttackUnits units{{c.whiteUnits, c.blackUnits}};
        EXPECT_EQ(KingAttack(units, c.whiteDanger, c.blackDanger), c.expected)
            << c.whiteUnits << "/" << c.blackUnits << " at " << c.whiteDanger << "/"
            << c.blackDanger;
    }
}

// The units gathered by the piece walk of pos (prepared as its own root) and its king attack.
int AttackOf(const Position& pos, KingAttackUnits& attack, DangerResult& danger) {
    PrepareEvaluation(pos, settings.playStyle);
    StartEvaluation(TestEval());
    PawnInfo info;
    PawnStructure(pos, info);
    attack = KingAttackUnits{};
    for (const int colour : {WHITE, BLACK}) EvaluateKnights(pos, colour, info, attack);
    for (const int colour : {WHITE, BLACK}) EvaluateBishops(pos, colour, attack);
    for (const int colour : {WHITE, BLACK}) EvaluateRooks(pos, colour, attack);
    for (const int colour : {WHITE, BLACK}) EvaluateQueens(pos, colour, attack);
    danger = Danger(pos);
    return KingAttack(attack, danger.whiteDanger, danger.blackDanger);
}

// Knight e5 (2), rook g1 (4) and queen g3 (6) against the king on g8: 12 units; g8 has the
// g7 pawn, two open files and one without White pawns: 3 + 14 = 17. White's king on e1 reads
// 3 + 5 + 14 = 22, halved without a Black queen.
constexpr const char* ATTACK_FEN = "6k1/6p1/8/4N3/8/6Q1/8/4K1R1 w - - 0 1";

struct StyleCase {
    int style;
    int attackCurve1;
    int attackCurve63;
    int attack;  // attackCurve[12] x 32 / 16 on ATTACK_FEN
};

// Solid 40 %, Normal 70 %, Active 100 %; anything else plays Normal.
constexpr StyleCase styleCases[] = {
    {0, 8, 480, 340 * 2},  {1, 14, 840, 595 * 2},  {2, 20, 1200, 850 * 2},
    {3, 14, 840, 595 * 2}, {-1, 14, 840, 595 * 2},
};

TEST_F(KingTerms, PlayStyleScalesTheAttackCurve) {
    Board board(ATTACK_FEN);
    for (const StyleCase& c : styleCases) {
        settings.playStyle = c.style;
        KingAttackUnits attack{};
        DangerResult danger{};
        const int score = AttackOf(*board, attack, danger);
        EXPECT_EQ(evalTables.attackCurve[1], c.attackCurve1) << c.style;
        EXPECT_EQ(evalTables.attackCurve[63], c.attackCurve63) << c.style;
        for (int i = 0; i < KING_CURVE_SIZE; ++i) {
            EXPECT_EQ(evalTables.dangerCurve[i], dangerCurveBase[i]) << c.style;  // fixed at 100 %
            EXPECT_EQ(evalTables.attackCurve[i], attackCurveBase[i] * c.attackCurve63 / 1200)
                << c.style;
        }
        EXPECT_EQ(attack.units[WHITE], 12);
        EXPECT_EQ(attack.units[BLACK], 0);
        EXPECT_EQ(danger.whiteDanger, 11);
        EXPECT_EQ(danger.blackDanger, 17);
        EXPECT_EQ(score, c.attack) << c.style;

        Board mirrored(MirrorFen(ATTACK_FEN).c_str());
        EXPECT_EQ(AttackOf(*mirrored, attack, danger), -c.attack) << c.style;
        EXPECT_EQ(attack.units[BLACK], 12);
    }
}

TEST_F(KingTerms, StyleSettingReachesTheNextRoot) {
    Board board(ATTACK_FEN);
    // Through the UCI option.
    const std::pair<const char*, int> styleOptions[] = {
        {"setoption name PlayStyle value Solid", 8},
        {"setoption name PlayStyle value Active", 20},
        {"setoption name PlayStyle value Normal", 14},
    };
    for (const auto& [text, curve1] : styleOptions) {
        std::vector<char> line(text, text + std::string(text).size() + 1);
        const ParsedLine* parsed = ParseUciLine(line.data());
        ASSERT_NE(parsed, nullptr) << text;
        ExecuteLine(*parsed);
        PrepareEvaluation(*board, settings.playStyle);
        StartEvaluation(TestEval());
        EXPECT_EQ(evalTables.attackCurve[1], curve1) << text;
    }
    // Through the configuration file.
    const std::string path = ::testing::TempDir() + "king_test_style.cfg";
    const std::pair<const char*, int> configStyles[] = {{"PLAYSTYLE=SOLID\n", 8},
                                                        {"PLAYSTYLE=active\n", 20}};
    for (const auto& [text, curve1] : configStyles) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
        ReadConfigFile(path.c_str());
        PrepareEvaluation(*board, settings.playStyle);
        StartEvaluation(TestEval());
        EXPECT_EQ(evalTables.attackCurve[1], curve1) << text;
    }
    std::remove(path.c_str());

    // The evaluation follows: Active counts 1700 - 680 more than Solid for White's attack.
    settings.playStyle = 0;
    PrepareEvaluation(*board, settings.playStyle);
    StartEvaluation(TestEval());
    const int solid = EvaluateWhite(*board, TestEval());
    settings.playStyle = 2;
    PrepareEvaluation(*board, settings.playStyle);
    StartEvaluation(TestEval());
    const int active = EvaluateWhite(*board, TestEval());
    EXPECT_LE(std::abs(active - solid - (1700 - 680)), 16);
}

struct PlacementCase {
    const char* fen;
    int colour;
    int opponentIndex;
    int expected;
};

// Tables read from the king's own side; the scale by the opponent's index falls from 16 at
// 13 to 0 at 23, and the division by 16 rounds toward minus infinity.
constexpr PlacementCase placementCases[] = {
    // Pawnless: the central table.
    {"4k3/8/8/8/8/8/8/3K4 w - - 0 1", WHITE, 0, -300},
    {"4k3/8/8/8/8/8/8/3K4 w - - 0 1", BLACK, 0, 300},
    {"8/8/4k3/8/3K4/8/8/8 w - - 0 1", WHITE, 0, 200},
    {"8/8/4k3/8/3K4/8/8/8 w - - 0 1", BLACK, 0, -100},
    // Pawns on both wings: central too.
    {"8/p4k2/8/8/8/6K1/7P/8 w - - 0 1", WHITE, 0, -100},
    // Pawns on files e to h only: the king-side table pulls toward them.
    {"8/1k3p2/8/8/8/6K1/5P2/8 w - - 0 1", WHITE, 0, 100},
    {"8/1k3p2/8/8/8/6K1/5P2/8 w - - 0 1", BLACK, 0, 300},
    // Files a to d only: the queen-side table, g8 the one square that is no file mirror.
    {"6K1/8/8/8/8/8/1P6/k7 w - - 0 1", WHITE, 0, -300},
    {"6K1/8/8/8/8/8/1P6/k7 w - - 0 1", BLACK, 0, 300},
    {"1k6/1p6/8/8/8/8/8/6K1 w - - 0 1", WHITE, 0, -500},
    {"1k6/1p6/8/8/8/8/8/6K1 w - - 0 1", BLACK, 0, 300},
    {"8/8/8/1k6/8/8/1P6/6K1 w - - 0 1", BLACK, 0, -200},
    // The scale.
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 13, -300},
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 14, -4500 >> 4},  // -282
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", BLACK, 14, 282},
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 18, -300 * 8 / 16},
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 22, -19},
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 23, 0},
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 31, 0},
    {"8/8/4k3/8/3K4/8/8/8 w - - 0 1", WHITE, 15, 200 * 14 / 16},
};

TEST_F(KingTerms, PlacementFollowsThePawns) {
    for (const PlacementCase& c : placementCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        PawnInfo info;
        PawnStructure(*board, info);
        EXPECT_EQ(KingPlacement(*board, c.colour, info, c.opponentIndex), c.expected)
            << c.fen << " colour " << c.colour;

        Board mirrored(MirrorFen(c.fen).c_str());
        PawnStructure(*mirrored, info);
        EXPECT_EQ(KingPlacement(*mirrored, c.colour ^ 1, info, c.opponentIndex), -c.expected)
            << MirrorFen(c.fen);
    }
}

}  // namespace
