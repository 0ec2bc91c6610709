#include "board/perft.h"

#include "board/movegen.h"

std::uint64_t Perft(Position& pos, int depth) {
    if (depth <= 0) return 1;
    Move list[MAX_MOVES];
    const int n = GenerateLegalMoves(pos, list);
    if (depth == 1) return static_cast<std::uint64_t>(n);  // the last ply is counted, not played
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        MakeMove(pos, list[i]);
        total += Perft(pos, depth - 1);
        UnmakeMove(pos, list[i]);
    }
    return total;
}
