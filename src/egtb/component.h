// egtb/component.h: the operations the engine requires of the tablebase probing component.
#pragma once
#include <cstddef>
#include <cstdint>

// Number of entries of a query's square list: three per piece type from pawn to queen, then
// the king.
constexpr int TB_SQUARE_SLOTS = 16;

// Registers the tables along the path list, replacing any earlier registration; returns the
// largest number of men among them (0, 3, 4 or 5).
int TbInitialisePaths(const char* paths);
// Whether a directory of the path list holds files named as tables; reads no table.
bool TbPathHoldsTables(const char* paths);
// Installs buffer (from std::malloc) as the decompression cache; the component owns it from
// then on and releases the buffer it had before.
void TbSetCacheBuffer(void* buffer, std::size_t size);
// counts: White pawns, knights, bishops, rooks, queens, then Black's. 0 when no table covers
// the material; negative when the table is stored for the colour-reversed material.
int TbFindTable(const int counts[10]);
// Non-zero when the file of the table for side to move is registered.
int TbTableAvailable(int table, int side);
std::int64_t TbComputeIndex(int table, int side, const int* firstSquares, const int* secondSquares,
                            int epSquare, int invert);
// The tablebase value at index: 0 draw, 32767 unknown, positive a win, negative a loss.
int TbReadValue(int table, int side, std::int64_t index);
