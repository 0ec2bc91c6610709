/*
 * Computes the board geometry tables during compilation. RaySquares walks one direction from a
 * square to the board's edge, and the ray-based tables come from it: BuildChains links the walked
 * squares into move-generation order, RaySet merges them into attack sets, and BuildGeometry
 * derives the line tables from them directly. BuildGeometry fills the single-square masks first,
 * because the later steps combine them.
 */
#include "board/geometry.h"

namespace {

// Rank and file step separately, so a walk off the side of the board is caught instead of wrapping
// onto the next rank.
struct Direction {
    int rank;
    int file;
};

constexpr Direction knightDirections[8] = {{1, -2}, {2, -1}, {2, 1},   {1, 2},
                                           {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}};
constexpr Direction kingDirections[8] = {{1, 0}, {0, 1},  {-1, 0}, {0, -1},
                                         {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Direction rookDirections[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr Direction bishopDirections[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

constexpr bool OnBoard(int rank, int file) {
    return rank >= 0 && rank < 8 && file >= 0 && file < 8;
}

// The squares of one ray from sq (or the single leaper target), in walking order.
constexpr int RaySquares(int sq, Direction d, bool slides, int* out) {
    // Stays 0 when the first step already leaves the board; a slider fills at most 7 entries.
    int n = 0;
    int rank = RankOf(sq) + d.rank, file = FileOf(sq) + d.file;
    while (OnBoard(rank, file)) {
        out[n++] = rank * 8 + file;
        if (!slides) break;
        rank += d.rank;
        file += d.file;
    }
    return n;
}

// Joins the rays from each square into one chain ending in -1. An empty square leads further along
// its ray, an occupied one to the start of the next ray. For a rook on 0, the entry for 8 is {16,
// 1}, for 56 it is {1, 1} and for 7 {-1, -1}.
constexpr void BuildChains(GeometryTables& g, int type, const Direction* dirs, int dirCount,
                           bool slides) {
    for (int from = 0; from < 64; ++from) {
        for (int to = 0; to < 64; ++to) g.nextSquare[type][from][to] = {-1, -1};
        int rays[8][8] = {};
        int lengths[8] = {};
        int rayCount = 0;
        for (int d = 0; d < dirCount; ++d) {
            int n = RaySquares(from, dirs[d], slides, rays[rayCount]);
            // An empty ray does not advance rayCount, so the next direction reuses its row and no
            // link points to a missing square.
            if (n > 0) lengths[rayCount++] = n;
        }
        for (int r = 0; r < rayCount; ++r) {
            const std::int8_t nextRay =
                r + 1 < rayCount ? std::int8_t(rays[r + 1][0]) : std::int8_t(-1);
            for (int i = 0; i < lengths[r]; ++i) {
                const std::int8_t following =
                    i + 1 < lengths[r] ? std::int8_t(rays[r][i + 1]) : nextRay;
                g.nextSquare[type][from][rays[r][i]] = {following, nextRay};
            }
        }
        const std::int8_t first = rayCount > 0 ? std::int8_t(rays[0][0]) : std::int8_t(-1);
        // The origin's own entry starts the chain; both links agree, so its occupancy does not
        // matter.
        g.nextSquare[type][from][from] = {first, first};
    }
}

constexpr Bitboard RaySet(int sq, const Direction* dirs, int dirCount, bool slides) {
    Bitboard set = 0;
    int squares[8] = {};
    for (int d = 0; d < dirCount; ++d) {
        int n = RaySquares(sq, dirs[d], slides, squares);
        for (int i = 0; i < n; ++i) set |= SquareBit(squares[i]);
    }
    return set;
}

constexpr GeometryTables BuildGeometry() {
    // Piece types without a BuildChains call keep zeroed links, which read as square 0 and not as
    // the end -1.
    GeometryTables g{};
    for (int s = 0; s < 64; ++s) {
        g.setMask[s] = SquareBit(s);
        g.clearMask[s] = ~g.setMask[s];
    }

    // Next-square chains and line steps.
    BuildChains(g, KNIGHT, knightDirections, 8, false);
    BuildChains(g, BISHOP, bishopDirections, 4, true);
    BuildChains(g, ROOK, rookDirections, 4, true);
    BuildChains(g, QUEEN, kingDirections, 8, true);  // orthogonals first, then diagonals
    BuildChains(g, KING, kingDirections, 8, false);
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) g.lineNext[a][b] = -1;
    // Continues the line from a through b by one square: from 0 through 9 comes 18, and through 63
    // comes -1.
    for (int a = 0; a < 64; ++a) {
        for (const Direction& d : kingDirections) {
            int squares[8] = {};
            int n = RaySquares(a, d, true, squares);
            for (int i = 0; i < n; ++i)
                g.lineNext[a][squares[i]] =
                    i + 1 < n ? std::int8_t(squares[i + 1]) : std::int8_t(-1);
        }
    }

    // Attack sets, lines and masks.
    for (int s = 0; s < 64; ++s) {
        const int file = FileOf(s);
        g.pawnAttacks[WHITE][s] = g.pawnAttacks[BLACK][s] = 0;
        // The file tests stop wrapping: from 8, s + 7 is 15 on the far side of the same rank and
        // is dropped, while 17 is kept.
        if (s + 7 < 64 && file > 0) g.pawnAttacks[WHITE][s] |= g.setMask[s + 7];
        if (s + 9 < 64 && file < 7) g.pawnAttacks[WHITE][s] |= g.setMask[s + 9];
        if (s - 9 >= 0 && file > 0) g.pawnAttacks[BLACK][s] |= g.setMask[s - 9];
        if (s - 7 >= 0 && file < 7) g.pawnAttacks[BLACK][s] |= g.setMask[s - 7];
        g.knightAttacks[s] = RaySet(s, knightDirections, 8, false);
        g.kingNeighbours[s] = RaySet(s, kingDirections, 8, false);
        g.bishopRays[s] = RaySet(s, bishopDirections, 4, true);
        g.rookRays[s] = RaySet(s, rookDirections, 4, true);
        g.queenRays[s] = g.bishopRays[s] | g.rookRays[s];
    }
    for (int a = 0; a < 64; ++a) {
        // Pairs sharing no line keep 0 in both tables; between is also 0 for neighbours, so 0
        // alone does not tell the cases apart.
        for (int b = 0; b < 64; ++b) g.between[a][b] = g.beyond[a][b] = 0;
        for (const Direction& d : kingDirections) {
            int squares[8] = {};
            int n = RaySquares(a, d, true, squares);
            Bitboard passed = 0;
            for (int i = 0; i < n; ++i) {
                // Stored before this square joins passed, so both ends stay out: from 0 to 3,
                // between holds 1 and 2, beyond 4 to 7.
                g.between[a][squares[i]] = passed;
                Bitboard further = 0;
                for (int j = i + 1; j < n; ++j) further |= g.setMask[squares[j]];
                g.beyond[a][squares[i]] = further;
                passed |= g.setMask[squares[i]];
            }
        }
    }
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) g.squareDistance[a][b] = std::int8_t(StepDistance(a, b));
    for (int f = 0; f < 8; ++f) {
        g.fileMask[f] = 0;
        for (int r = 0; r < 8; ++r) g.fileMask[f] |= g.setMask[r * 8 + f];
    }
    for (int f = 0; f < 8; ++f)
        g.adjacentFilesMask[f] = (f > 0 ? g.fileMask[f - 1] : 0) | (f < 7 ? g.fileMask[f + 1] : 0);
    return g;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage, which constexpr alone
// would not.
constexpr GeometryTables geometry = BuildGeometry();
