#include "eval/pieces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "eval/evaluate.h"
#include "eval/masks.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "eval_state.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "test_positions.h"

namespace {

enum Term : int {
    TermKnights,
    TermBishopPair,
    TermBishops,
    TermRooks,
    TermQueens,
    TermTrapped,
    TermShutIn,
    TermWhiteDevelopment,
    TermBlackDevelopment,
};

// One term of the piece evaluation for colour, from White's point of view.
int TermValue(const Position& pos, Term term, int colour) {
    PawnInfo info;
    PawnStructure(pos, info);
    KingAttackUnits attack{};
    switch (term) {
        case TermKnights:
            return EvaluateKnights(pos, colour, info, attack);
        case TermBishopPair:
            return BishopPair(pos, colour);
        case TermBishops:
            return EvaluateBishops(pos, colour, attack);
        case TermRooks:
            return EvaluateRooks(pos, colour, attack);
        case TermQueens:
            return EvaluateQueens(pos, colour, attack);
        case TermTrapped:
            return TrappedBishops(pos);
        case TermShutIn:
            return RookShutIn(pos, colour);
        case TermWhiteDevelopment:
            return WhiteDevelopment(pos);
        case TermBlackDevelopment:
            return BlackDevelopment(pos);
    }
    return 0;
}

struct TermCase {
    const char* fen;
    Term term;
    int colour;
    int expected;
};

// Worked out by hand; "mob" is (attacked squares - 7) x weight, "trop" (4 - distance) x weight.
constexpr TermCase termCases[] = {
    // Knights: square, outpost, tropism, the c3 knight in front of c2 with d4/d5 locked.
    {"7k/8/8/8/8/8/8/N3K3 w - - 0 1", TermKnights, WHITE, -400 - 21},
    {"4k3/8/8/4N3/8/8/8/4K3 w - - 0 1", TermKnights, WHITE, 80 + 100 + 7},
    {"4k3/3p4/8/4N3/8/8/8/4K3 w - - 0 1", TermKnights, WHITE, 80 + 7},  // d7 guards e6
    {"4k3/8/8/3p4/3P4/2N5/2P5/4K3 w - - 0 1", TermKnights, WHITE, 40 - 7 - 100},
    {"4k3/2p5/2n5/3p4/3P4/8/8/4K3 w - - 0 1", TermKnights, BLACK, -40 + 7 + 100},
    {"4k3/8/8/8/4n3/8/8/4K3 w - - 0 1", TermKnights, BLACK, -(80 + 100) - 7},  // e4 outpost
    // Bishop pair and bishop against knights.
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", TermBishopPair, WHITE, 200},
    {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", TermBishopPair, WHITE, 0},
    {"4kn2/p7/8/8/8/8/7P/4KB2 w - - 0 1", TermBishopPair, WHITE, 200},
    {"4kn2/p7/8/8/8/8/P7/4KB2 w - - 0 1", TermBishopPair, WHITE, 0},  // one wing only
    {"4kb2/p7/8/8/8/8/7P/4KN2 w - - 0 1", TermBishopPair, BLACK, -200},
    {"4kbb1/8/8/8/8/8/8/4K3 w - - 0 1", TermBishopPair, BLACK, -200},
    // Bishops: square, mob, trop, x-ray, the line to the king.
    {"4k3/8/8/8/8/8/8/B3K3 w - - 0 1", TermBishops, WHITE, -200 + 0 - 21},
    {"7k/8/8/8/8/2N5/8/B3K3 w - - 0 1", TermBishops, WHITE, -200 - 75 - 21 + 25 + 140},
    {"7k/8/5p2/8/8/2N5/8/B3K3 w - - 0 1", TermBishops, WHITE, -200 - 75 - 21 + 10},
    {"7k/8/8/8/8/2P5/8/B3K3 w - - 0 1", TermBishops, WHITE, -200 - 75 - 21 + 25},
    {"7k/8/5p2/8/8/2P5/8/B3K3 w - - 0 1", TermBishops, WHITE, -200 - 75 - 21 + 10},
    {"b3k3/8/8/8/8/8/8/4K3 w - - 0 1", TermBishops, BLACK, 200 - 0 + 21},
    // Rooks: square, mob, file and entry squares, trop, rook ahead, seventh, x-ray.
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", TermRooks, WHITE, 0 + 40 + 100 + 200 - 15 + 9},
    {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", TermRooks, WHITE, 0 + 30 + 25 - 15 + 12},
    {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", TermRooks, WHITE, 0 - 20 - 15 + 27},
    {"4k3/2p5/8/8/4P3/8/8/3RK3 w - - 0 1", TermRooks, WHITE, 10 + 40 + 100 + 150 - 15 + 9},
    {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", TermRooks, WHITE,
     (0 + 30 + 100 + 150 + 60 - 15 + 12) + (10 + 70 + 100 + 150 + 300)},
    {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", TermRooks, BLACK, -(0 + 40 + 100 + 200 - 15 + 9)},
    // Queens: square, a rook on the seventh behind it, trop.
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", TermQueens, WHITE, 40},
    {"4k3/R7/8/8/8/8/8/Q3K3 w - - 0 1", TermQueens, WHITE, -20 + 200 - 30},
    {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", TermQueens, BLACK, 20 + 0},
    // Trapped bishops: only behind a defended pawn.
    {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", TermTrapped, WHITE, 0},
    {"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", TermTrapped, WHITE, -1500},
    {"4k3/5p1B/6p1/8/8/8/8/4K3 w - - 0 1", TermTrapped, WHITE, -1500},
    {"4k3/8/8/8/8/1P6/b1P5/4K3 w - - 0 1", TermTrapped, WHITE, 1500},
    {"4k3/8/8/8/8/6P1/5P1b/4K3 w - - 0 1", TermTrapped, WHITE, 1500},
    // Rooks shut in by their own king, once per side.
    {"4k3/8/8/8/8/8/8/5K1R w - - 0 1", TermShutIn, WHITE, -300},
    {"4k3/8/8/8/8/8/8/R5KR w - - 0 1", TermShutIn, WHITE, -300},
    {"4k3/8/8/8/8/8/R7/1K6 w - - 0 1", TermShutIn, WHITE, -300},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", TermShutIn, WHITE, 0},
    {"r1k5/8/8/8/8/8/8/4K3 w - - 0 1", TermShutIn, BLACK, 300},
    {"6k1/7r/8/8/8/8/8/4K3 w - - 0 1", TermShutIn, BLACK, 300},
    // Development.
    {START_FEN, TermWhiteDevelopment, WHITE, -200},
    {START_FEN, TermBlackDevelopment, BLACK, 200},
    {"rnbqkbnr/pppppppp/8/8/8/4B3/PPPPPPPP/RN1QKBNR w KQkq - 0 1", TermWhiteDevelopment, WHITE,
     -100 - 200},
    {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", TermWhiteDevelopment, WHITE, -250 - 200},
    {"4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1", TermWhiteDevelopment, WHITE, -250 + 30},
    {"rnb1k1nr/ppqppppp/3b4/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", TermBlackDevelopment, BLACK,
     100 + 200 - 30},
};

class PieceTerms : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SizeHashTables(1);
        AllocateHashTables();
    }
};

TEST_F(PieceTerms, TermsOnIsolatingPositions) {
    for (const TermCase& c : termCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(TermValue(*board, c.term, c.colour), c.expected) << c.fen;
    }
}

TEST_F(PieceTerms, DriverAddsDevelopmentOnlyForUncastledSides) {
    // Material 9000 + 1500, the queen's square -20 and tropism -30: 10450 without development;
    // White's term is -450, Black's +250.
    Board board("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    TestEvalTables().developmentTermsOff = 1;
    ClearEvalTables(TestEval().caches);
    EXPECT_EQ(EvaluateWhite(*board, TestEval()), QuantiseScore(10450));
    TestEvalTables().developmentTermsOff = 0;
    ClearEvalTables(TestEval().caches);
    EXPECT_EQ(EvaluateWhite(*board, TestEval()), QuantiseScore(10450 - 450 + 250));
    board->castling |= CASTLED_WHITE;
    ClearEvalTables(TestEval().caches);
    EXPECT_EQ(EvaluateWhite(*board, TestEval()), QuantiseScore(10450 + 250));
}

struct UnitsCase {
    const char* fen;
    int white;
    int black;
};

// Units against the kings of the root position, which is the position itself here.
constexpr UnitsCase unitsCases[] = {
    // Knight e5 three steps from g8 (2), rook g1 on the king's file (4), queen a1 six files
    // away: its 0 is added, then everything halved.
    {"6k1/6p1/8/4N3/8/8/8/Q3K1R1 w - - 0 1", 3, 0},
    {"6k1/6p1/8/4N3/8/8/8/QQ2K1R1 w - - 0 1", 1, 0},   // a second far queen halves again
    {"6k1/6p1/8/4N3/8/6Q1/8/4K1R1 w - - 0 1", 12, 0},  // a queen on the g-file adds 6
    {"6k1/6p1/8/4N3/8/8/6P1/4K1R1 w - - 0 1", 2, 0},   // own pawn in front of the rook
    {"1k4r1/8/8/8/8/8/q7/7K b - - 0 1", 0, 2},         // Black's rook 4, queen a2 0, halved
};

TEST_F(PieceTerms, AttackUnitsFollowTheWalk) {
    for (const UnitsCase& c : unitsCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        PrepareEvaluation(*board, settings.playStyle);
        StartEvaluation(TestEval());
        PawnInfo info;
        PawnStructure(*board, info);
        KingAttackUnits attack{};
        for (const int colour : {WHITE, BLACK}) EvaluateKnights(*board, colour, info, attack);
        for (const int colour : {WHITE, BLACK}) EvaluateBishops(*board, colour, attack);
        for (const int colour : {WHITE, BLACK}) EvaluateRooks(*board, colour, attack);
        for (const int colour : {WHITE, BLACK}) EvaluateQueens(*board, colour, attack);
        EXPECT_EQ(attack.units[WHITE], c.white) << c.fen;
        EXPECT_EQ(attack.units[BLACK], c.black) << c.fen;
    }
}

// FEN of the position's board, side, castling rights and en-passant square.
std::string PositionFen(const Position& pos) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int piece = pos.board[8 * rank + file];
            if (piece == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = pieceLetters[piece > 0 ? piece : -piece];
            fen += piece > 0 ? letter : static_cast<char>(letter - 'A' + 'a');
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += pos.side == WHITE ? " w " : " b ";
    std::string rights;
    if (pos.castling & CASTLE_WHITE_SHORT) rights += 'K';
    if (pos.castling & CASTLE_WHITE_LONG) rights += 'Q';
    if (pos.castling & CASTLE_BLACK_SHORT) rights += 'k';
    if (pos.castling & CASTLE_BLACK_LONG) rights += 'q';
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    if (pos.epSquare == 0) {
        fen += '-';
    } else {
        fen += static_cast<char>('a' + FileOf(static_cast<int>(pos.epSquare)));
        fen += static_cast<char>('1' + RankOf(static_cast<int>(pos.epSquare)));
    }
    return fen;
}

// Bishops alone beside the pawns on both sides, one side's on both colours: the mirror turns
// light squares dark, and the opposite-bishop scaling counts a two-coloured pair as light only.
bool MirrorChangesBishopScaling(const Position& pos) {
    if ((pos.pieceTypes[WHITE] & MINOR_AND_MAJOR_BITS) != BISHOP_BIT ||
        (pos.pieceTypes[BLACK] & MINOR_AND_MAJOR_BITS) != BISHOP_BIT)
        return false;
    for (const int colour : {WHITE, BLACK}) {
        const Bitboard bishops = pos.pieces[colour][BISHOP];
        if ((bishops & lightSquares) && (bishops & darkSquares)) return true;
    }
    return false;
}

// Compares the evaluation of pos with that of its colour mirror, each prepared as its own
// root, when neither side has a passed pawn; answers whether it compared.
bool CheckMirror(const Position& pos) {
    PawnInfo info;
    PawnStructure(pos, info);
    if (info.passed[WHITE] | info.passed[BLACK] || MirrorChangesBishopScaling(pos)) return false;
    const std::string fen = PositionFen(pos);
    Board mirrored(MirrorFen(fen).c_str());
    EXPECT_NE(mirrored.get(), nullptr) << fen;
    if (mirrored.get() == nullptr) return false;
    // Whether a side has castled is no part of a FEN.
    if (pos.castling & CASTLED_WHITE) mirrored->castling |= CASTLED_BLACK;
    if (pos.castling & CASTLED_BLACK) mirrored->castling |= CASTLED_WHITE;
    PrepareEvaluation(pos, settings.playStyle);
    StartEvaluation(TestEval());
    const int score = Evaluate(pos, TestEval());
    PrepareEvaluation(*mirrored, settings.playStyle);
    StartEvaluation(TestEval());
    const int mirror = Evaluate(*mirrored, TestEval());
    // The sums agree; quantisation rounds a remainder of 8 down for either colour, so a sum
    // 8 off a multiple of 16 comes out 16 higher for the side whose view is the negated one.
    const int sign = pos.side == WHITE ? 1 : -1;
    EXPECT_TRUE(mirror == score || sign * (mirror - score) == 16)
        << fen << ": " << score << " against " << mirror;
    return true;
}

TEST_F(PieceTerms, MirroredGamePositionsEvaluateAlike) {
    std::ifstream in(VARNOK_TEST_DATA "/games.pgn");
    ASSERT_TRUE(in.good());
    Position* pos = nullptr;
    int compared = 0, plies = 0;
    bool broken = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[Event", 0) == 0) {
            FreePosition(pos);
            pos = NewPositionFromFen(START_FEN, false);
            broken = false;
        }
        if (line.empty() || line[0] == '[' || pos == nullptr || broken) continue;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            const std::size_t dot = word.find_last_of('.');
            if (dot != std::string::npos) word.erase(0, dot + 1);
            if (word.empty() || word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*")
                continue;
            const Move move = ParseSanMove(*pos, word.c_str());
            if (move == 0) {
                ADD_FAILURE() << "unreadable move " << word;
                broken = true;
                break;
            }
            MakeMove(*pos, move);
            // Every 11th ply keeps the suite quick while covering all phases of the games.
            if (++plies % 11 == 0 && CheckMirror(*pos)) ++compared;
        }
    }
    FreePosition(pos);
    EXPECT_GT(compared, 300);
}

TEST_F(PieceTerms, MirroredPerftChildrenEvaluateAlike) {
    std::ifstream in(VARNOK_TEST_DATA "/perft.epd");
    ASSERT_TRUE(in.good());
    int compared = 0;
    for (std::string line; std::getline(in, line);) {
        Board board(line.substr(0, line.find(';')).c_str());
        if (board.get() == nullptr) continue;
        if (CheckMirror(*board)) ++compared;
        Move list[MAX_MOVES];
        const int count = GenerateLegalMoves(*board, list);
        for (int i = 0; i < count; i += 3) {
            MakeMove(*board, list[i]);
            if (CheckMirror(*board)) ++compared;
            UnmakeMove(*board, list[i]);
        }
    }
    EXPECT_GT(compared, 200);
}

}  // namespace
