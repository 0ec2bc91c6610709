// book/polyglotkey.h: the hash key that Polyglot book files store for a position.
#pragma once
#include <cstdint>

#include "board/position.h"

// The format's random numbers: 768 for the pieces (kind outermost, in the order black pawn, white
// pawn, black knight, white knight, ... white king; then the square, a1 to h8), 4 for the
// castling rights, 8 for the en-passant file, 1 for White to move.
constexpr int POLYGLOT_RANDOM_COUNT = 781;
constexpr int POLYGLOT_PIECE_OFFSET = 0;
constexpr int POLYGLOT_CASTLE_OFFSET = 768;
constexpr int POLYGLOT_EN_PASSANT_OFFSET = 772;
constexpr int POLYGLOT_TURN_OFFSET = 780;

// State: read-only, the format's fixed numbers (src/book/polyglotrandom.cpp, a made file).
extern const std::uint64_t polyglotRandom[POLYGLOT_RANDOM_COUNT];

// The key of pos in the format: computed from the board, never from the engine's own keys.
std::uint64_t PolyglotKey(const Position& pos);
