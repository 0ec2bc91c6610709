// Helpers shared by the tests that set up positions.
#pragma once
#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "records/setup.h"

// A position for the length of one test.
class Board {
public:
    explicit Board(const char* fen) : pos_(NewPositionFromFen(fen)) {}
    explicit Board(Position* pos) : pos_(pos) {}
    ~Board() { FreePosition(pos_); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    Position& operator*() const { return *pos_; }
    Position* operator->() const { return pos_; }
    Position* get() const { return pos_; }

private:
    Position* pos_;
};

// The square named like "e4".
inline int Square(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// The legal move of pos with these coordinates (and promotion letter), 0 when there is none.
inline Move LegalMove(Position& pos, const char* coordinates) {
    Move list[MAX_MOVES];
    const int count = GenerateLegalMoves(pos, list);
    for (int i = 0; i < count; ++i)
        if (coordinates == std::string(XboardMoveText(list[i]))) return list[i];
    return 0;
}
