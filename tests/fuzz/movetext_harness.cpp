// Move text in algebraic and coordinate notation. The first line is a FEN text (the initial
// position when it sets up none); every further line is one move word tried on the position
// reached, as the command loop tries an input line. Standard chess and Fischer random chess.
#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "fuzz/harness.h"

namespace {

void CheckMoveText(const std::string& text, bool chess960) {
    std::size_t end = text.find('\n');
    Position* pos = NewPositionFromFen(text.substr(0, end).c_str(), chess960);
    if (pos == nullptr) pos = NewGamePosition(chess960);
    while (end != std::string::npos && HistoryHasRoom(*pos)) {
        const std::size_t start = end + 1;
        end = text.find('\n', start);
        const std::string word = text.substr(start, end == std::string::npos ? end : end - start);
        Move moves[MAX_MOVES];
        const int count = GenerateLegalMoves(*pos, moves);
        for (const Move move :
             {ParseSanMove(*pos, word.c_str()), ParseCoordinateMove(*pos, word.c_str())}) {
            if (move == 0) continue;
            bool legal = false;
            for (int i = 0; i < count && !legal; ++i) legal = moves[i] == move;
            if (!legal) FuzzFailure("move text read as a move that is not legal");
        }
        Move move = ParseSanMove(*pos, word.c_str());
        if (move == 0) move = ParseCoordinateMove(*pos, word.c_str());
        if (move == 0) continue;
        const std::string san = MoveToSan(*pos, move);
        if (ParseSanMove(*pos, san.c_str()) != move) FuzzFailure("SAN does not read back");
        MakeMove(*pos, move);
        if (!PositionIsConsistent(*pos)) FuzzFailure("a move leaves the position inconsistent");
    }
    FreePosition(pos);
}

}  // namespace

void FuzzMoveText(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EngineIo io("");
    CheckMoveText(text, false);
    // Fischer random chess, where castling also reads as the king taking its rook.
    CheckMoveText(text, true);
}
