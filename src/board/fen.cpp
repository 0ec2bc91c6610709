#include "board/fen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "base/text.h"
#include "board/castling.h"
#include "board/notation.h"
#include "board/rules.h"

namespace {

constexpr int MAX_EPD_OPERATIONS = 14;
// Bounds for the counters of a FEN, well past any game: a text's nonsense count must not
// overflow the record or the text written back.
constexpr int MAX_FEN_CLOCK = 999;
constexpr int MAX_MOVE_NUMBER = 9999;

// The board code of a FEN piece letter: the type, negated for Black; 0 for no piece letter.
int PieceCode(char c) {
    const int type =
        PieceTypeOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return std::islower(static_cast<unsigned char>(c)) ? -type : type;
}

void PutPiece(Position& pos, int sq, int code) {
    pos.board[sq] = static_cast<std::int8_t>(code);
    pos.pieces[code > 0 ? WHITE : BLACK][0] |= SquareBit(sq);
}

// The end of a field: a space, the end of the line or of the text.
bool FieldEnds(char c) {
    return c == ' ' || c == '\0' || c == '\n' || c == '\r';
}

// Sets end to the index just past the character that ended the board field. False when
// the field is not eight ranks of exactly eight squares each, written with the piece letters,
// the digits 1 to 8 and dashes: a piece on a ninth file or a missing rank would put the pieces
// on other squares than the writer meant.
bool ReadBoardField(Position& pos, const char* text, std::size_t& end) {
    int rank = 7;
    int file = 0;
    std::size_t i = 0;
    for (; !FieldEnds(text[i]); ++i) {
        const char c = text[i];
        if (c == '/') {
            if (file != 8 || --rank < 0) return false;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (c == '-') {
            ++file;
        } else if (int code = PieceCode(c); code != 0) {
            if (file < 8) PutPiece(pos, rank * 8 + file, code);
            ++file;
        } else {
            return false;
        }
        if (file > 8) return false;
    }
    end = text[i] == ' ' ? i + 1 : i;
    return rank == 0 && file == 8;
}

// The castling letters, in any order, each at most once. The rook-file letters of another
// common notation (H and A for the king and queen side) mean the same in standard chess.
bool ReadCastlingField(const char* text, std::size_t& i, std::uint32_t& rights) {
    rights = 0;
    if (text[i] == '-') {
        ++i;
        return FieldEnds(text[i]);
    }
    for (; !FieldEnds(text[i]); ++i) {
        std::uint32_t right = 0;
        switch (text[i]) {
            case 'K':
            case 'H':
                right = CASTLE_WHITE_SHORT;
                break;
            case 'Q':
            case 'A':
                right = CASTLE_WHITE_LONG;
                break;
            case 'k':
            case 'h':
                right = CASTLE_BLACK_SHORT;
                break;
            case 'q':
            case 'a':
                right = CASTLE_BLACK_LONG;
                break;
            default:
                return false;
        }
        if (rights & right) return false;
        rights |= right;
    }
    return true;
}

// The square of the colour's king on its back rank, -1 when none stands there.
int KingOnBackRank(const Position& pos, int colour) {
    const int rank = colour == WHITE ? 0 : 56;
    for (int sq = rank; sq < rank + 8; ++sq)
        if (pos.board[sq] == (colour == WHITE ? KING : -KING)) return sq;
    return -1;
}

// The rook of the colour that the castling letter names on its back rank, -1 when there is none:
// a file letter names the rook on that file (Shredder-FEN); K and Q the outermost rook on the
// king's short or long side (X-FEN).
int CastlingRookOfLetter(const Position& pos, int colour, char letter, int king) {
    const int rank = king & 56;
    const int rookCode = colour == WHITE ? ROOK : -ROOK;
    if (letter == 'k') {
        for (int sq = rank + 7; sq > king; --sq)
            if (pos.board[sq] == rookCode) return sq;
    } else if (letter == 'q') {
        for (int sq = rank; sq < king; ++sq)
            if (pos.board[sq] == rookCode) return sq;
    } else if (letter >= 'a' && letter <= 'h' && pos.board[rank + letter - 'a'] == rookCode) {
        return rank + letter - 'a';
    }
    return -1;
}

// The castling letters of Fischer random chess, in any order, each right at most once. Every
// letter names a rook of its colour on the back rank beside a king standing there: the short right
// for a rook on the king's h-side, the long one for a rook on its a-side. Sets the castling
// rights and their rooks.
bool ReadFischerRandomCastling(Position& pos, const char* text, std::size_t& i) {
    pos.castling = 0;
    if (text[i] == '-') {
        ++i;
        return FieldEnds(text[i]);
    }
    for (; !FieldEnds(text[i]); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalpha(c)) return false;
        const int colour = std::isupper(c) ? WHITE : BLACK;
        const int king = KingOnBackRank(pos, colour);
        if (king < 0) return false;
        const int rook =
            CastlingRookOfLetter(pos, colour, static_cast<char>(std::tolower(c)), king);
        if (rook < 0) return false;
        const int index = rook > king ? castleShortIndex[colour] : castleLongIndex[colour];
        const std::uint32_t right = 1u << index;
        if (pos.castling & right) return false;
        pos.castling |= right;
        pos.castleRook[index] = static_cast<std::uint8_t>(rook);
    }
    return true;
}

std::size_t SkipSpaces(const char* text, std::size_t i) {
    while (text[i] == ' ') ++i;
    return i;
}

// A right is kept only while its king and rook stand at home: castling moves both blindly.
std::uint32_t RightsFromPlacement(const Position& pos, std::uint32_t rights) {
    if (pos.board[E1] != KING || pos.board[H1] != ROOK) rights &= ~CASTLE_WHITE_SHORT;
    if (pos.board[E1] != KING || pos.board[A1] != ROOK) rights &= ~CASTLE_WHITE_LONG;
    if (pos.board[E8] != -KING || pos.board[H8] != -ROOK) rights &= ~CASTLE_BLACK_SHORT;
    if (pos.board[E8] != -KING || pos.board[A8] != -ROOK) rights &= ~CASTLE_BLACK_LONG;
    return rights;
}

// 0 unless the text names an empty square just behind an enemy pawn that has, by its
// placement, just made a double step, with a pawn of the side to move beside that pawn: an
// en-passant capture of anything else would take a piece that is not there.
std::uint32_t EnPassantSquare(const Position& pos, char fileChar, char rankChar) {
    if (fileChar < 'a' || fileChar > 'h') return 0;
    int rank = (pos.side == WHITE) ? 5 : 2;
    if (rankChar != '1' + rank) return 0;
    int target = rank * 8 + (fileChar - 'a');
    int forward = (pos.side == WHITE) ? 8 : -8;
    int enemyPawn = (pos.side == WHITE) ? -PAWN : PAWN;
    if (pos.board[target] != 0 || pos.board[target + forward] != 0) return 0;
    if (pos.board[target - forward] != enemyPawn) return 0;
    // As a move sets it: only where a pawn of the side to move could take, so that the position
    // has the key it has when reached by moves (the book and the hash table find it by that key).
    const int ownPawn = -enemyPawn;
    const int file = fileChar - 'a';
    const bool leftTakes = file > 0 && pos.board[target - forward - 1] == ownPawn;
    const bool rightTakes = file < 7 && pos.board[target - forward + 1] == ownPawn;
    if (!leftTakes && !rightTakes) return 0;
    return static_cast<std::uint32_t>(target);
}

// Chess-possible material only: at most 8 pawns and no more extra pieces than missing pawns
// (promotions). Move lists are sized for such positions; a board of queens would overflow them.
bool MaterialIsPossible(const Position& pos, int colour) {
    int count[7] = {};
    for (int sq = 0; sq < 64; ++sq) {
        int code = pos.board[sq];
        if (code != 0 && (code > 0) == (colour == WHITE)) ++count[std::abs(code)];
    }
    int promoted = std::max(count[KNIGHT] - 2, 0) + std::max(count[BISHOP] - 2, 0) +
                   std::max(count[ROOK] - 2, 0) + std::max(count[QUEEN] - 1, 0);
    return count[KING] == 1 && count[PAWN] <= 8 && promoted <= 8 - count[PAWN];
}

// Move generation steps pawns off the board from the first or last rank.
bool BackRanksHaveNoPawns(const Position& pos) {
    for (int file = 0; file < 8; ++file) {
        if (std::abs(pos.board[file]) == PAWN || std::abs(pos.board[56 + file]) == PAWN) {
            return false;
        }
    }
    return true;
}

// A number field of a FEN (the half-move clock, the full-move number): digits alone. The
// operations of an EPD line that follow the fourth field start with a letter.
bool ReadClockField(const char* fen, std::size_t& i, int& value) {
    std::size_t end = i;
    while (fen[end] >= '0' && fen[end] <= '9') ++end;
    if (end == i || !FieldEnds(fen[end])) return false;
    ReadInteger(fen + i, value);
    i = end;
    return true;
}

// Appends the moves named by the words of one "bm" or "am" operation; a word that is not a
// legal move is stored as 0, which ends the list for its readers.
void ReadEpdMoves(Position& pos, char* words, Move* list, int* count) {
    for (char* word = NextToken(&words, " "); word != nullptr; word = NextToken(&words, " ")) {
        if (*count < EPD_MOVES_CAPACITY) list[(*count)++] = ParseSanMove(pos, word);
    }
    list[*count] = 0;
}

// EPD operations, cut in place from a private copy of the text.
void ReadEpdOperations(Position& pos, const char* rest, EpdMoves& moves) {
    char* copy = static_cast<char*>(AllocateOrExit(std::strlen(rest) + 1, 1));
    std::strcpy(copy, rest);

    char* cursor = copy;
    int bestCount = 0;
    int avoidCount = 0;
    for (int n = 0; n < MAX_EPD_OPERATIONS; ++n) {
        char* operation = NextToken(&cursor, ";");
        if (operation == nullptr) break;
        char* opcode = NextToken(&operation, " ");
        if (opcode == nullptr) continue;
        int number = 0;
        if (std::strcmp(opcode, "bm") == 0) {
            ReadEpdMoves(pos, operation, moves.best, &bestCount);
        } else if (std::strcmp(opcode, "am") == 0) {
            ReadEpdMoves(pos, operation, moves.avoid, &avoidCount);
        } else if (std::strcmp(opcode, "hmvc") == 0 && ReadInteger(operation, number)) {
            pos.history->fifty = std::clamp(number, 0, MAX_FEN_CLOCK);
        } else if (std::strcmp(opcode, "fmvn") == 0 && ReadInteger(operation, number)) {
            pos.setUpMoveNumber =
                static_cast<std::uint16_t>(std::clamp(number, 1, MAX_MOVE_NUMBER));
        }
    }
    std::free(copy);
}

// A new record from FEN or EPD text; the EPD moves go to moves when given.
Position* NewPositionFromText(const char* fen, bool chess960, EpdMoves* moves) {
    auto* pos = static_cast<Position*>(AllocateOrExit(1, sizeof(Position)));
    pos->historyBase =
        static_cast<HistoryEntry*>(AllocateOrExit(HISTORY_SIZE, sizeof(HistoryEntry)));
    pos->history = pos->historyBase;
    pos->castleSetUp = static_cast<CastleSetUp*>(AllocateOrExit(1, sizeof(CastleSetUp)));
    if (!LoadFen(*pos, fen, chess960, moves)) {
        FreePosition(pos);
        return nullptr;
    }
    pos->bookMisses[WHITE] = 3;
    pos->bookMisses[BLACK] = 3;
    return pos;
}

}  // namespace

Position* NewPositionFromFen(const char* fen, bool chess960) {
    return NewPositionFromText(fen, chess960, nullptr);
}

Position* NewPositionFromEpd(const char* epd, bool chess960, EpdMoves& moves) {
    return NewPositionFromText(epd, chess960, &moves);
}

bool SetUpFromFen(Position& pos, const char* fen, bool chess960) {
    Position* fresh = NewPositionFromText(fen, chess960, nullptr);
    if (fresh == nullptr) return false;
    HistoryEntry* const history = pos.historyBase;
    CastleSetUp* const castling = pos.castleSetUp;
    *history = *fresh->historyBase;
    *castling = *fresh->castleSetUp;
    pos = *fresh;
    pos.historyBase = pos.history = history;
    pos.castleSetUp = castling;
    FreePosition(fresh);
    return true;
}

Position* NewGamePosition(bool chess960) {
    Position* pos = NewPositionFromFen(START_FEN, chess960);
    pos->bookMisses[WHITE] = 0;
    pos->bookMisses[BLACK] = 0;
    return pos;
}

bool LoadFen(Position& pos, const char* fen, bool chess960, EpdMoves* moves) {
    if (moves != nullptr) moves->best[0] = moves->avoid[0] = 0;

    // Empty board.
    std::memset(pos.board, 0, sizeof(pos.board));
    pos.pieces[WHITE][0] = 0;
    pos.pieces[BLACK][0] = 0;

    // Board field.
    std::size_t i = 0;
    if (!ReadBoardField(pos, fen, i)) return false;
    i = SkipSpaces(fen, i);

    // Side to move; a missing field reads as White, anything but w or b is no FEN.
    pos.side = fen[i] == 'b' ? BLACK : WHITE;
    if (!FieldEnds(fen[i])) {
        if ((fen[i] != 'w' && fen[i] != 'b') || !FieldEnds(fen[i + 1])) return false;
        ++i;
    }
    i = SkipSpaces(fen, i);

    // Castling rights; a missing field gives none.
    std::memcpy(pos.castleRook, standardCastleRooks, sizeof pos.castleRook);
    pos.castling = 0;
    if (chess960) {
        if (!FieldEnds(fen[i]) && !ReadFischerRandomCastling(pos, fen, i)) return false;
    } else {
        std::uint32_t rights = 0;
        if (!FieldEnds(fen[i]) && !ReadCastlingField(fen, i, rights)) return false;
        pos.castling = RightsFromPlacement(pos, rights);
    }
    i = SkipSpaces(fen, i);

    // En-passant square: a dash or a square; one that no capture can use is dropped.
    pos.epSquare = 0;
    if (fen[i] == '-') {
        if (!FieldEnds(fen[i + 1])) return false;
        ++i;
    } else if (!FieldEnds(fen[i])) {
        if (fen[i] < 'a' || fen[i] > 'h' || fen[i + 1] < '1' || fen[i + 1] > '8' ||
            !FieldEnds(fen[i + 2]))
            return false;
        pos.epSquare = EnPassantSquare(pos, fen[i], fen[i + 1]);
        i += 2;
    }
    i = SkipSpaces(fen, i);

    // The half-move clock and the full-move number, where the text gives them: the fifty-move
    // rule and the numbering of the game go on from them.
    int fifty = 0;
    int moveNumber = 1;
    if (ReadClockField(fen, i, fifty)) {
        i = SkipSpaces(fen, i);
        if (ReadClockField(fen, i, moveNumber)) i = SkipSpaces(fen, i);
    }

    // Only a placement the move generator and the search can handle goes further.
    if (!MaterialIsPossible(pos, WHITE) || !MaterialIsPossible(pos, BLACK) ||
        !BackRanksHaveNoPawns(pos)) {
        return false;
    }

    // Everything else follows from the placement.
    pos.chess960 = chess960;
    ComputeDerivedFields(pos);
    SetUpCastling(pos);
    pos.ply = 0;
    pos.history = pos.historyBase;
    pos.history->fifty = std::clamp(fifty, 0, MAX_FEN_CLOCK);
    pos.setUpMoveNumber = static_cast<std::uint16_t>(std::clamp(moveNumber, 1, MAX_MOVE_NUMBER));
    if (InCheck(pos, static_cast<int>(pos.side ^ 1))) return false;

    if (moves != nullptr) ReadEpdOperations(pos, fen + i, *moves);
    return true;
}

char* WriteFenPlacement(const std::int8_t* board, char* out) {
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = board[rank * 8 + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) *out++ = static_cast<char>('0' + empty);
            empty = 0;
            const char letter = pieceLetters[code > 0 ? code : -code];
            *out++ = code > 0 ? letter : static_cast<char>(letter + ('a' - 'A'));
        }
        if (empty > 0) *out++ = static_cast<char>('0' + empty);
        if (rank > 0) *out++ = '/';
    }
    return out;
}

// X-FEN: K, Q, k and q where the right's rook is the outermost one on its side of the king (as
// in standard chess, where it stands in the corner), its file letter where another rook stands
// further out and the letter would name that one.
char* WriteFenCastling(const Position& pos, char* out) {
    const char* const start = out;
    for (int index = 0; index < CASTLE_RIGHT_COUNT; ++index) {
        if (!(pos.castling & (1u << index))) continue;
        const int colour = index < 2 ? WHITE : BLACK;
        const bool isShort = index % 2 == 0;
        const int rook = pos.castleRook[index];
        const int king = pos.kingSquare[colour];
        const char letter = CastlingRookOfLetter(pos, colour, isShort ? 'k' : 'q', king) == rook
                                ? (isShort ? 'k' : 'q')
                                : static_cast<char>('a' + (rook & 7));
        *out++ = colour == WHITE ? static_cast<char>(std::toupper(letter)) : letter;
    }
    if (out == start) *out++ = '-';
    return out;
}

void PositionToFen(const Position& pos, char* fen) {
    char* out = WriteFenPlacement(pos.board, fen);
    *out++ = ' ';
    *out++ = pos.side == WHITE ? 'w' : 'b';
    *out++ = ' ';
    out = WriteFenCastling(pos, out);
    *out++ = ' ';
    if (pos.epSquare != 0) {
        *out++ = static_cast<char>('a' + pos.epSquare % 8);
        *out++ = static_cast<char>('1' + pos.epSquare / 8);
    } else {
        *out++ = '-';
    }
    std::snprintf(out, static_cast<std::size_t>(fen + FEN_WRITTEN_SIZE - out), " %d %d",
                  std::clamp(pos.history->fifty, 0, MAX_FEN_CLOCK), FullMoveNumber(pos));
}

int FullMoveNumber(const Position& pos) {
    // The number goes up after each move of Black, counted from the side that moved first.
    const int sideAtSetUp = pos.side ^ (pos.ply & 1);
    return pos.setUpMoveNumber + (pos.ply + (sideAtSetUp == BLACK ? 1 : 0)) / 2;
}
