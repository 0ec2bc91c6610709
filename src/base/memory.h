// base/memory.h: allocation that the engine cannot do without.
#pragma once
#include <cstddef>

// Says that memory is short and ends the program with status 1.
[[noreturn]] void ExitOutOfMemory();
// Zero-filled memory for count objects of size bytes, or ExitOutOfMemory; release with free.
void* AllocateOrExit(std::size_t count, std::size_t size);
// Zero-filled memory for a large table probed at random, on huge pages where the system offers
// them: each probe then costs no address-translation walk. nullptr when memory is short; release
// with ReleaseTable and the same size.
// hugePages asks the system to back the table with huge pages: fewer misses of the address
// cache for a table that is touched all over, but a first touch then clears 2 MB at once,
// which a table filled lazily by a search's first probes cannot afford.
void* AllocateTable(std::size_t bytes, bool hugePages = true);
// Asks for huge pages for a table that AllocateTable gave without them.
void AdviseHugePages(void* table, std::size_t bytes);
void ReleaseTable(void* table, std::size_t bytes);
