#include "board/position.h"

#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "board/geometry.h"
#include "board/keys.h"

namespace {

// Knights and kings need no chain walk: their targets do not depend on the occupancy.
inline Bitboard LeaperTargets(int type, int sq) {
    return type == KNIGHT ? knightAttacks[sq] : kingNeighbours[sq];
}

}  // namespace

void AddPieceAttacks(Position& pos, int type, int colour, int sq) {
    const Bitboard bit = setMask[sq];
    if (type == PAWN || type == KNIGHT || type == KING) {
        Bitboard targets = type == PAWN ? pawnAttacks[colour][sq] : LeaperTargets(type, sq);
        pos.attacksFrom[sq] = targets;
        while (targets) pos.attacksTo[PopAnySquare(targets)] |= bit;
        return;
    }
    // The squares the chain walk would visit, found from the rays at once: each occupied square
    // on them hides what lies beyond it. Unlike the walk, no step waits on the one before.
    const Bitboard rays = type == BISHOP ? bishopRays[sq]
                          : type == ROOK ? rookRays[sq]
                                         : queenRays[sq];
    Bitboard from = rays;
    for (Bitboard blockers = rays & Occupied(pos); blockers;)
        from &= ~beyond[sq][PopAnySquare(blockers)];
    pos.attacksFrom[sq] = from;
    while (from) pos.attacksTo[PopAnySquare(from)] |= bit;
}

void RemovePieceAttacks(Position& pos, int sq) {
    // attacksFrom[sq] is exactly the set the chain walk would visit under the rule that the
    // occupancy on the piece's rays has not changed since the attacks were added.
    const Bitboard clear = clearMask[sq];
    Bitboard targets = pos.attacksFrom[sq];
    pos.attacksFrom[sq] = 0;
    while (targets) pos.attacksTo[PopAnySquare(targets)] &= clear;
}

void ExtendRaysThrough(Position& pos, int sq) {
    Bitboard lines = pos.attacksTo[sq] & pos.sliders;
    while (lines) {
        const int a = PopFirstSquare(lines);
        const Bitboard bit = setMask[a];
        Bitboard added = 0;
        for (int x = lineNext[a][sq]; x >= 0; x = lineNext[a][x]) {
            added |= setMask[x];
            pos.attacksTo[x] |= bit;
            if (pos.board[x]) break;
        }
        pos.attacksFrom[a] |= added;
    }
}

void CutRaysAt(Position& pos, int sq) {
    Bitboard lines = pos.attacksTo[sq] & pos.sliders;
    while (lines) {
        const int a = PopFirstSquare(lines);
        const Bitboard clear = clearMask[a];
        Bitboard removed = 0;
        for (int x = lineNext[a][sq]; x >= 0; x = lineNext[a][x]) {
            removed |= setMask[x];
            pos.attacksTo[x] &= clear;
            if (pos.board[x]) break;
        }
        pos.attacksFrom[a] &= ~removed;
    }
}

void ComputeDerivedFields(Position& pos) {
    // Clear.
    std::memset(pos.attacksFrom, 0, sizeof pos.attacksFrom);
    std::memset(pos.attacksTo, 0, sizeof pos.attacksTo);
    pos.sliders = 0;
    pos.hashKey = pos.pawnKey = 0;
    for (int c = WHITE; c <= BLACK; ++c) {
        for (int t = PAWN; t <= KING; ++t) pos.pieces[c][t] = 0;
        pos.pieceTypes[c] = 0;
        pos.material[c] = pos.pieceMaterial[c] = 0;
    }

    // Piece sets, material and keys.
    for (int c = WHITE; c <= BLACK; ++c) {
        Bitboard set = pos.pieces[c][0];
        while (set) {
            const int s = PopFirstSquare(set);
            const int t = c == WHITE ? pos.board[s] : -pos.board[s];
            pos.pieces[c][t] |= setMask[s];
            if (isSlider[t]) pos.sliders |= setMask[s];
            pos.material[c] += pieceValue[t];
            pos.hashKey ^= pieceKeys[c][t][s];
            if (t == PAWN)
                pos.pawnKey ^= pieceKeys[c][t][s];
            else
                pos.pieceMaterial[c] += pieceValue[t];
            if (t != KING) pos.pieceTypes[c] |= 1u << (t - 1);
        }
    }

    // Attack maps, once every piece stands on the board.
    for (int c = WHITE; c <= BLACK; ++c) {
        Bitboard set = pos.pieces[c][0];
        while (set) {
            const int s = PopFirstSquare(set);
            AddPieceAttacks(pos, std::abs(pos.board[s]), c, s);
        }
    }

    // Kings and the remaining key parts.
    for (int c = WHITE; c <= BLACK; ++c)
        pos.kingSquare[c] = pos.pieces[c][KING] ? FirstSquare(pos.pieces[c][KING]) : 0;
    pos.hashKey ^= castleKeys[pos.castling & 63] ^ CastleRookKey(pos.castleRook, pos.castling);
    if (pos.side == BLACK) pos.hashKey ^= sideKey;
    // An en-passant square is keyed as a move keys it, in place of the absent square's epKeys[0]:
    // a position set up from a FEN then has the key it has when reached by moves, by which the
    // book and the hash table find it.
    if (pos.epSquare != 0) pos.hashKey ^= epKeys[pos.epSquare & 63] ^ epKeys[0];
}

bool PositionIsConsistent(const Position& pos) {
    Position fresh = pos;
    ComputeDerivedFields(fresh);
    if (std::memcmp(pos.attacksFrom, fresh.attacksFrom, sizeof pos.attacksFrom) != 0) return false;
    if (std::memcmp(pos.attacksTo, fresh.attacksTo, sizeof pos.attacksTo) != 0) return false;
    if (std::memcmp(pos.pieces, fresh.pieces, sizeof pos.pieces) != 0) return false;
    if (pos.sliders != fresh.sliders || pos.pawnKey != fresh.pawnKey) return false;
    for (int c = WHITE; c <= BLACK; ++c) {
        if (pos.material[c] != fresh.material[c] ||
            pos.pieceMaterial[c] != fresh.pieceMaterial[c] ||
            pos.pieceTypes[c] != fresh.pieceTypes[c] || pos.kingSquare[c] != fresh.kingSquare[c])
            return false;
    }
    for (int s = 0; s < 64; ++s) {
        const int code = pos.board[s];
        const int colour = code > 0 ? WHITE : BLACK;
        const bool listed = (pos.pieces[colour][0] & setMask[s]) != 0;
        if ((code != 0) != listed) return false;
    }
    if ((pos.pieces[WHITE][0] & pos.pieces[BLACK][0]) != 0) return false;
    return pos.hashKey == fresh.hashKey;
}

Position* ClonePosition(const Position& pos) {
    auto* copy = static_cast<Position*>(AllocateOrExit(1, sizeof(Position)));
    *copy = pos;
    copy->historyBase =
        static_cast<HistoryEntry*>(AllocateOrExit(HISTORY_SIZE, sizeof(HistoryEntry)));
    // The entries past the current one are unused: a long history is not copied for nothing
    // before every search.
    const std::ptrdiff_t used = pos.history - pos.historyBase + 1;
    std::memcpy(copy->historyBase, pos.historyBase,
                static_cast<std::size_t>(used) * sizeof(HistoryEntry));
    copy->history = copy->historyBase + used - 1;
    copy->castleSetUp = static_cast<CastleSetUp*>(AllocateOrExit(1, sizeof(CastleSetUp)));
    *copy->castleSetUp = *pos.castleSetUp;
    return copy;
}

void FreePosition(Position* pos) {
    if (pos == nullptr) return;
    std::free(pos->historyBase);
    std::free(pos->castleSetUp);
    std::free(pos);
}
