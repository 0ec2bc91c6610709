// board/perft.h: leaf counts of the legal move tree, the proof of move generation.
#pragma once
#include <cstdint>

#include "board/position.h"

// The number of legal move sequences of the given length (1 for depth 0); pos is left as it was.
std::uint64_t Perft(Position& pos, int depth);
