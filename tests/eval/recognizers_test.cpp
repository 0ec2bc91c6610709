#include "eval/recognizers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board/fen.h"

namespace {

// Distinct draw values per side catch a recognizer that reads the wrong side's entry.
constexpr int DW = 20;   // drawValue[WHITE]
constexpr int DB = -35;  // drawValue[BLACK]
constexpr int UNSET = 123456;

struct RecognizerCase {
    const char* fen;
    int code;
    int score;  // checked unless code is RECOGNIZER_NONE
};

constexpr RecognizerCase cases[] = {
    // Bare kings: the draw value of the side to move.
    {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", RECOGNIZER_EXACT, DW},
    {"8/8/8/4k3/8/8/8/4K3 b - - 0 1", RECOGNIZER_EXACT, DB},
    // Bishops only: one bishop, or bishops all of one colour, cannot mate.
    {"8/8/8/4k3/8/8/8/2B1K3 b - - 0 1", RECOGNIZER_EXACT, DB},
    {"8/8/8/4k3/8/4B3/8/2B1K3 w - - 0 1", RECOGNIZER_EXACT, DW},
    // Two bishops: 6000 - 125 x (king distance + 2 x corner distance) + 2000.
    {"7k/8/8/8/8/8/8/2BBK3 w - - 0 1", RECOGNIZER_LOWER, 6000 - 125 * 7 + 2000},
    {"7k/8/8/8/8/8/8/2BBK3 b - - 0 1", RECOGNIZER_UPPER, -(6000 - 125 * 7 + 2000)},
    {"8/8/8/3k4/8/8/8/2BBK3 w - - 0 1", RECOGNIZER_LOWER, 6000 - 125 * (4 + 6) + 2000},
    {"7k/8/5K2/8/8/8/8/2BB4 w - - 0 1", RECOGNIZER_LOWER, 6000 - 125 * 2 + 2000},
    {"7k/8/5K2/8/8/8/8/2BB4 b - - 0 1", RECOGNIZER_NONE, 0},  // stalemate is near
    {"8/8/8/8/8/3k4/3B4/6KB w - - 0 1", RECOGNIZER_NONE, 0},  // the bishop on d2 hangs
    // Bishop and knight: 6000 - 125 x king distance + 3000 + corner bonus.
    {"7k/8/8/8/8/8/8/1NB1K3 w - - 0 1", RECOGNIZER_LOWER, 6000 - 125 * 7 + 3000 + 500},
    {"7k/8/8/8/8/8/8/1N2KB2 w - - 0 1", RECOGNIZER_LOWER, 6000 - 125 * 7 + 3000 + 300},
    {"7k/8/8/8/8/8/8/1N2KB2 b - - 0 1", RECOGNIZER_UPPER, -(6000 - 125 * 7 + 3000 + 300)},
    {"8/8/8/8/8/3k4/3N4/2B3K1 w - - 0 1", RECOGNIZER_LOWER, 6000 - 125 * 3 + 3000 + 100},
    {"8/8/8/8/8/3k4/3N4/2B3K1 b - - 0 1", RECOGNIZER_NONE, 0},  // the knight hangs
    {"8/8/8/8/8/2Bk4/3N4/6K1 w - - 0 1", RECOGNIZER_NONE, 0},   // two pieces attacked
    {"7k/8/5K2/8/8/8/8/1NB5 b - - 0 1", RECOGNIZER_NONE, 0},    // stalemate is near
    // Bishop against knight.
    {"1n6/8/3k4/8/8/3K4/8/3B4 w - - 0 1", RECOGNIZER_EXACT, DW},
    {"1n6/8/8/8/8/3K4/8/3B3k w - - 0 1", RECOGNIZER_NONE, 0},
    {"1n6/8/3k4/8/8/3K4/8/2BB4 w - - 0 1", RECOGNIZER_NONE, 0},
    // Knights.
    {"8/8/3k4/8/8/3K4/8/1N6 w - - 0 1", RECOGNIZER_EXACT, DW},
    {"8/8/3k4/8/8/3K4/8/1N4N1 b - - 0 1", RECOGNIZER_EXACT, DB},
    {"8/8/3k4/8/8/3K4/8/1N2N1N1 w - - 0 1", RECOGNIZER_NONE, 0},
    {"1n6/8/3k4/8/8/3K4/8/1N6 w - - 0 1", RECOGNIZER_NONE, 0},  // registered, yet no answer
    // Knight against pawns: the knight side cannot win.
    {"8/p7/3k4/8/8/3K4/8/1N6 w - - 0 1", RECOGNIZER_UPPER, DW},
    {"8/p7/3k4/8/8/3K4/8/1N6 b - - 0 1", RECOGNIZER_LOWER, DB},
    {"8/p7/3k4/8/8/3K4/8/1N4N1 w - - 0 1", RECOGNIZER_NONE, 0},
    {"3k4/p7/8/8/8/3K4/8/1N6 w - - 0 1", RECOGNIZER_NONE, 0},
    // Bishop and rook pawn against the bare king.
    {"8/1k6/8/8/P7/8/8/2B1K3 w - - 0 1", RECOGNIZER_EXACT, DW},
    {"8/1k6/8/8/P7/8/P7/2B1K3 b - - 0 1", RECOGNIZER_EXACT, DB},
    {"8/2k5/8/8/P7/8/8/2B1K3 w - - 0 1", RECOGNIZER_NONE, 0},
    {"8/1k6/8/8/P7/8/8/3BK3 w - - 0 1", RECOGNIZER_NONE, 0},  // the right bishop
    {"6k1/8/8/8/7P/8/8/4KB2 b - - 0 1", RECOGNIZER_EXACT, DB},
    {"8/1k6/8/8/P6P/8/8/2B1K3 w - - 0 1", RECOGNIZER_NONE, 0},
    // Bishop and rook pawn against pawns: a lower bound whichever side is to move.
    {"8/1k6/8/7p/P7/8/8/2B1K3 w - - 0 1", RECOGNIZER_LOWER, DW},
    {"8/1k6/8/7p/P7/8/8/2B1K3 b - - 0 1", RECOGNIZER_LOWER, DB},
    {"8/2k5/8/7p/P7/8/8/2B1K3 w - - 0 1", RECOGNIZER_NONE, 0},
    // Bishop against pawns: the bishop side cannot win.
    {"8/8/3k4/p7/8/8/8/2B1K3 w - - 0 1", RECOGNIZER_UPPER, DW},
    {"8/8/3k4/p7/8/8/8/2B1K3 b - - 0 1", RECOGNIZER_LOWER, DB},
    {"8/8/3k4/p7/8/8/8/2BBK3 w - - 0 1", RECOGNIZER_NONE, 0},
    {"3k4/8/8/p7/8/8/8/2B1K3 w - - 0 1", RECOGNIZER_NONE, 0},
    // Unregistered material, including pairs whose slot a registered pair shares.
    {"8/8/3k4/8/8/3K4/8/R7 w - - 0 1", RECOGNIZER_NONE, 0},
    {"8/8/3k4/8/8/3K4/P7/8 w - - 0 1", RECOGNIZER_NONE, 0},
    {"8/8/3k4/8/8/3K4/8/Q7 w - - 0 1", RECOGNIZER_NONE, 0},
    {"8/p7/3k4/8/8/3K4/8/1NB5 w - - 0 1", RECOGNIZER_NONE, 0},
    {"8/1k6/8/8/P7/8/8/2B1K1b1 w - - 0 1", RECOGNIZER_NONE, 0},  // slot of bishop v pawn
    {"8/p7/3k4/8/8/3K4/8/1N4n1 w - - 0 1", RECOGNIZER_NONE, 0},  // slot of knight v pawns
    {"8/8/3k4/8/8/3K4/8/1nbB4 w - - 0 1", RECOGNIZER_NONE, 0},   // slot of bishop v knight
};

// The colour-mirrored text: ranks reversed, colours of the men and the side to move exchanged.
std::string MirrorFen(const std::string& fen) {
    const std::size_t boardEnd = fen.find(' ');
    const std::string board = fen.substr(0, boardEnd);
    std::string mirrored;
    std::size_t end = board.size();
    while (true) {
        const std::size_t start = board.rfind('/', end - 1);
        const std::size_t first = start == std::string::npos ? 0 : start + 1;
        for (std::size_t i = first; i < end; ++i) {
            const char c = board[i];
            mirrored += std::isupper(static_cast<unsigned char>(c))   ? char(std::tolower(c))
                        : std::islower(static_cast<unsigned char>(c)) ? char(std::toupper(c))
                                                                      : c;
        }
        if (start == std::string::npos) break;
        mirrored += '/';
        end = start;
    }
    return mirrored + (fen[boardEnd + 1] == 'w' ? " b" : " w") + " - - 0 1";
}

class Recognizers : public ::testing::Test {
  protected:
    void SetUp() override { RegisterRecognizers(); }

    // What a draw is worth to each side to move, as the search hands it to the probe.
    int drawValue[2] = {0, 0};

    void Check(const std::string& fen, const RecognizerCase& c) {
        Position* pos = NewPositionFromFen(fen.c_str(), false);
        ASSERT_NE(pos, nullptr) << fen;
        int score = UNSET;
        EXPECT_EQ(RecognizerProbe(*pos, drawValue[pos->side], score), c.code) << fen;
        EXPECT_EQ(score, c.code == RECOGNIZER_NONE ? UNSET : c.score) << fen;
        FreePosition(pos);
    }
};

TEST_F(Recognizers, AnswerTheExamplePositions) {
    drawValue[WHITE] = DW;
    drawValue[BLACK] = DB;
    for (const RecognizerCase& c : cases) Check(c.fen, c);
}

// The mirrored position with the draw values exchanged must give the very same answer.
TEST_F(Recognizers, AnswerMirroredPositionsAlike) {
    drawValue[WHITE] = DB;
    drawValue[BLACK] = DW;
    for (const RecognizerCase& c : cases) Check(MirrorFen(c.fen), c);
}

// With bishops of both colours the light one picks the corner: mirroring exchanges the colours
// of the squares, so here the mirrored position does not give the mirrored answer.
TEST_F(Recognizers, LightBishopPicksTheCornerWhenThereAreBoth) {
    Check("7k/8/8/8/8/8/8/1NB1KB2 w - - 0 1", {"", RECOGNIZER_LOWER, 9000 - 125 * 7 + 3000 + 300});
    Check("1nb1kb2/8/8/8/8/8/8/7K b - - 0 1", {"", RECOGNIZER_LOWER, 9000 - 125 * 7 + 3000 + 500});
}

TEST_F(Recognizers, MirrorFenExchangesColours) {
    EXPECT_EQ(MirrorFen("7k/8/8/8/8/8/8/1N2KB2 w - - 0 1"), "1n2kb2/8/8/8/8/8/8/7K b - - 0 1");
}

TEST_F(Recognizers, PairsAreSymmetricAndNeverHoldARook) {
    constexpr int ROOK_SIGNATURE = MaterialSignature(false, false, false, true, false);
    EXPECT_EQ(ROOK_SIGNATURE, 8);
    EXPECT_EQ(MaterialSignature(true, true, true, true, true), 31);
    int registered = 0;
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            const Recognizer ab = FindRecognizer(a, b);
            EXPECT_EQ(ab, FindRecognizer(b, a)) << a << " " << b;
            if (ab == nullptr) continue;
            ++registered;
            EXPECT_EQ(a & ROOK_SIGNATURE, 0);
        }
    }
    // Ordered pairs: the two pairs of equal signatures once, the eight others in both orders.
    EXPECT_EQ(registered, 2 + 2 * 8);
}

TEST_F(Recognizers, RegisteringAgainStartsFromEmptyTables) {
    RegisterRecognizer(FindRecognizer(0, 0), 8, 0);
    ASSERT_NE(FindRecognizer(8, 0), nullptr);
    RegisterRecognizers();
    EXPECT_EQ(FindRecognizer(8, 0), nullptr);
    EXPECT_EQ(FindRecognizer(0, 8), nullptr);
}

}  // namespace
