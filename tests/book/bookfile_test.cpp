#include "book/bookfile.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_fixture.h"

namespace {

// The handle the tests open and close.
BookFile bookFile;

using BookFileTest = BookTest;

TEST_F(BookFileTest, RecordFieldsSitLittleEndianAtTheirOffsets) {
    BookRecord record{};
    record.keyLow = 0x04030201;
    record.keyHigh = 0x88070605;
    record.learn = 0x09;
    record.padding[0] = 0x0a;
    record.padding[1] = 0x0b;
    record.padding[2] = 0x0c;
    record.wins = 0x100f0e0d;
    record.losses = 0x14131211;
    record.draws = 0x18171615;
    unsigned char bytes[BOOK_RECORD_SIZE];
    EncodeBookRecord(record, bytes);
    const unsigned char expected[BOOK_RECORD_SIZE] = {
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88, 0x09, 0x0a, 0x0b, 0x0c,
        0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
    for (int i = 0; i < BOOK_RECORD_SIZE; ++i) EXPECT_EQ(bytes[i], expected[i]) << "offset " << i;
    const BookRecord back = DecodeBookRecord(bytes);
    EXPECT_EQ(BookKey(back), 0x8807060504030201ULL);
    EXPECT_EQ(back.learn, 0x09);
    EXPECT_EQ(back.padding[2], 0x0c);
    EXPECT_EQ(back.wins, 0x100f0e0du);
    EXPECT_EQ(back.losses, 0x14131211u);
    EXPECT_EQ(back.draws, 0x18171615u);
}

TEST_F(BookFileTest, KeysAreOrderedAsSignedIntegers) {
    // The high word compares signed, the low word unsigned.
    EXPECT_TRUE(BookKeyLess(0x8000000000000000ULL, 0));
    EXPECT_TRUE(BookKeyLess(0xFFFFFFFFFFFFFFFFULL, 1));
    EXPECT_TRUE(BookKeyLess(0x0000000100000000ULL, 0x00000001FFFFFFFFULL));
    EXPECT_FALSE(BookKeyLess(5, 5));
}

// Every key of sorted books of many sizes is found, with the file standing at its record so that
// a write replaces it; keys between and around them are not found.
TEST_F(BookFileTest, BinarySearchFindsEveryKeyAndNoOther) {
    for (int size : {1, 2, 3, 4, 7, 8, 9, 31, 100}) {
        std::vector<BookRecord> records;
        // Keys 10 apart on both sides of 0, so that negative keys come first.
        for (int i = 0; i < size; ++i)
            records.push_back(Record(static_cast<std::uint64_t>((i - size / 2) * 10), i + 1, 0, 0));
        WriteBook(records);
        ASSERT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "r+b"), 1);
        EXPECT_EQ(bookFile.count, size);
        for (int i = 0; i < size; ++i) {
            const std::uint64_t key = static_cast<std::uint64_t>((i - size / 2) * 10);
            ASSERT_EQ(FindBookRecord(bookFile, static_cast<std::uint32_t>(key),
                                     static_cast<std::uint32_t>(key >> 32)),
                      1)
                << "size " << size << " index " << i;
            EXPECT_EQ(bookFile.record.wins, static_cast<std::uint32_t>(i + 1));
            BookRecord changed = bookFile.record;
            changed.learn = 77;
            EXPECT_EQ(WriteBookRecord(bookFile, changed), 1);
            for (std::uint64_t missing : {key + 1, key - 1})
                EXPECT_EQ(FindBookRecord(bookFile, static_cast<std::uint32_t>(missing),
                                         static_cast<std::uint32_t>(missing >> 32)),
                          0);
        }
        CloseBook(bookFile);
        const std::vector<BookRecord> back = ReadBook();
        ASSERT_EQ(back.size(), static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(back[i].learn, 77) << "size " << size << " index " << i;
            EXPECT_EQ(back[i].wins, static_cast<std::uint32_t>(i + 1));
        }
    }
}

TEST_F(BookFileTest, AWriteKeepsThePaddingAsRead) {
    BookRecord record = Record(42, 1, 2, 3);
    record.padding[1] = 0xAB;
    WriteBook({record});
    ASSERT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "r+b"), 1);
    ASSERT_EQ(FindBookRecord(bookFile, 42, 0), 1);
    BookRecord changed = bookFile.record;
    changed.learn = 100;
    WriteBookRecord(bookFile, changed);
    CloseBook(bookFile);
    EXPECT_EQ(ReadBook()[0].padding[1], 0xAB);
    EXPECT_EQ(ReadFile(BOOK_FILE_NAME).size(), 24u);
}

// Damaged or odd files: the record count is the size / 24, and the search ends on any content
// without reading past the file.
TEST_F(BookFileTest, OddFilesAreCountedAndSearchedSafely) {
    EXPECT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "rb"), 0);  // missing

    WriteFile(BOOK_FILE_NAME, "");
    ASSERT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "rb"), 1);
    EXPECT_EQ(bookFile.count, 0);
    EXPECT_EQ(FindBookRecord(bookFile, 0, 0), 0);
    EXPECT_EQ(FindBookRecord(bookFile, 5, 0), 0);
    CloseBook(bookFile);

    // Two records and a tail of 10 bytes: the tail is ignored.
    WriteBook({Record(7, 1, 0, 0), Record(9, 2, 0, 0)});
    WriteFile(BOOK_FILE_NAME, ReadFile(BOOK_FILE_NAME) + std::string(10, '\xff'));
    ASSERT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "rb"), 1);
    EXPECT_EQ(bookFile.count, 2);
    EXPECT_EQ(FindBookRecord(bookFile, 9, 0), 1);
    EXPECT_EQ(FindBookRecord(bookFile, 0xffffffff, 0xffffffff), 0);
    CloseBook(bookFile);

    // Unsorted, with repeated keys: every search ends.
    std::vector<BookRecord> jumbled;
    for (int i = 0; i < 50; ++i)
        jumbled.push_back(Record(static_cast<std::uint64_t>((i * 7919) % 23), 1, 0, 0));
    WriteBook(jumbled, false);
    ASSERT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "rb"), 1);
    for (std::uint32_t key = 0; key < 30; ++key) FindBookRecord(bookFile, key, 0);
    CloseBook(bookFile);

    // A directory of that name is no book.
    std::filesystem::remove(BOOK_FILE_NAME);
    ASSERT_EQ(mkdir(BOOK_FILE_NAME, 0755), 0);
    EXPECT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "rb"), 0);
    EXPECT_EQ(OpenBook(bookFile, BOOK_FILE_NAME, "r+b"), 0);
}

}  // namespace
