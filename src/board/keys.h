// board/keys.h: the hashing keys and the random generator that draws them.
#pragma once
#include <cstdint>

// Filled once by InitHashKeys(), read-only for everyone else. Opening books store keys made
// from these, so the generator, its seed and the drawing order must never change.
extern const std::uint64_t (&pieceKeys)[2][8][64];
extern const std::uint64_t (&epKeys)[64];
extern const std::uint64_t (&castleKeys)[64];
extern const std::uint64_t& sideKey;

void SeedRandom64(std::uint64_t seed);
std::uint64_t Random64();
double RandomUnit();

void InitHashKeys();
