// FEN and EPD text, as setboard, position fen and the test-suite lines hand it to the engine, read
// as standard chess and as Fischer random chess.
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "fuzz/harness.h"
#include "records/setup.h"

namespace {

// Everything a caller may read of a record must survive a move made and taken back.
bool SameRecord(const Position& a, const Position& b) {
    return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.hashKey == b.hashKey &&
           a.pawnKey == b.pawnKey && a.side == b.side && a.castling == b.castling &&
           a.epSquare == b.epSquare && a.ply == b.ply && a.history == b.history &&
           a.material[0] == b.material[0] && a.material[1] == b.material[1];
}

// The operation lists end within their capacity and hold only moves of the position.
void CheckEpdMoves(const Move* list, const Move* legal, int legalCount) {
    int i = 0;
    for (; i <= EPD_MOVES_CAPACITY && list[i] != 0; ++i) {
        bool found = false;
        for (int j = 0; j < legalCount && !found; ++j) found = legal[j] == list[i];
        if (!found) FuzzFailure("an EPD operation holds a move that is not legal");
    }
    if (i > EPD_MOVES_CAPACITY) FuzzFailure("an EPD move list is not ended");
}

// The position written as FEN text and read back in the same variant is the same position:
// the castling letters the writer chooses name the same rooks.
void CheckFenReadsBack(const Position& pos, bool chess960) {
    char fen[FEN_WRITTEN_SIZE];
    PositionToFen(pos, fen);
    Position* again = NewPositionFromFen(fen, chess960);
    if (again == nullptr) FuzzFailure("the FEN written for a position is refused");
    if (again->hashKey != pos.hashKey || again->castling != pos.castling ||
        std::memcmp(again->castleRook, pos.castleRook, sizeof pos.castleRook) != 0)
        FuzzFailure("the FEN written for a position reads as another");
    FreePosition(again);
}

// One reading of the text: standard chess, or Fischer random chess with its castling texts.
void CheckPosition(const std::string& text, bool chess960) {
    EpdMoves lists;
    Position* pos = chess960 ? NewPositionFromFen(text.c_str(), true)
                             : NewPositionFromEpd(text.c_str(), false, lists);
    if (pos == nullptr) return;
    if (!PositionIsConsistent(*pos)) FuzzFailure("a position set up from text is inconsistent");
    CheckFenReadsBack(*pos, chess960);
    Move moves[MAX_MOVES];
    const int count = GenerateLegalMoves(*pos, moves);
    CheckEpdMoves(lists.best, moves, count);
    CheckEpdMoves(lists.avoid, moves, count);
    ShowBoard(*pos);
    GameResultText(*pos);
    const Position before = *pos;
    for (int i = 0; i < count && HistoryHasRoom(*pos); ++i) {
        const Move move = moves[i];
        // Every legal move reads back from the texts the engine writes for it.
        const std::string san = MoveToSan(*pos, move);
        if (ParseSanMove(*pos, san.c_str()) != move) FuzzFailure("SAN does not read back");
        const std::string coordinate = MoveToText(*pos, move);
        if (ParseCoordinateMove(*pos, coordinate.c_str()) != move) {
            FuzzFailure("coordinate text does not read back");
        }
        MakeMove(*pos, move);
        if (!PositionIsConsistent(*pos)) FuzzFailure("a move leaves the position inconsistent");
        Move replies[MAX_MOVES];
        if (HistoryHasRoom(*pos)) GenerateLegalMoves(*pos, replies);
        GameResultText(*pos);
        UnmakeMove(*pos, move);
        if (!SameRecord(*pos, before)) FuzzFailure("taking a move back does not restore");
    }
    FreePosition(pos);
}

}  // namespace

void FuzzPosition(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EngineIo io("");
    CheckPosition(text, false);
    // Fischer random chess, whose castling text under UCI is the king taking its rook.
    CheckPosition(text, true);
}
