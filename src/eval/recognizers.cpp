#include "eval/recognizers.h"

#include <array>

#include "board/geometry.h"
#include "eval/masks.h"

namespace {

// State: filled by RegisterRecognizers() at start-up, read-only afterwards. The slot of a
// signature pair (a, b) is (a | b), plus 32 when both are non-zero; bit b of recognizerPairs[a]
// is set when (a, b) was registered in either order.
Recognizer recognizerTable[64];
std::uint32_t recognizerPairs[32];

constexpr int CORNER_DRIVE_WEIGHT = 125;  // per step of king distance or corner distance
constexpr int TWO_BISHOP_BONUS = 2000;
constexpr int BISHOP_KNIGHT_BONUS = 3000;

constexpr int SIGNATURE_PAWN = MaterialSignature(true, false, false, false, false);
constexpr int SIGNATURE_KNIGHT = MaterialSignature(false, true, false, false, false);
constexpr int SIGNATURE_BISHOP = MaterialSignature(false, false, true, false, false);

// The defending king's bonus against a dark-squared bishop (a1 first): the mate can only be
// forced in a corner of the bishop's colour, so the gradient leads there.
constexpr std::array<int, 64> kbnCornerTable = {
    500, 450, 425, 400, 375, 350, 325, 300,  // rank 1
    450, 300, 300, 300, 300, 300, 300, 325,  // rank 2
    425, 300, 100, 100, 100, 100, 300, 350,  // rank 3
    400, 300, 100, 0,   0,   100, 300, 375,  // rank 4
    375, 300, 100, 0,   0,   100, 300, 400,  // rank 5
    350, 300, 100, 100, 100, 100, 300, 425,  // rank 6
    325, 300, 300, 300, 300, 300, 300, 450,  // rank 7
    300, 325, 350, 375, 400, 425, 450, 500,  // rank 8
};

int Slot(int a, int b) {
    return (a | b) + (a != 0 && b != 0 ? 32 : 0);
}

bool OnEdge(int sq) {
    return FileOf(sq) == 0 || FileOf(sq) == 7 || RankOf(sq) == 0 || RankOf(sq) == 7;
}

bool ToMove(const Position& pos, int colour) {
    return pos.side == static_cast<std::uint32_t>(colour);
}

// Kings never stand side by side, so the own king in pieces[c][0] never counts as attacked.
Bitboard AttackedByKing(const Position& pos, int king, int colour) {
    return kingNeighbours[pos.kingSquare[king]] & pos.pieces[colour][0];
}

int BareKings(const Position&, int drawScore, int& score) {
    score = drawScore;
    return RECOGNIZER_EXACT;
}

int BishopsOnly(const Position& pos, int drawScore, int& score) {
    const int strong = pos.pieceTypes[WHITE] != 0 ? WHITE : BLACK;
    const int weak = strong ^ 1;
    const Bitboard bishops = pos.pieces[strong][BISHOP];
    // Bishops of one colour cannot mate.
    if (PopCount(bishops) == 1 || (bishops & lightSquares) == 0 || (bishops & darkSquares) == 0) {
        score = drawScore;
        return RECOGNIZER_EXACT;
    }
    // A bishop may fall.
    if (AttackedByKing(pos, weak, strong) != 0) return RECOGNIZER_NONE;
    const int distance = Distance(pos.kingSquare[WHITE], pos.kingSquare[BLACK]);
    // Possibly stalemate.
    if (ToMove(pos, weak) && OnEdge(pos.kingSquare[weak]) && distance == 2) return RECOGNIZER_NONE;
    // Drive the weak king toward any corner (the corner distance equals EdgeDistance).
    const int s = pos.material[strong] -
                  CORNER_DRIVE_WEIGHT * (distance + 2 * EdgeDistance(pos.kingSquare[weak])) +
                  TWO_BISHOP_BONUS;
    if (ToMove(pos, strong)) {
        score = s;
        return RECOGNIZER_LOWER;
    }
    score = -s;
    return RECOGNIZER_UPPER;
}

int BishopAndKnight(const Position& pos, int drawScore, int& score) {
    const int kingW = pos.kingSquare[WHITE], kingB = pos.kingSquare[BLACK];
    if (pos.pieceTypes[WHITE] != 0 && pos.pieceTypes[BLACK] != 0) {
        // Minor piece against minor piece: a draw unless a king is caught on the edge.
        if (PopCount(Occupied(pos)) > 4 || OnEdge(kingW) || OnEdge(kingB)) return RECOGNIZER_NONE;
        score = drawScore;
        return RECOGNIZER_EXACT;
    }
    const int strong = pos.pieceTypes[WHITE] != 0 ? WHITE : BLACK;
    const int weak = strong ^ 1;
    const bool weakToMove = ToMove(pos, weak);
    // A piece may fall.
    const Bitboard attacked = AttackedByKing(pos, weak, strong);
    if (attacked != 0 && (weakToMove || PopCount(attacked) > 1)) return RECOGNIZER_NONE;
    const int distance = Distance(kingW, kingB);
    // Possibly stalemate.
    if (weakToMove && OnEdge(pos.kingSquare[weak]) && distance == 2) return RECOGNIZER_NONE;
    // Toward a corner of the bishop's colour; the light bishop decides when there are both.
    const int weakKing = pos.kingSquare[weak];
    const int corner = (pos.pieces[strong][BISHOP] & lightSquares) != 0
                           ? kbnCornerTable[weakKing ^ 7]
                           : kbnCornerTable[weakKing];
    const int s =
        pos.material[strong] - CORNER_DRIVE_WEIGHT * distance + BISHOP_KNIGHT_BONUS + corner;
    if (!weakToMove) {
        score = s;
        return RECOGNIZER_LOWER;
    }
    score = -s;
    return RECOGNIZER_UPPER;
}

int Knights(const Position& pos, int drawScore, int& score) {
    if (pos.pieceTypes[WHITE] != 0 && pos.pieceTypes[BLACK] != 0) return RECOGNIZER_NONE;
    const int strong = pos.pieceTypes[WHITE] != 0 ? WHITE : BLACK;
    if (PopCount(pos.pieces[strong][KNIGHT]) >= 3) return RECOGNIZER_NONE;
    score = drawScore;
    return RECOGNIZER_EXACT;
}

int KnightAgainstPawns(const Position& pos, int drawScore, int& score) {
    const int knightSide = pos.pieces[WHITE][KNIGHT] != 0 ? WHITE : BLACK;
    const int pawnSide = knightSide ^ 1;
    if (PopCount(pos.pieces[knightSide][KNIGHT]) > 1) return RECOGNIZER_NONE;
    // A king on the edge can be mated by a knight with its own pawns in the way.
    if (OnEdge(pos.kingSquare[pawnSide])) return RECOGNIZER_NONE;
    // The knight side cannot win.
    score = drawScore;
    return ToMove(pos, pawnSide) ? RECOGNIZER_LOWER : RECOGNIZER_UPPER;
}

// Rook pawns of x with bishops that do not control the promotion square, and the defending
// king already in front of them.
bool WrongBishopPattern(const Position& pos, int x) {
    const Bitboard pawns = pos.pieces[x][PAWN];
    const Bitboard bishops = pos.pieces[x][BISHOP];
    const int king = pos.kingSquare[x ^ 1];
    const bool kingNearPromotion = x == BLACK ? RankOf(king) <= 1 : RankOf(king) >= 6;
    if (!kingNearPromotion) return false;
    const Bitboard wrongForA = x == BLACK ? lightSquares : darkSquares;
    const Bitboard wrongForH = x == BLACK ? darkSquares : lightSquares;
    if ((pawns & ~fileMask[0]) == 0 && (bishops & ~wrongForA) == 0 && FileOf(king) <= 1)
        return true;
    return (pawns & ~fileMask[7]) == 0 && (bishops & ~wrongForH) == 0 && FileOf(king) >= 6;
}

int BishopAndRookPawn(const Position& pos, int drawScore, int& score) {
    // Bishop and pawns against the bare king.
    if (pos.pieceTypes[WHITE] == 0 || pos.pieceTypes[BLACK] == 0) {
        const int x = pos.pieceTypes[WHITE] != 0 ? WHITE : BLACK;
        if (!WrongBishopPattern(pos, x)) return RECOGNIZER_NONE;
        score = drawScore;
        return RECOGNIZER_EXACT;
    }
    const int bishopSide = pos.pieces[BLACK][BISHOP] != 0 ? BLACK : WHITE;
    const int pawnSide = bishopSide ^ 1;
    // Bishop and pawns against pawns.
    if (pos.pieces[bishopSide][PAWN] != 0) {
        if (!WrongBishopPattern(pos, bishopSide)) return RECOGNIZER_NONE;
        score = drawScore;
        return RECOGNIZER_LOWER;
    }
    // Bishop against pawns: the bishop side cannot win.
    if (PopCount(pos.pieces[bishopSide][BISHOP]) > 1 || OnEdge(pos.kingSquare[pawnSide]))
        return RECOGNIZER_NONE;
    score = drawScore;
    return ToMove(pos, pawnSide) ? RECOGNIZER_LOWER : RECOGNIZER_UPPER;
}

}  // namespace

void RegisterRecognizer(Recognizer function, int a, int b) {
    recognizerTable[Slot(a, b)] = function;
    recognizerPairs[a] |= 1u << b;
    recognizerPairs[b] |= 1u << a;
}

void RegisterRecognizers() {
    for (Recognizer& slot : recognizerTable) slot = nullptr;
    for (std::uint32_t& pairs : recognizerPairs) pairs = 0;
    constexpr int P = SIGNATURE_PAWN, N = SIGNATURE_KNIGHT, B = SIGNATURE_BISHOP;
    RegisterRecognizer(BareKings, 0, 0);
    RegisterRecognizer(BishopsOnly, B, 0);
    RegisterRecognizer(BishopAndKnight, B | N, 0);
    RegisterRecognizer(BishopAndKnight, B, N);
    RegisterRecognizer(Knights, N, 0);
    RegisterRecognizer(Knights, 0, N);
    RegisterRecognizer(Knights, N, N);
    RegisterRecognizer(BishopAndRookPawn, B, P);
    RegisterRecognizer(BishopAndRookPawn, B | P, 0);
    RegisterRecognizer(BishopAndRookPawn, B | P, P);
    RegisterRecognizer(KnightAgainstPawns, N, P);
}

Recognizer FindRecognizer(int a, int b) {
    return ((recognizerPairs[a] >> b) & 1u) != 0 ? recognizerTable[Slot(a, b)] : nullptr;
}

int RecognizerProbe(const Position& pos, int drawScore, int& score) {
    const Recognizer recognizer = FindRecognizer(static_cast<int>(pos.pieceTypes[WHITE]),
                                                 static_cast<int>(pos.pieceTypes[BLACK]));
    if (recognizer == nullptr) return RECOGNIZER_NONE;
    return recognizer(pos, drawScore, score);
}
