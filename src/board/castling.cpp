#include "board/castling.h"

#include <cstring>

#include "board/geometry.h"
#include "board/move.h"

void SetUpCastling(Position& pos) {
    CastleSetUp& setUp = *pos.castleSetUp;
    std::memset(pos.castleMask, 0xFF, sizeof pos.castleMask);
    for (int right = 0; right < CASTLE_RIGHT_COUNT; ++right) {
        const int colour = right / 2;
        const bool isShort = right % 2 == 0;
        const int king = pos.kingSquare[colour];
        const int rook = pos.castleRook[right];
        const Move move = CastlingMoveOf(right, king, rook);
        const int kingTo = MoveTo(move), rookTo = CastlingRookTo(move);
        pos.castleMove[right] = move;

        // In Fischer random chess the king may stand still or cross its rook's square, the rook
        // the king's; neither of the two blocks the other.
        const Bitboard kingPath = between[king][kingTo] | setMask[kingTo];
        const Bitboard crossed = kingPath | between[rook][rookTo] | setMask[rookTo];
        setUp.empty[right] = crossed & ~(setMask[king] | setMask[rook]);
        setUp.safe[right] = kingPath | setMask[king];

        // A rook beyond the king's target (b1 for the long side) hides it from what stands
        // further out, so the attack maps before the move cannot tell.
        const bool rookOutside =
            isShort ? FileOf(rook) > FileOf(kingTo) : FileOf(rook) < FileOf(kingTo);
        setUp.screened[right] = rookOutside ? beyond[kingTo][rook] : 0;

        pos.castleMask[king] &=
            static_cast<std::uint8_t>(~(castleShortRight[colour] | castleLongRight[colour]));
        pos.castleMask[rook] &= static_cast<std::uint8_t>(~(1u << right));
    }
}
