// The PGN reader: tag sections and move words, on real files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/pgn.h"
#include "temp_directory.h"

namespace {

// One game as the reader sees it: the Result and FEN tags, the move words, and whether its end
// was a result word (rather than the end of the file).
struct ReadGame {
    std::string result;
    std::string fen;
    std::vector<std::string> moves;
};

// Every game of the file, read as the book builder reads it.
std::vector<ReadGame> ReadAllGames(const std::string& path) {
    std::vector<ReadGame> games;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that does not open gives an empty list, the same as a file without games, so callers
    // check the number of games before they index.
    if (file == nullptr) return games;
    PgnHeader header;
    // Both readers return 0 while they have something to give. The inner loop must run until the
    // game's moves end, so that the next header search starts after this game.
    while (ReadPgnHeader(file, header) == 0) {
        // The header is reused for each game, so its texts are copied into strings here.
        ReadGame game{header.result, header.fen, {}};
        char word[PGN_MOVE_SIZE];
        while (ReadPgnMove(file, word) == 0) game.moves.push_back(word);
        games.push_back(game);
    }
    std::fclose(file);
    return games;
}

// Later games in the text are ignored. An empty list may mean no game at all or a first game
// without moves; the tests that must tell these apart call ReadAllGames and check the count.
std::vector<std::string> FirstGameMoves(const std::string& text) {
    TempDirectory dir;
    std::vector<ReadGame> games = ReadAllGames(dir.Write("game.pgn", text));
    return games.empty() ? std::vector<std::string>{} : games[0].moves;
}

using Words = std::vector<std::string>;

// The movetext is a std::string because one case holds a NUL byte. That case gives its length, 15,
// explicitly: five characters of "1. e4", the NUL, and nine more up to the line end. Built from
// the bare literal, the string would stop at the NUL.
struct MoveTextCase {
    const char* what;
    std::string movetext;
    Words moves;
};

TEST(PgnReader, MoveWordsOfOneGame) {
    // The parentheses balance, so the e5 that follows is again a main-line move, while the d4
    // inside must not appear. A reader that called itself for each "(" would go 5000 calls deep
    // here.
    const std::string deep = std::string(5000, '(') + "1. d4" + std::string(5000, ')');
    const MoveTextCase cases[] = {
        {"comment, variation, glyph and result",
         "1. e4 {best by test} e5 (1... c5 2. Nf3) 2. Nf3 $1 1-0\n",
         {"e4", "e5", "Nf3"}},
        {"black move numbers", "1. e4 c5 2. Nf3 2... d6 3.d4 *\n", {"e4", "c5", "Nf3", "d6", "d4"}},
        {"marks stay on the word",
         "1. e4!? e5?! 2. Nf3!! Nc6? *\n",
         {"e4!?", "e5?!", "Nf3!!", "Nc6?"}},
        {"CRLF line ends", "1. e4 e5\r\n2. Nf3 Nc6\r\n*\r\n", {"e4", "e5", "Nf3", "Nc6"}},
        {"tabs", "1.\te4\te5\t*\n", {"e4", "e5"}},
        {"escape line", "%not e4 a move\n1. d4 d5 *\n", {"d4", "d5"}},
        {"comment across lines", "1. e4 {a comment\nwith e5 in it\n} c5 *\n", {"e4", "c5"}},
        {"variation across lines, nested", "1. e4 (1. d4 (1. c4 e5)\nd5) e5 *\n", {"e4", "e5"}},
        {"parenthesis inside a comment inside a variation",
         "1. e4 (1. d4 {a ) b} d5) e5 *\n",
         {"e4", "e5"}},
        {"a variation nested thousands deep", "1. e4 " + deep + " e5 *\n", {"e4", "e5"}},
        {"result ends the game mid-line", "1. e4 e5 0-1 2. Nf3 Nc6\n", {"e4", "e5"}},
        {"draw result", "1. e4 e5 1/2-1/2\n2. Nf3\n", {"e4", "e5"}},
        {"unfinished game", "1. e4 e5 * Nf3\n", {"e4", "e5"}},
        {"unclosed comment runs to the end of the file", "1. e4 {never closed\ne5 Nf3\n", {"e4"}},
        {"unclosed variation runs to the end of the file", "1. e4 (1. d4\nd5 Nf3\n", {"e4"}},
        {"no result at the end of the file", "1. e4 e5", {"e4", "e5"}},
        {"NUL byte reads as a space", std::string("1. e4\0e5 Nf3 *\n", 15), {"e4", "e5", "Nf3"}},
        {"brace inside a word is part of it", "1. e4{x} e5 *\n", {"e4{x}", "e5"}},
    };
    for (const MoveTextCase& c : cases) {
        // The tag line is needed: text without any tag holds no game for ReadPgnHeader, as the
        // EndOfFile test shows, and every case would then give an empty list.
        EXPECT_EQ(FirstGameMoves("[Event \"x\"]\n\n" + c.movetext), c.moves) << c.what;
    }
}

TEST(PgnReader, LongLinesNeverSplitAWord) {
    // Words placed so that one of them straddles the end of the reader's buffer, at every offset.
    for (int pad = 1010; pad <= 1030; ++pad) {
        // "1. e4 " takes 6 characters, so Nf3 starts at offset 1016 of its line for the first pad
        // and 1036 for the last, moving on by one each time.
        std::string text = "[Event \"x\"]\n\n1. e4 " + std::string(pad, ' ') + "Nf3 Nc6 *\n";
        EXPECT_EQ(FirstGameMoves(text), (Words{"e4", "Nf3", "Nc6"})) << pad;
    }
    // A word longer than the buffer is one word, cut to the move buffer: nothing of its tail is
    // read as a move of its own.
    const std::string overlong = std::string(3000, 'x') + "e4";
    // The word has 3002 characters, of which PGN_MOVE_SIZE - 1 are kept, leaving room for the
    // terminating NUL. The e4 at its tail must vanish, and d5 shows that reading goes on at the
    // next word.
    EXPECT_EQ(FirstGameMoves("[Event \"x\"]\n\n" + overlong + " d5 *\n"),
              (Words{std::string(PGN_MOVE_SIZE - 1, 'x'), "d5"}));
}

TEST(PgnReader, TagSection) {
    // An absent tag is expected as an empty string, not as an error.
    struct TagCase {
        const char* what;
        std::string text;
        const char* result;
        const char* fen;
        Words moves;
    };
    // The cut of the Result value to 7 characters still leaves room for the longest regular
    // result, "1/2-1/2", which has exactly 7.
    const TagCase cases[] = {
        {"result tag", "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n", "1-0", "", {"e4"}},
        {"missing result tag", "[Event \"x\"]\n\n1. e4 *\n", "", "", {"e4"}},
        {"result cut to 7 characters", "[Result \"123456789\"]\n\n*\n", "1234567", "", {}},
        {"tag name is case-sensitive", "[result \"1-0\"]\n\n*\n", "", "", {}},
        {"value holding ] and escaped quotes",
         "[Event \"a] \\\"b\\\" [c\"]\n[Result \"0-1\"]\n\n1. d4 0-1\n",
         "0-1",
         "",
         {"d4"}},
        {"lines before the first tag are skipped",
         "junk e4\n\n[Result \"*\"]\n\n1. c4 *\n",
         "*",
         "",
         {"c4"}},
        {"FEN tag",
         "[SetUp \"1\"]\n[FEN \"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *\n",
         "",
         "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
         {"e4"}},
        {"movetext straight after the tags",
         "[Result \"1-0\"]\n1. e4 e5 1-0\n",
         "1-0",
         "",
         {"e4", "e5"}},
        {"CRLF tag lines", "[Result \"0-1\"]\r\n\r\n1. f3 e5 0-1\r\n", "0-1", "", {"f3", "e5"}},
        {"tag line longer than the buffer",
         "[Annotator \"" + std::string(3000, 'a') + "\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n",
         "1-0",
         "",
         {"e4"}},
        {"escape line between the tags",
         "[Event \"x\"]\n%comment\n[Result \"1-0\"]\n\n1. e4 1-0\n",
         "1-0",
         "",
         {"e4"}},
    };
    for (const TagCase& c : cases) {
        TempDirectory dir;
        std::vector<ReadGame> games = ReadAllGames(dir.Write("game.pgn", c.text));
        // Exactly one game also means that junk, escape lines and overlong tags do not begin a
        // game of their own. The assertion must come before games[0] is read, and its failure ends
        // the whole test, not just this case.
        ASSERT_EQ(games.size(), 1u) << c.what;
        EXPECT_EQ(games[0].result, c.result) << c.what;
        EXPECT_EQ(games[0].fen, c.fen) << c.what;
        EXPECT_EQ(games[0].moves, c.moves) << c.what;
    }
}

TEST(PgnReader, GamesOneAfterTheOther) {
    TempDirectory dir;
    // The gaps between games differ on purpose: three blank lines after the first, none after the
    // second, one after the third. The third has a result word and no moves.
    const std::string text =
        "[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n\n\n"
        "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n"
        "[Result \"*\"]\n\n*\n\n"
        "[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n";
    std::vector<ReadGame> games = ReadAllGames(dir.Write("games.pgn", text));
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(games[0].moves, (Words{"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"}));
    EXPECT_EQ(games[1].result, "0-1");
    EXPECT_EQ(games[1].moves, (Words{"f3", "e5", "g4", "Qh4#"}));
    // The game without moves still counts as a game, and its "*" must end it before the tags of
    // the fourth are reached.
    EXPECT_EQ(games[2].moves, Words{});
    EXPECT_EQ(games[3].result, "1/2-1/2");
    EXPECT_EQ(games[3].moves, (Words{"d4", "d5"}));
}

TEST(PgnReader, EndOfFile) {
    TempDirectory dir;
    PgnHeader header;
    char word[PGN_MOVE_SIZE];
    // None of these texts has a tag. In the third, the search for a header runs through the move
    // text to the end of the file, so the ReadPgnMove that follows finds no e4 either.
    for (const char* text : {"", "\n\n", "1. e4 e5 *\n", "no tags at all\n"}) {
        std::FILE* file = std::fopen(dir.Write("game.pgn", text).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadPgnHeader(file, header), 1) << text;
        EXPECT_EQ(ReadPgnMove(file, word), 1) << text;
        std::fclose(file);
    }
}

// A game left unfinished in one file must not leak its rest into the next file read.
TEST(PgnReader, StartsAfreshForEachFile) {
    TempDirectory dir;
    const std::string first = dir.Write("a.pgn", "[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n");
    const std::string second = dir.Write("b.pgn", "[Result \"*\"]\n\n1. d4 d5 *\n");
    PgnHeader header;
    char word[PGN_MOVE_SIZE];

    std::FILE* file = std::fopen(first.c_str(), "rb");
    ASSERT_EQ(ReadPgnHeader(file, header), 0);
    // Only one word is taken, so e5, Nf3 and Nc6 are still unread when the file is closed.
    ASSERT_EQ(ReadPgnMove(file, word), 0);
    EXPECT_STREQ(word, "e4");
    std::fclose(file);

    // The C library may hand out the same FILE address again after a close, so the pointer alone
    // cannot show that this is another file.
    file = std::fopen(second.c_str(), "rb");
    ASSERT_EQ(ReadPgnHeader(file, header), 0);
    ASSERT_EQ(ReadPgnMove(file, word), 0);
    // An e5 here would be text left over from the first file.
    EXPECT_STREQ(word, "d4");
    std::fclose(file);

    // Reading moves of a new file without its header first gives that file's words too.
    file = std::fopen(first.c_str(), "rb");
    ASSERT_EQ(ReadPgnHeader(file, header), 0);
    ASSERT_EQ(ReadPgnMove(file, word), 0);
    std::fclose(file);
    // No header is read from the second file, so the reader's leftover state is dropped by this
    // call instead.
    ResetPgnReader();
    file = std::fopen(second.c_str(), "rb");
    std::vector<std::string> words;
    while (ReadPgnMove(file, word) == 0) words.push_back(word);
    std::fclose(file);
    // Read as move text, the tag line is split at its space into two words. The quoted "*"] is not
    // a result word and does not end the game; the bare * after d5 does.
    EXPECT_EQ(words, (Words{"[Result", "\"*\"]", "d4", "d5"}));
}

TEST(PgnReader, BinaryDataAndDirectories) {
    TempDirectory dir;
    // Bytes of every value, NUL and "[" among them, from a fixed generator.
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every run and a
        // failure can be repeated.
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods.
        bytes.push_back(static_cast<char>(state >> 16));
        // Puts in 201 game starts, the first at i = 0 and the last at i = 199400. Each leaves
        // three variations and a comment open, so the random bytes after it are read in that
        // state.
        if (i % 997 == 0) bytes += "\n[Result \"1-0\"]\n\n1. e4 ((({";
    }
    std::vector<ReadGame> games = ReadAllGames(dir.Write("binary.pgn", bytes));
    // How many games come out depends on the random bytes, so the test asks only that reading ends
    // and finds at least one.
    EXPECT_FALSE(games.empty());

    std::FILE* directory = std::fopen(dir.Path().c_str(), "rb");
    // Some systems, Linux among them, open a directory for reading and fail at the first read;
    // others refuse to open it, and then there is nothing to check.
    if (directory != nullptr) {
        PgnHeader header;
        char word[PGN_MOVE_SIZE];
        // A failed read has to count as the end of the file, or a loop like the one in
        // ReadAllGames would not end.
        EXPECT_EQ(ReadPgnHeader(directory, header), 1);
        EXPECT_EQ(ReadPgnMove(directory, word), 1);
        std::fclose(directory);
    }
}

}  // namespace
