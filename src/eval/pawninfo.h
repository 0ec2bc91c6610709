// eval/pawninfo.h: the pawn-structure facts kept with the pawn score in the pawn hash.
#pragma once
#include <cstdint>

#include "board/bitboard.h"

// PawnInfo::flags: the wings that hold pawns and the structures the pieces and kings look for.
constexpr std::uint32_t FLAG_KING_WING_PAWNS = 1;   // a pawn on the files e to h
constexpr std::uint32_t FLAG_QUEEN_WING_PAWNS = 2;  // a pawn on the files a to d
constexpr std::uint32_t FLAG_WHITE_KING_FIANCHETTO = 4;
constexpr std::uint32_t FLAG_WHITE_QUEEN_FIANCHETTO = 8;
constexpr std::uint32_t FLAG_BLACK_KING_FIANCHETTO = 16;
constexpr std::uint32_t FLAG_BLACK_QUEEN_FIANCHETTO = 32;
constexpr std::uint32_t FLAG_LOCKED_D_PAWNS = 64;  // White pawn d4, Black pawn d5

struct PawnInfo {
    Bitboard passed[2];   // passed pawns per colour
    std::uint32_t flags;  // FLAG_ bits
    // Shelter defects for a king: [0] White and [1] Black on the king side (files f-h),
    // [2] White and [3] Black on the queen side (files a-c).
    std::uint8_t shelter[4];
};
static_assert(sizeof(PawnInfo) == 24);
