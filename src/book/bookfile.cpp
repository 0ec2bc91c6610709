#include "book/bookfile.h"

#include "base/files.h"

namespace {

void PutWord(unsigned char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetWord(const unsigned char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

void EncodeBookRecord(const BookRecord& record, unsigned char* bytes) {
    PutWord(bytes, record.keyLow);
    PutWord(bytes + 4, record.keyHigh);
    bytes[8] = record.learn;
    for (int i = 0; i < 3; ++i) bytes[9 + i] = record.padding[i];
    PutWord(bytes + 12, record.wins);
    PutWord(bytes + 16, record.losses);
    PutWord(bytes + 20, record.draws);
}

BookRecord DecodeBookRecord(const unsigned char* bytes) {
    BookRecord record{};
    record.keyLow = GetWord(bytes);
    record.keyHigh = GetWord(bytes + 4);
    record.learn = bytes[8];
    for (int i = 0; i < 3; ++i) record.padding[i] = bytes[9 + i];
    record.wins = GetWord(bytes + 12);
    record.losses = GetWord(bytes + 16);
    record.draws = GetWord(bytes + 20);
    return record;
}

int OpenBook(BookFile& book, const char* fileName, const char* mode) {
    book.file = nullptr;
    book.count = 0;
    book.record = BookRecord{};
    // A directory opens for reading on some systems and then fails every read, and a FIFO would
    // hold the engine up until someone opens its other end: only a regular file is a book.
    std::FILE* file = OpenRegularFile(fileName, mode);
    if (file == nullptr) return 0;
    // A binary search reads 24 bytes at scattered places: a buffer of a few kilobytes would be
    // refilled at every step. The builder writes in order and keeps the buffer.
    if (mode[0] == 'r') std::setvbuf(file, nullptr, _IONBF, 0);
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return 0;
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return 0;
    }
    book.file = file;
    book.count = size / BOOK_RECORD_SIZE;
    return 1;
}

void CloseBook(BookFile& book) {
    if (book.file != nullptr) std::fclose(book.file);
    book.file = nullptr;
    book.count = 0;
}

int ReadBookRecord(BookFile& book) {
    book.record = BookRecord{};
    unsigned char bytes[BOOK_RECORD_SIZE];
    if (std::fread(bytes, BOOK_RECORD_SIZE, 1, book.file) != 1) return 0;
    book.record = DecodeBookRecord(bytes);
    return 1;
}

int WriteBookRecord(BookFile& book, const BookRecord& record) {
    unsigned char bytes[BOOK_RECORD_SIZE];
    EncodeBookRecord(record, bytes);
    // No flush: every read of the binary search is preceded by a seek, which is what an update
    // stream needs between a write and a read.
    return std::fwrite(bytes, BOOK_RECORD_SIZE, 1, book.file) == 1 ? 1 : 0;
}

int FindBookRecord(BookFile& book, std::uint32_t keyLow, std::uint32_t keyHigh) {
    const std::uint64_t key = static_cast<std::uint64_t>(keyHigh) << 32 | keyLow;
    long lo = 0;
    long hi = book.count;
    while (hi >= lo) {
        const long m = (lo + hi) / 2;
        const long index = m - 1 < 1 ? 0 : m - 1;
        if (std::fseek(book.file, index * BOOK_RECORD_SIZE, SEEK_SET) != 0) return 0;
        // An empty file has no record to read: the key is not there.
        if (ReadBookRecord(book) != 1) return 0;
        const std::uint64_t found = BookKey(book.record);
        // Back to the start of the record only when it is the one: every read seeks first.
        if (found == key) return std::fseek(book.file, -BOOK_RECORD_SIZE, SEEK_CUR) == 0 ? 1 : 0;
        if (BookKeyLess(key, found)) {
            hi = m - 1;
        } else {
            lo = m + 1;
        }
    }
    return 0;
}
