// egtb/gaviota.cpp: the probing component over the Gaviota tablebase library (distance to mate),
// built instead of egtb/component.cpp when the library is installed.
#include <dirent.h>
#include <fcntl.h>
#include <gtb-probe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "egtb/component.h"
#include "egtb/tablebase.h"

namespace {

// The library puts a table's file name behind the directory in a buffer of tb_MAXPATHLEN bytes:
// a directory must leave room for "/kqrkr.gtb.cp4" and the terminating zero.
constexpr std::size_t MAX_DIRECTORY_LENGTH = tb_MAXPATHLEN - 32;
constexpr int MAX_DIRECTORIES = 64;
// Every table of up to five men, in both colour arrangements, fits.
constexpr int MAX_TABLES = 300;
constexpr int MAX_MEN = 5;
constexpr int FIRST_SCHEME = tb_CP1;
constexpr int LAST_SCHEME = tb_CP4;
constexpr int NO_SQUARE = 64;
constexpr std::uint32_t LARGEST_BLOCK = 16384;
constexpr long HEADER_BYTES = 40;
// The piece letters of a file name, strongest first, as the library spells its tables; a
// counter of the query is indexed by type - PAWN.
constexpr char fileNameLetters[] = "qrbnp";
constexpr int fileNameTypes[] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
constexpr int VALUE_DRAW = 0;
constexpr int VALUE_MATE = 32766;  // mate in one; mated on the board is -VALUE_MATE

// A registered table: the material of the side playing White in it, then of the other side,
// in the order of the query's counters. men is 0 for a damaged file: it still hides the copies
// of later directories, as it does from the library.
struct Table {
    int counts[10];
    int men;
};

// State: written by TbInitialisePaths, read by the probes.
Table tables[MAX_TABLES];
int tableCount = 0;
const char** libraryPaths = nullptr;  // the directory list the library holds while it is on
bool libraryOn = false;
std::size_t cacheBytes = 0;

std::uint32_t Read32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The library trusts a table's header and block offsets: a cut or damaged file makes it read
// outside its buffers. Only a file whose header describes blocks of sane sizes that end exactly
// at the end of the file is handed over; damage inside a block then only fails that block's
// decompression, which the library reports as unknown (except with Huffman blocks, below).
bool TableFileIsSound(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bool sound = false;
    unsigned char header[HEADER_BYTES];
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size >= HEADER_BYTES && std::fread(header, 1, sizeof header, file) == sizeof header) {
            const std::uint32_t blockSize = Read32(header + 8);
            const std::uint32_t tail1 = Read32(header + 16);
            const std::uint32_t tail2 = Read32(header + 24);
            const std::uint32_t offset = Read32(header + 32);
            const bool highWordsClear = Read32(header + 4) == 0 && Read32(header + 12) == 0 &&
                                        Read32(header + 20) == 0 && Read32(header + 28) == 0;
            const std::uint32_t entries = offset >= HEADER_BYTES ? (offset - HEADER_BYTES) / 4 : 0;
            const std::uint32_t blocks = entries > 0 ? entries - 1 : 0;
            sound = highWordsClear && blockSize > 0 && blockSize <= LARGEST_BLOCK &&
                    tail1 < blockSize && tail2 < blockSize && offset % 4 == 0 && blocks >= 2 &&
                    blocks % 2 == 0 && static_cast<long>(offset) <= size;
            std::uint32_t previous = offset;
            for (std::uint32_t i = 0; sound && i < entries; ++i) {
                unsigned char entry[4];
                sound = std::fread(entry, 1, sizeof entry, file) == sizeof entry;
                const std::uint32_t at = sound ? Read32(entry) : 0;
                if (i == 0) {
                    sound = sound && at == offset;
                } else {
                    // A block that does not compress is stored with a few bytes of its own.
                    sound = sound && at > previous && at - previous <= blockSize + 64;
                }
                previous = at;
            }
            sound = sound && static_cast<long>(previous) == size;
        }
    }
    std::fclose(file);
    return sound;
}

// The Huffman decoder of the first compression scheme does not survive a damaged block: it
// reads and writes outside its buffers. A 3-man table in that scheme is read through once, in a
// child process, before it is registered; bigger ones would take too long and are trusted. The
// children of a directory run side by side (see TbInitialisePaths): the settings that name such
// tables wait for them. The child's process id, 0 when no check is needed, -1 when none could
// be started.
pid_t StartHuffmanCheck(const char* directory, const Table& table) {
    if (table.men != 3) return 0;
    int piece = 0;
    while (table.counts[piece] == 0) ++piece;
    const bool whitePiece = piece < 5;
    const auto type = static_cast<unsigned char>(PAWN + piece % 5);
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);  // a decoder caught in a loop fails the table too
        // The library's own complaints about the damage are not the user's concern.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        const char** paths = tbpaths_add(tbpaths_init(), directory);
        tb_init(0, tb_CP1, paths);
        tbcache_init(1 << 20, 0);
        for (unsigned whiteKing = 0; whiteKing < 64; ++whiteKing)
            for (unsigned blackKing = 0; blackKing < 64; ++blackKing)
                for (unsigned square = 0; square < 64; ++square) {
                    if (whiteKing == blackKing || square == whiteKing || square == blackKing)
                        continue;
                    unsigned white[3] = {whiteKing, tb_NOSQUARE, tb_NOSQUARE};
                    unsigned black[3] = {blackKing, tb_NOSQUARE, tb_NOSQUARE};
                    unsigned char whitePieces[3] = {tb_KING, tb_NOPIECE, tb_NOPIECE};
                    unsigned char blackPieces[3] = {tb_KING, tb_NOPIECE, tb_NOPIECE};
                    (whitePiece ? white : black)[1] = square;
                    (whitePiece ? whitePieces : blackPieces)[1] = type;
                    for (unsigned side = 0; side < 2; ++side) {
                        unsigned info = 0;
                        unsigned plies = 0;
                        tb_probe_hard(side, tb_NOSQUARE, tb_NOCASTLE, white, black, whitePieces,
                                      blackPieces, &info, &plies);
                    }
                }
        _exit(0);  // the parent's buffered output must not be written twice
    }
    return child;
}

// Whether the check StartHuffmanCheck started passed.
bool HuffmanCheckPassed(pid_t child) {
    if (child == 0) return true;
    if (child < 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the material of a file name such as "kqkr.gtb.cp4" (the side named first plays White in
// the table), its compression scheme and its number of men. False for any other name, and for
// pieces out of the library's order, which it never writes.
bool ParseTableName(const char* name, Table& table, int& scheme) {
    std::memset(&table, 0, sizeof table);
    const char* c = name;
    for (int side = 0; side < 2; ++side) {
        if (*c++ != 'k') return false;
        int lastLetter = 0;
        for (const char* at; *c != '\0' && (at = std::strchr(fileNameLetters, *c)) != nullptr;
             ++c) {
            const int letter = static_cast<int>(at - fileNameLetters);
            if (letter < lastLetter) return false;
            lastLetter = letter;
            ++table.counts[5 * side + fileNameTypes[letter] - PAWN];
            ++table.men;
        }
    }
    table.men += 2;
    if (table.men > MAX_MEN || std::strncmp(c, ".gtb.cp", 7) != 0) return false;
    c += 7;
    if (*c < '0' + FIRST_SCHEME || *c > '0' + LAST_SCHEME || c[1] != '\0') return false;
    scheme = *c - '0';
    return true;
}

bool SameMaterial(const int* a, const int* b) {
    return std::memcmp(a, b, 10 * sizeof(int)) == 0;
}

// The identifier of the entry for this material, sound or not; 0 when there is none.
int FindRegistered(const int* counts) {
    for (int i = 0; i < tableCount; ++i)
        if (SameMaterial(tables[i].counts, counts)) return i + 1;
    return 0;
}

// A sound table for this material in either colour arrangement.
bool MaterialIsServed(const int* counts) {
    int reversed[10];
    std::memcpy(reversed, counts + 5, 5 * sizeof(int));
    std::memcpy(reversed + 5, counts, 5 * sizeof(int));
    const int table = FindRegistered(counts);
    const int mirrored = FindRegistered(reversed);
    return (table != 0 && tables[table - 1].men > 0) ||
           (mirrored != 0 && tables[mirrored - 1].men > 0);
}

// The directories of the path list, skipping empty items, blanks around the names and names the
// library could not extend into a file name. Returns how many.
int SplitPaths(const char* paths, char directories[][tb_MAXPATHLEN]) {
    int count = 0;
    const char* c = paths != nullptr ? paths : "";
    while (*c != '\0' && count < MAX_DIRECTORIES) {
        const std::size_t length = std::strcspn(c, ",;");
        const char* begin = c;
        const char* end = c + length;
        c = *end != '\0' ? end + 1 : end;
        while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
        while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
        const auto size = static_cast<std::size_t>(end - begin);
        if (size == 0 || size > MAX_DIRECTORY_LENGTH) continue;
        std::memcpy(directories[count], begin, size);
        directories[count][size] = '\0';
        ++count;
    }
    return count;
}

// How many table files of each scheme directory holds; -1 when it cannot be read.
int CountTables(const char* directory, int perScheme[LAST_SCHEME + 1]) {
    DIR* dir = opendir(directory);
    if (dir == nullptr) return -1;
    int total = 0;
    while (const dirent* entry = readdir(dir)) {
        Table table;
        int scheme = 0;
        if (ParseTableName(entry->d_name, table, scheme)) {
            ++perScheme[scheme];
            ++total;
        }
    }
    closedir(dir);
    return total;
}

void StopLibrary() {
    if (libraryOn) {
        tbcache_done();
        tb_done();
    }
    libraryOn = false;
    if (libraryPaths != nullptr) libraryPaths = tbpaths_done(libraryPaths);
    tableCount = 0;
}

// The squares of one side taken from a query list in the order of the library's piece list:
// king first, then the pieces of each type. Returns how many men were added.
int AppendMen(const int* counts, const int* squares, unsigned* libSquares,
              unsigned char* libPieces) {
    int n = 0;
    libSquares[n] = static_cast<unsigned>(squares[TB_SQUARE_SLOTS - 1]);
    libPieces[n++] = tb_KING;
    for (int type = PAWN; type <= QUEEN; ++type)
        for (int slot = 0; slot < counts[type - PAWN]; ++slot) {
            libSquares[n] = static_cast<unsigned>(squares[3 * (type - PAWN) + slot]);
            libPieces[n++] = static_cast<unsigned char>(type);
        }
    libSquares[n] = tb_NOSQUARE;
    libPieces[n] = tb_NOPIECE;
    return n;
}

// An en-passant square is only meaningful behind a pawn of the side not to move that has just
// advanced two squares; the library then also reads the table left after the capture.
bool EnPassantIsSound(const Table& table, int side, unsigned ep, const unsigned* white,
                      const unsigned char* whitePieces, const unsigned* black,
                      const unsigned char* blackPieces) {
    if (ep == NO_SQUARE) return true;
    const bool whiteToMove = side == WHITE;
    if (ep / 8 != (whiteToMove ? 5u : 2u)) return false;
    const unsigned pushed = whiteToMove ? ep - 8 : ep + 8;
    const unsigned* squares = whiteToMove ? black : white;
    const unsigned char* pieces = whiteToMove ? blackPieces : whitePieces;
    bool found = false;
    for (int i = 0; pieces[i] != tb_NOPIECE; ++i)
        found = found || (pieces[i] == tb_PAWN && squares[i] == pushed);
    if (!found) return false;
    // With a pawn to capture it, the table after the capture must be served too.
    const int moverPawns = whiteToMove ? 0 : 5;
    const int otherPawns = whiteToMove ? 5 : 0;
    if (table.counts[moverPawns] == 0) return true;
    int after[10];
    std::memcpy(after, table.counts, sizeof after);
    --after[otherPawns];
    return MaterialIsServed(after);
}

// The index is the query itself, six bits a square in the order the table's material lists
// them, then the en-passant square and the invert flag; TbReadValue decodes it again.
constexpr int EP_BITS = 7;

}  // namespace

bool TbPathHoldsTables(const char* paths) {
    static char directories[MAX_DIRECTORIES][tb_MAXPATHLEN];
    const int directoryCount = SplitPaths(paths, directories);
    for (int d = 0; d < directoryCount; ++d) {
        int perScheme[LAST_SCHEME + 1] = {};
        if (CountTables(directories[d], perScheme) > 0) return true;
    }
    return false;
}

int TbInitialisePaths(const char* paths) {
    StopLibrary();
    static char directories[MAX_DIRECTORIES][tb_MAXPATHLEN];
    const int directoryCount = SplitPaths(paths, directories);

    // The library reads one compression at a time: the first directory holding tables decides
    // which, by the compression most of its files use (the library's default, cp4, on a tie).
    int scheme = 0;
    bool holdsTables[MAX_DIRECTORIES] = {};
    for (int d = 0; d < directoryCount; ++d) {
        int perScheme[LAST_SCHEME + 1] = {};
        holdsTables[d] = CountTables(directories[d], perScheme) > 0;
        if (!holdsTables[d] || scheme != 0) continue;
        for (int s = LAST_SCHEME; s >= FIRST_SCHEME; --s)
            if (scheme == 0 || perScheme[s] > perScheme[scheme]) scheme = s;
    }
    if (scheme == 0) return 0;

    // The library opens a table from the first directory that holds its file, so that copy
    // alone decides whether the table is registered.
    int largest = 0;
    libraryPaths = tbpaths_init();
    for (int d = 0; d < directoryCount && libraryPaths != nullptr; ++d) {
        if (!holdsTables[d]) continue;
        libraryPaths = tbpaths_add(libraryPaths, directories[d]);
        DIR* dir = opendir(directories[d]);
        if (dir == nullptr) continue;
        pid_t checks[MAX_TABLES] = {};
        const int first = tableCount;
        while (const dirent* entry = readdir(dir)) {
            Table table;
            int fileScheme = 0;
            if (!ParseTableName(entry->d_name, table, fileScheme) || fileScheme != scheme) continue;
            if (tableCount >= MAX_TABLES || FindRegistered(table.counts) != 0) continue;
            char file[tb_MAXPATHLEN + 64];
            std::snprintf(file, sizeof file, "%s/%s", directories[d], entry->d_name);
            // A damaged first copy hides the later ones from the library: mark the material
            // taken without registering it.
            tables[tableCount] = table;
            if (!TableFileIsSound(file)) {
                tables[tableCount].men = 0;
            } else if (scheme == tb_CP1) {
                checks[tableCount] = StartHuffmanCheck(directories[d], table);
            }
            ++tableCount;
        }
        closedir(dir);
        for (int t = first; t < tableCount; ++t) {
            if (!HuffmanCheckPassed(checks[t])) tables[t].men = 0;
            largest = std::max(largest, tables[t].men);
        }
    }
    if (libraryPaths == nullptr || largest == 0) {
        StopLibrary();
        return 0;
    }
    tb_init(0, scheme, libraryPaths);
    libraryOn = tb_is_initialized() != 0;
    if (!libraryOn) {
        StopLibrary();
        return 0;
    }
    if (cacheBytes > 0) tbcache_init(cacheBytes, 0);
    return largest;
}

void TbSetCacheBuffer(void* buffer, std::size_t size) {
    // The library allocates and manages its own cache: it gets the size, the buffer is returned.
    std::free(buffer);
    cacheBytes = size;
    if (!libraryOn) return;
    if (tbcache_is_on()) tbcache_done();
    tbcache_init(cacheBytes, 0);
}

int TbFindTable(const int counts[10]) {
    const int table = FindRegistered(counts);
    if (table != 0) return tables[table - 1].men > 0 ? table : 0;
    int reversed[10];
    std::memcpy(reversed, counts + 5, 5 * sizeof(int));
    std::memcpy(reversed + 5, counts, 5 * sizeof(int));
    const int mirrored = FindRegistered(reversed);
    return mirrored != 0 && tables[mirrored - 1].men > 0 ? -mirrored : 0;
}

int TbTableAvailable(int table, int side) {
    // One file holds both sides to move.
    return libraryOn && table >= 1 && table <= tableCount && tables[table - 1].men > 0 &&
           (side == WHITE || side == BLACK);
}

std::int64_t TbComputeIndex(int table, int side, const int* firstSquares, const int* secondSquares,
                            int epSquare, int invert) {
    if (TbTableAvailable(table, side) == 0 || firstSquares == nullptr || secondSquares == nullptr)
        return -1;
    const int* counts = tables[table - 1].counts;
    std::int64_t index = 0;
    const int* lists[2] = {firstSquares, secondSquares};
    for (int colour = 0; colour < 2; ++colour) {
        const int* squares = lists[colour];
        for (int type = PAWN; type <= QUEEN; ++type)
            for (int slot = 0; slot < counts[5 * colour + type - PAWN]; ++slot) {
                const int square = squares[3 * (type - PAWN) + slot];
                if (square < 0 || square > 63) return -1;
                index = index << 6 | square;
            }
        const int king = squares[TB_SQUARE_SLOTS - 1];
        if (king < 0 || king > 63) return -1;
        index = index << 6 | king;
    }
    if (epSquare < 0 || epSquare > NO_SQUARE) return -1;
    return (index << EP_BITS | epSquare) << 1 | (invert != 0 ? 1 : 0);
}

int TbReadValue(int table, int side, std::int64_t index) {
    if (TbTableAvailable(table, side) == 0 || index < 0) return TB_UNKNOWN;
    const Table& material = tables[table - 1];
    const bool invert = (index & 1) != 0;
    // Colour-reversed material is looked up with the board turned over.
    const unsigned flip = invert ? 56 : 0;
    index >>= 1;
    unsigned ep = static_cast<unsigned>(index & ((1 << EP_BITS) - 1));
    if (ep > NO_SQUARE) return TB_UNKNOWN;
    if (ep != NO_SQUARE) ep ^= flip;
    index >>= EP_BITS;

    // Unpack from the last square packed, back to the first.
    int squares[2][TB_SQUARE_SLOTS] = {};
    for (int colour = 1; colour >= 0; --colour) {
        squares[colour][TB_SQUARE_SLOTS - 1] = static_cast<int>((index & 63) ^ flip);
        index >>= 6;
        for (int type = QUEEN; type >= PAWN; --type)
            for (int slot = material.counts[5 * colour + type - PAWN] - 1; slot >= 0; --slot) {
                squares[colour][3 * (type - PAWN) + slot] = static_cast<int>((index & 63) ^ flip);
                index >>= 6;
            }
    }
    if (index != 0) return TB_UNKNOWN;

    unsigned white[MAX_MEN + 1];
    unsigned black[MAX_MEN + 1];
    unsigned char whitePieces[MAX_MEN + 1];
    unsigned char blackPieces[MAX_MEN + 1];
    AppendMen(material.counts, squares[0], white, whitePieces);
    AppendMen(material.counts + 5, squares[1], black, blackPieces);
    if (!EnPassantIsSound(material, side, ep, white, whitePieces, black, blackPieces))
        return TB_UNKNOWN;

    unsigned info = tb_UNKNOWN;
    unsigned plies = 0;
    if (!tb_probe_hard(static_cast<unsigned>(side), ep, tb_NOCASTLE, white, black, whitePieces,
                       blackPieces, &info, &plies))
        return TB_UNKNOWN;
    if (info == tb_DRAW) return VALUE_DRAW;
    if (info != tb_WMATE && info != tb_BMATE) return TB_UNKNOWN;  // an illegal position
    const bool moverWins = (info == tb_WMATE) == (side == WHITE);
    // The winner mates on an odd ply, the loser is mated on an even one.
    if (moverWins != (plies % 2 == 1) || plies > 2 * VALUE_MATE - 2) return TB_UNKNOWN;
    return moverWins ? VALUE_MATE + 1 - static_cast<int>((plies + 1) / 2)
                     : -VALUE_MATE + static_cast<int>(plies / 2);
}
