#include "egtb/tablebase.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "base/console.h"
#include "base/text.h"
#include "board/bitboard.h"
#include "egtb/component.h"

namespace {

constexpr int TB_PATH_SIZE = 1024;
constexpr int TB_NO_EP_SQUARE = 64;
constexpr std::size_t BYTES_PER_MB = 1048576;

// State: written by TbInit only.
char tbPath[TB_PATH_SIZE] = "tb";
int tbCacheMB = 1;
int tbMaxPieces = 0;

// Three slots per type from pawn to queen, ascending squares, then the king.
void FillSquares(const Position& pos, int colour, int* counts, int* squares) {
    for (int type = PAWN; type <= QUEEN; ++type) {
        Bitboard set = pos.pieces[colour][type];
        counts[type - PAWN] = PopCount(set);
        for (int slot = 0; set != 0 && slot < 3; ++slot) {
            squares[3 * (type - PAWN) + slot] = PopFirstSquare(set);
        }
    }
    squares[TB_SQUARE_SLOTS - 1] = pos.kingSquare[colour];
}

}  // namespace

void TbInit(const char* path, int cacheMB, bool lookInSystem) {
    if (cacheMB > 0) tbCacheMB = cacheMB;
    CopyCut(tbPath, sizeof tbPath, path);
    // The square lists of a query have room for five men, whatever a component may serve.
    tbMaxPieces = std::min(TbInitialisePaths(tbPath), TB_MAX_MEN);
    for (const char* directory : TB_SYSTEM_DIRECTORIES) {
        if (!lookInSystem || tbMaxPieces > 0) break;
        tbMaxPieces = std::min(TbInitialisePaths(directory), TB_MAX_MEN);
        if (tbMaxPieces > 0) CopyCut(tbPath, sizeof tbPath, directory);
    }
    // Without memory for the cache the component keeps the buffer it had.
    const std::size_t size = static_cast<std::size_t>(tbCacheMB) * BYTES_PER_MB;
    if (void* buffer = std::malloc(size)) TbSetCacheBuffer(buffer, size);
    Print(2, "EGTB : %d\n", tbMaxPieces);
    if (tbMaxPieces > 0) Print(2, "EGTB path : %s\n", tbPath);
}

const char* TbPathInForce(const char* path, bool lookInSystem) {
    if (!lookInSystem || TbPathHoldsTables(path)) return path;
    for (const char* directory : TB_SYSTEM_DIRECTORIES)
        if (TbPathHoldsTables(directory)) return directory;
    return path;
}

int TbMaxPieces() {
    return tbMaxPieces;
}

const char* TbPath() {
    return tbPath;
}

int TbProbe(const Position& pos, int& score, int ply, int drawScore, TbStats& stats) {
    if (PopCount(Occupied(pos)) > tbMaxPieces) return 0;
    ++stats.tbProbeCount;
    int counts[10] = {};
    int squares[2][TB_SQUARE_SLOTS] = {};
    FillSquares(pos, WHITE, counts, squares[WHITE]);
    FillSquares(pos, BLACK, counts + 5, squares[BLACK]);
    int table = TbFindTable(counts);
    if (table == 0) return 0;
    const int toMove = static_cast<int>(pos.side);
    int side = toMove;
    int invert = 0;
    const int* first = squares[WHITE];
    const int* second = squares[BLACK];
    if (table < 0) {
        table = -table;
        side = 1 - toMove;
        invert = 1;
        first = squares[BLACK];
        second = squares[WHITE];
    }
    if (TbTableAvailable(table, side) == 0) return 0;
    const int ep = pos.epSquare != 0 ? static_cast<int>(pos.epSquare) : TB_NO_EP_SQUARE;
    const std::int64_t index = TbComputeIndex(table, side, first, second, ep, invert);
    const int value = TbReadValue(table, side, index);
    if (value == TB_UNKNOWN) return 0;
    score = TbValueToScore(value, ply, drawScore);
    ++stats.tbHits;
    return 1;
}

int TbValueToScore(int value, int ply, int drawScore) {
    // A win in n moves mates on ply ply + 2n - 1 from the root, a loss in n is mated on ply + 2n.
    if (value > 0) return 2 * value - ply + 262147;
    if (value < 0) return 2 * value + ply - 262148;
    return drawScore;
}
