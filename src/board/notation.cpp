#include "board/notation.h"

#include <cstdlib>

#include "base/settings.h"
#include "board/movegen.h"
#include "board/rules.h"

namespace {

char FileLetter(int sq) {
    return static_cast<char>('a' + FileOf(sq));
}
char RankDigit(int sq) {
    return static_cast<char>('1' + RankOf(sq));
}

bool IsFileLetter(char c) {
    return c >= 'a' && c <= 'h';
}
bool IsRankDigit(char c) {
    return c >= '1' && c <= '8';
}

bool StartsWith(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text != *prefix) return false;
    }
    return true;
}

bool IsLongCastlingText(const char* text) {
    return StartsWith(text, "O-O-O") || StartsWith(text, "o-o-o") || StartsWith(text, "0-0-0");
}

bool IsShortCastlingText(const char* text) {
    return StartsWith(text, "O-O") || StartsWith(text, "o-o") || StartsWith(text, "0-0");
}

Move AllowedCastling(const Position& pos, Move castle) {
    return CastlingAllowed(pos, castle) ? castle : 0;
}

// The promotion letters of coordinate moves, indexed by piece type.
constexpr const char* coordinateLetters = " pnbrqk";

// Writes from, to and the promotion letter.
const char* CoordinateText(char* buffer, Move move) {
    int from = MoveFrom(move);
    int to = MoveTo(move);
    int length = 0;
    buffer[length++] = FileLetter(from);
    buffer[length++] = RankDigit(from);
    buffer[length++] = FileLetter(to);
    buffer[length++] = RankDigit(to);
    if (int promoted = PromotionPiece(move); promoted != 0)
        buffer[length++] = coordinateLetters[promoted];
    buffer[length] = '\0';
    return buffer;
}

// A piece letter of a move: a pawn move names no piece.
int PieceTypeFromLetter(char c) {
    return c == 'P' ? NO_PIECE : PieceTypeOfLetter(c);
}

Move PromotionFlag(int type) {
    switch (type) {
        case QUEEN:
            return MOVE_PROMO_QUEEN;
        case ROOK:
            return MOVE_PROMO_ROOK;
        case BISHOP:
            return MOVE_PROMO_BISHOP;
        case KNIGHT:
            return MOVE_PROMO_KNIGHT;
        default:
            return 0;
    }
}

// The fifth character of a coordinate promotion, in either case.
Move CoordinatePromotion(char c) {
    switch (c) {
        case 'Q':
        case 'q':
            return MOVE_PROMO_QUEEN;
        case 'R':
        case 'r':
            return MOVE_PROMO_ROOK;
        case 'N':
        case 'n':
            return MOVE_PROMO_KNIGHT;
        case 'B':
        case 'b':
            return MOVE_PROMO_BISHOP;
        default:
            return 0;
    }
}

// What an algebraic text asks for; -1 where it names no file or rank.
struct SanRequest {
    int type = NO_PIECE;
    int firstFile = -1;
    int lastFile = -1;
    int firstRank = -1;
    int lastRank = -1;
    Move promotion = 0;
};

bool ReadSanText(const char* text, SanRequest& request) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '#' || *c == '+' || *c == 'x') continue;
        if (IsRankDigit(*c)) {
            request.firstRank = request.lastRank;
            request.lastRank = *c - '1';
        } else if (IsFileLetter(*c)) {
            request.firstFile = request.lastFile;
            request.lastFile = *c - 'a';
        } else if (int type = PieceTypeFromLetter(*c); type != NO_PIECE) {
            request.type = type;
        } else if (*c == '=') {
            int promoted = PieceTypeFromLetter(c[1]);
            if (promoted == NO_PIECE || promoted == KING) return false;
            request.promotion = PromotionFlag(promoted);
            ++c;
        } else {
            return false;
        }
    }
    if (request.type == NO_PIECE) request.type = PAWN;
    return true;
}

bool MatchesRequest(const Position& pos, Move move, const SanRequest& request) {
    int from = MoveFrom(move);
    int to = MoveTo(move);
    if (std::abs(pos.board[from]) != request.type) return false;
    if (FileOf(to) != request.lastFile || RankOf(to) != request.lastRank) return false;
    if (request.firstFile >= 0 && FileOf(from) != request.firstFile) return false;
    if (request.firstRank >= 0 && RankOf(from) != request.firstRank) return false;
    if (request.promotion != 0 && (move & MOVE_PROMO_ANY) != request.promotion) return false;
    return true;
}

}  // namespace

// The promotion letter in lower case, as both protocols write it: clients built on common chess
// libraries refuse e7e8Q. Input takes either case. Castling in Fischer random chess cannot be
// the king's move alone, which may be an ordinary king move or none: UCI writes the king taking
// its own rook, xboard the castling text.
const char* MoveToText(const Position& pos, Move move) {
    static char buffer[8];
    if ((move & MOVE_CASTLE_ANY) && pos.chess960) {
        if (!protocol.uciMode) return (move & MOVE_CASTLE_SHORT) ? "O-O" : "O-O-O";
        const int from = MoveFrom(move), rook = CastlingRookFrom(move);
        return CoordinateText(buffer, MakeMoveWord(from, rook));
    }
    return CoordinateText(buffer, move);
}

const char* MoveToSan(Position& pos, Move move) {
    static char buffer[16];
    int from = MoveFrom(move);
    int to = MoveTo(move);
    int side = static_cast<int>(pos.side);
    int type = std::abs(pos.board[from]);
    int length = 0;

    // Castling.
    if (move & MOVE_CASTLE_LONG) {
        for (const char* c = "O-O-O"; *c != '\0'; ++c) buffer[length++] = *c;
    } else if (move & MOVE_CASTLE_SHORT) {
        for (const char* c = "O-O"; *c != '\0'; ++c) buffer[length++] = *c;
    } else if (type == PAWN) {
        // Pawn moves: en passant gets no mark of its own.
        if (move & (MOVE_CAPTURE | MOVE_EN_PASSANT)) {
            buffer[length++] = FileLetter(from);
            buffer[length++] = 'x';
        }
        buffer[length++] = FileLetter(to);
        buffer[length++] = RankDigit(to);
        if (int promoted = PromotionPiece(move); promoted != 0) {
            buffer[length++] = '=';
            buffer[length++] = pieceLetters[promoted];
        }
    } else {
        // Piece letter and disambiguation against the rivals that could legally go there.
        buffer[length++] = pieceLetters[type];
        Bitboard rivals = pos.attacksTo[to] & pos.pieces[side][type] & ~SquareBit(from);
        bool ambiguous = false;
        bool sameFile = false;
        bool sameRank = false;
        while (rivals != 0) {
            int rivalFrom = PopFirstSquare(rivals);
            Move rival = MakeMoveWord(rivalFrom, to, pos.board[to] != 0 ? MOVE_CAPTURE : 0);
            MakeMove(pos, rival);
            bool legal = !InCheck(pos, side);
            UnmakeMove(pos, rival);
            if (!legal) continue;
            ambiguous = true;
            sameFile = sameFile || FileOf(rivalFrom) == FileOf(from);
            sameRank = sameRank || RankOf(rivalFrom) == RankOf(from);
        }
        if (ambiguous) {
            if (!sameFile) {
                buffer[length++] = FileLetter(from);
            } else if (!sameRank) {
                buffer[length++] = RankDigit(from);
            } else {
                buffer[length++] = FileLetter(from);
                buffer[length++] = RankDigit(from);
            }
        }
        // Capture mark and destination.
        if (move & MOVE_CAPTURE) buffer[length++] = 'x';
        buffer[length++] = FileLetter(to);
        buffer[length++] = RankDigit(to);
    }

    // Check or mate mark.
    MakeMove(pos, move);
    if (InCheck(pos, static_cast<int>(pos.side))) {
        buffer[length++] = GenerateLegalMoves(pos, nullptr) != 0 ? '+' : '#';
    }
    UnmakeMove(pos, move);
    buffer[length] = '\0';
    return buffer;
}

Move ParseCoordinateMove(Position& pos, const char* text) {
    int side = static_cast<int>(pos.side);
    // Castling written as such; a refused king-side text may still read as coordinates.
    if (IsLongCastlingText(text))
        return AllowedCastling(pos, CastlingMove(pos, side, MOVE_CASTLE_LONG));
    const Move shortCastling = CastlingMove(pos, side, MOVE_CASTLE_SHORT);
    if (IsShortCastlingText(text) && CastlingAllowed(pos, shortCastling)) return shortCastling;

    // Too short a text; and every legal-move test makes moves, which needs history room.
    if (text[0] == '\0' || text[1] == '\0' || text[2] == '\0' || text[3] == '\0') return 0;
    if (!HistoryHasRoom(pos)) return 0;
    // Unchecked characters would alias other squares: a9a1 would read as a1b1.
    if (!IsFileLetter(text[0]) || !IsRankDigit(text[1]) || !IsFileLetter(text[2]) ||
        !IsRankDigit(text[3])) {
        return 0;
    }
    Move list[MAX_MOVES];
    int count = GenerateLegalMoves(pos, list);

    // The first legal move on these squares; a promotion needs its piece letter. In Fischer
    // random chess castling also reads as the king taking its own rook.
    int from = (text[0] - 'a') + 8 * (text[1] - '1');
    int to = (text[2] - 'a') + 8 * (text[3] - '1');
    Move squares = static_cast<Move>(from + 64 * to);
    for (int i = 0; i < count; ++i) {
        const bool takesRook = pos.chess960 && (list[i] & MOVE_CASTLE_ANY) &&
                               MoveFrom(list[i]) == from && CastlingRookFrom(list[i]) == to;
        if ((list[i] & 0xFFF) != squares && !takesRook) continue;
        if ((list[i] & MOVE_PROMO_ANY) == 0) return list[i];
        Move promotion = CoordinatePromotion(text[4]);
        if (promotion == 0) return 0;
        Move wanted = (list[i] & ~MOVE_PROMO_ANY) | promotion;
        for (int j = i; j < count; ++j) {
            if (list[j] == wanted) return wanted;
        }
        return 0;
    }
    // No match.
    return 0;
}

Move ParseSanMove(Position& pos, const char* text) {
    int side = static_cast<int>(pos.side);
    // Castling; whatever follows the castling text is ignored.
    if (IsLongCastlingText(text))
        return AllowedCastling(pos, CastlingMove(pos, side, MOVE_CASTLE_LONG));
    if (IsShortCastlingText(text))
        return AllowedCastling(pos, CastlingMove(pos, side, MOVE_CASTLE_SHORT));

    // Every legal-move test makes moves, which needs room in the history.
    if (!HistoryHasRoom(pos)) return 0;
    Move list[MAX_MOVES];
    int count = GeneratePseudoLegalMoves(pos, list);
    if (count == 0) return 0;

    // Pawn-capture shorthand such as "ed".
    if (IsFileLetter(text[0]) && IsFileLetter(text[1]) && text[2] == '\0') {
        for (int i = 0; i < count; ++i) {
            Move move = list[i];
            if (std::abs(pos.board[MoveFrom(move)]) != PAWN) continue;
            if ((move & (MOVE_CAPTURE | MOVE_EN_PASSANT)) == 0) continue;
            if (FileOf(MoveFrom(move)) != text[0] - 'a' || FileOf(MoveTo(move)) != text[1] - 'a') {
                continue;
            }
            if (IsMoveLegal(pos, move)) return move;
        }
        return 0;
    }

    // Read the text.
    SanRequest request;
    if (!ReadSanText(text, request)) return 0;

    // The first legal move in generation order that fits.
    for (int i = 0; i < count; ++i) {
        Move move = list[i];
        if (!MatchesRequest(pos, move, request)) continue;
        if ((move & MOVE_CASTLE_ANY) && !CastlingAllowed(pos, move)) continue;
        if (IsMoveLegal(pos, move)) return move;
    }
    return 0;
}
