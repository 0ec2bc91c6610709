#include "records/setup.h"

#include "base/console.h"
#include "board/movegen.h"
#include "board/rules.h"

void ShowBoard(const Position& pos) {
    static const char* const separator = "\n        +---+---+---+---+---+---+---+---+\n";
    Print(0, "%s", separator);
    for (int rank = 7; rank >= 0; --rank) {
        Print(0, "      %c ", '1' + rank);
        Print(0, "!");
        for (int file = 0; file < 8; ++file) {
            int code = pos.board[rank * 8 + file];
            if (code > 0) {
                Print(0, " %c !", pieceLetters[code]);
            } else if (code < 0) {
                Print(0, "(%c)!", pieceLetters[-code] + ('a' - 'A'));
            } else {
                Print(0, " %c !", ' ');
            }
        }
        Print(0, "%s", separator);
    }
    Print(0, "          a   b   c   d   e   f   g   h\n");
}

const char* GameResultText(Position& pos) {
    // Fifty-move rule.
    if (pos.history->fifty >= 100) return "1/2-1/2 {Draw fifty moves cnt}";
    // The fourth occurrence of the position.
    if (RepetitionCount(pos, true) == 3) return "1/2-1/2 {Draw by repetition}";
    // Looking for a legal move makes moves: a full history leaves the game running.
    if (!HistoryHasRoom(pos)) return nullptr;
    // With a legal move the game goes on (unless the engine resigns, which the shell asks
    // the search about).
    if (GenerateLegalMoves(pos, nullptr) != 0) return nullptr;
    // Stalemate or mate.
    if (!InCheck(pos, static_cast<int>(pos.side))) return "1/2-1/2 {Draw stalemate}";
    return pos.side == BLACK ? "1-0 {White mates}" : "0-1 {Black mates}";
}
