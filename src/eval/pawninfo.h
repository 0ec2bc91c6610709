// eval/pawninfo.h: the pawn-structure facts kept with the pawn score in the pawn hash.
#pragma once
#include <cstdint>

#include "board/bitboard.h"

struct PawnInfo {
    Bitboard passed[2];   // passed pawns per colour
    std::uint32_t flags;  // structure flags
    // Shelter defects for a king: [0] White and [1] Black on the king side (files f-h),
    // [2] White and [3] Black on the queen side (files a-c).
    std::uint8_t shelter[4];
};
static_assert(sizeof(PawnInfo) == 24);
