// book/bookfile.h: the opening book file, its 24-byte records and the binary search.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr const char* BOOK_FILE_NAME = "opening.dat";
constexpr int BOOK_RECORD_SIZE = 24;
constexpr int LEARN_NEUTRAL = 50;
constexpr int LEARN_PREFERRED = 100;
constexpr int LEARN_DOUBTFUL = 25;

// One position reached by a book move, with the results of the games that reached it for the side
// that made the move. The file stores the fields little-endian at fixed offsets (key low 0, key
// high 4, learn 8, padding 9, wins 12, losses 16, draws 20); they are read and written one by one,
// so that a book moves between machines of either byte order.
struct BookRecord {
    std::uint32_t keyLow;
    std::uint32_t keyHigh;
    std::uint8_t learn;
    std::uint8_t padding[3];  // 0 from the builder, kept as read when a record is rewritten
    std::uint32_t wins;
    std::uint32_t losses;
    std::uint32_t draws;
};
static_assert(sizeof(BookRecord) == BOOK_RECORD_SIZE);

struct BookFile {
    std::FILE* file = nullptr;
    long count = 0;       // records in the file: its size / 24, a tail is ignored
    BookRecord record{};  // the record last read
};

inline std::uint64_t BookKey(const BookRecord& record) {
    return static_cast<std::uint64_t>(record.keyHigh) << 32 | record.keyLow;
}
inline void SetBookKey(BookRecord& record, std::uint64_t key) {
    record.keyLow = static_cast<std::uint32_t>(key);
    record.keyHigh = static_cast<std::uint32_t>(key >> 32);
}
// The file's order: the key read as a signed 64-bit integer.
inline bool BookKeyLess(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::int64_t>(a) < static_cast<std::int64_t>(b);
}

void EncodeBookRecord(const BookRecord& record, unsigned char* bytes);
BookRecord DecodeBookRecord(const unsigned char* bytes);

// Opens the file with the mode ("rb", "r+b" or "w+b"), counts its records and stands at the
// start. 0 when it cannot be opened, or is not a regular file.
int OpenBook(BookFile& book, const char* fileName, const char* mode);
void CloseBook(BookFile& book);
// Clears the handle's record and reads the one at the current position into it; the count of
// records read (0 or 1).
int ReadBookRecord(BookFile& book);
// Writes the record at the current position; 1 on success.
int WriteBookRecord(BookFile& book, const BookRecord& record);
// Binary search for the key; on success (1) the record is in the handle and the file stands at
// its start, so that a following WriteBookRecord replaces it. Never reads past the file, and
// ends on any file, sorted or not.
int FindBookRecord(BookFile& book, std::uint32_t keyLow, std::uint32_t keyHigh);
