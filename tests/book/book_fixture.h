// tests/book/book_fixture.h: each test in its own scratch directory, where "opening.dat" lives,
// with the book switches off and helpers to write, read and key book files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/settings.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "book/bookfile.h"
#include "book/probe.h"
#include "temp_directory.h"

// The helpers open files by relative name, so they reach the scratch directory only between SetUp
// and TearDown. The working directory and settings are shared by the whole process, so both are
// put back after each test.
class BookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must be read before the chdir below, since TearDown returns to this path.
        previous_ = std::filesystem::current_path().string();
        ASSERT_FALSE(directory_.Path().empty());
        ASSERT_EQ(chdir(directory_.Path().c_str()), 0);
        settings = Settings{};
    }
    void TearDown() override {
        settings = Settings{};
        // Fixture members are destroyed after TearDown, so the process has already left the
        // directory when directory_ goes.
        ASSERT_EQ(chdir(previous_.c_str()), 0);
    }

    static BookRecord Record(std::uint64_t key, std::uint32_t wins, std::uint32_t losses,
                             std::uint32_t draws, int learn = LEARN_NEUTRAL) {
        // The empty braces zero any field that is not set below.
        BookRecord record{};
        SetBookKey(record, key);
        record.learn = static_cast<std::uint8_t>(learn);
        record.wins = wins;
        record.losses = losses;
        record.draws = draws;
        return record;
    }
    // Writes the records as "opening.dat", in the file's order unless told otherwise.
    static void WriteBook(std::vector<BookRecord> records, bool sort = true) {
        // records is a by-value copy, so sorting leaves the caller's vector alone. Pass false to
        // write the records in exactly the order given.
        if (sort)
            std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) {
                return BookKeyLess(BookKey(a), BookKey(b));
            });
        std::string bytes;
        for (const BookRecord& record : records) {
            unsigned char buffer[BOOK_RECORD_SIZE];
            EncodeBookRecord(record, buffer);
            bytes.append(reinterpret_cast<const char*>(buffer), BOOK_RECORD_SIZE);
        }
        WriteFile(BOOK_FILE_NAME, bytes);
    }
    static std::vector<BookRecord> ReadBook() {
        const std::string bytes = ReadFile(BOOK_FILE_NAME);
        std::vector<BookRecord> records;
        // Only whole records are decoded: a file of two and a half records yields two, and an
        // empty one yields none.
        for (std::size_t at = 0; at + BOOK_RECORD_SIZE <= bytes.size(); at += BOOK_RECORD_SIZE)
            records.push_back(
                DecodeBookRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
        return records;
    }
    static void WriteFile(const std::string& name, const std::string& bytes) {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        // A failed ASSERT returns from this helper only; the calling test runs on with the failure
        // recorded.
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    static std::string ReadFile(const std::string& name) {
        std::string bytes;
        // A file that cannot be opened gives an empty string, the same as an empty file.
        if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
            char buffer[4096];
            std::size_t read;
            while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, read);
            std::fclose(file);
        }
        return bytes;
    }
    // The key of the position after the moves (algebraic notation) from the starting position.
    static std::uint64_t KeyAfter(std::initializer_list<const char*> moves) {
        Position* pos = NewGamePosition(false);
        for (const char* text : moves) {
            const Move move = ParseSanMove(*pos, text);
            // ASSERT needs a function returning void, so a move that does not parse is recorded as
            // a failure and skipped, and the loop still reaches FreePosition.
            EXPECT_NE(move, 0u) << text;
            if (move != 0) MakeMove(*pos, move);
        }
        // Copied out first, because pos must not be read once it is freed.
        const std::uint64_t key = pos->hashKey;
        FreePosition(pos);
        return key;
    }
    const TempDirectory& Directory() const { return directory_; }

  private:
    TempDirectory directory_;
    std::string previous_;
};
