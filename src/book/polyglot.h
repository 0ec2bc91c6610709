// book/polyglot.h: Polyglot opening books (.bin files): the file read into memory once, the
// probe that plays from it and the listing of its moves.
#pragma once
#include <cstdint>

#include "base/settings.h"
#include "board/move.h"
#include "board/position.h"

constexpr int POLYGLOT_ENTRY_SIZE = 16;

// One entry of the file, which stores it big-endian: key (8 bytes), move (2), weight (2), learn
// (4). The move word holds the destination file and rank in bits 0-5, the origin in bits 6-11
// and the promotion piece in bits 12-14 (0 none, 1 knight, 2 bishop, 3 rook, 4 queen).
struct PolyglotEntry {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
    std::uint32_t learn;
};
static_assert(sizeof(PolyglotEntry) == POLYGLOT_ENTRY_SIZE);

// A book move of a position: the engine's move and the summed weight of the entries naming it
// (64 bits: a file may name one move in any number of entries).
struct PolyglotChoice {
    Move move;
    std::uint64_t weight;
};

// The book file as read. Loaded by LoadPolyglotBook from the file the settings name, and kept
// until another file is set: probes never touch the file again.
struct PolyglotBook {
    PolyglotEntry* entries = nullptr;  // sorted by key; nullptr when the file gave none to play
    long count = 0;
    char path[sizeof Settings::bookFile] = "";  // the file last read
    bool loaded = false;            // path has been read, with or without a usable result
    bool unplayableShown = false;   // an entry naming no legal move has been reported
    std::uint64_t randomState = 0;  // the weighted draw's generator; 0 until it is seeded
};

// State: the one Polyglot book, owned by this topic; written by the loading and the draws only.
extern const PolyglotBook& polyglotBook;

PolyglotEntry DecodePolyglotEntry(const unsigned char* bytes);

// Reads the whole file at path into polyglotBook, replacing what it held. Trouble with the file
// (missing, not a regular file, empty, a tail that is no whole entry, keys out of order, only
// zero weights, too large for memory) is reported once, here, in the form of the protocol in use;
// a file that cannot be played from leaves no entries. True when there are entries to play;
// false, quietly, for the empty path.
bool LoadPolyglotBook(const char* path);
// Forgets the book: no entries, no file.
void FreePolyglotBook();
// Whether a Polyglot book is set (settings.bookFile): it then takes the place of "opening.dat".
bool PolyglotBookSet();
// The book settings.bookFile names, read first unless it is the file already read; true when
// it has entries to play.
bool PolyglotBookReady();

// The engine's castling move for the format's king-takes-own-rook move word (e1h1 for White's
// short castling), or 0 when from and to name no such move in pos.
Move PolyglotCastlingMove(const Position& pos, int from, int to);
// The legal move of pos that the entry's move word names, or 0.
Move PolyglotMoveToMove(Position& pos, std::uint16_t polyglotMove);
// The book moves of pos: each legal move named by the entries of the position's key, once, with
// the weights of its entries summed, in the order of the file. Entries naming no legal move are
// skipped; the first one met is reported. Returns how many; choices holds MAX_MOVES.
int CollectPolyglotMoves(Position& pos, PolyglotChoice* choices);
// With best, the first choice of the highest weight; otherwise the choice into whose share of
// the weights draw (below the total) falls. Weight 0 is never chosen; 0 when nothing can be.
Move ChoosePolyglotMove(int count, const PolyglotChoice* choices, bool best, std::uint64_t draw);
// Restarts the weighted draw's generator from the seed (tests); a fresh run seeds it from the
// clock.
void SeedPolyglotRandom(std::uint64_t seed);
// A book move for pos from the Polyglot book, drawn by weight (the highest with the
// BookBestMove setting), or 0.
Move ProbePolyglotBook(Position& pos);
// Lists the book moves of pos with their weights and shares.
void ShowPolyglotBook(Position& pos);
