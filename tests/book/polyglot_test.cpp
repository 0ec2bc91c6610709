// Polyglot books inside the engine: the format's key, the moves read from entries, the choice by
// weight, and the moves found in real books, checked against an independent reader.
//
// tests/data/games-polyglot.bin is the book Polyglot builds from the test games, every move of
// the first 20 plies:
//     polyglot make-book -min-game 1 -max-ply 20 -pgn games.pgn -bin games-polyglot.bin
// (Polyglot 2.0.4, Debian's polyglot package; run in tests/data).
#include "book/polyglot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "book/book_fixture.h"
#include "book/learn.h"
#include "book/polyglot_reader.h"
#include "book/polyglotkey.h"
#include "book/probe.h"
#include "records/pgn.h"

namespace {

const std::string GAMES_BOOK = std::string(VARNOK_TEST_DATA) + "/games-polyglot.bin";
const std::string GAMES_PGN = std::string(VARNOK_TEST_DATA) + "/games.pgn";
constexpr const char* DEBIAN_BOOK = "/usr/share/games/gnuchess/book.bin";

bool FileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

// The position as FEN text: placement, side, castling rights, en-passant square.
std::string FenOf(const Position& pos) {
    char text[128];
    char* end = WriteFenPlacement(pos.board, text);
    *end++ = ' ';
    *end++ = pos.side == WHITE ? 'w' : 'b';
    *end++ = ' ';
    end = WriteFenCastling(pos, end);
    *end++ = ' ';
    if (pos.epSquare != 0) {
        *end++ = static_cast<char>('a' + FileOf(static_cast<int>(pos.epSquare)));
        *end++ = static_cast<char>('1' + RankOf(static_cast<int>(pos.epSquare)));
    } else {
        *end++ = '-';
    }
    *end = '\0';
    return text;
}

// The moves of every game of the test games.
std::vector<std::vector<Move>> TestGames() {
    std::vector<std::vector<Move>> games;
    std::FILE* file = std::fopen(GAMES_PGN.c_str(), "rb");
    if (file == nullptr) return games;
    PgnHeader header;
    while (ReadPgnHeader(file, header) == 0) {
        Position* pos = NewGamePosition(false);
        std::vector<Move> moves;
        char word[PGN_MOVE_SIZE];
        while (ReadPgnMove(file, word) == 0) {
            const Move move = ParseSanMove(*pos, word);
            if (move == 0) break;
            moves.push_back(move);
            MakeMove(*pos, move);
        }
        FreePosition(pos);
        games.push_back(moves);
    }
    ResetPgnReader();
    std::fclose(file);
    return games;
}

// The engine's book moves of pos as text with their weights.
std::vector<std::pair<std::string, unsigned>> EngineMoves(Position& pos) {
    PolyglotChoice choices[MAX_MOVES];
    const int count = CollectPolyglotMoves(pos, choices);
    std::vector<std::pair<std::string, unsigned>> moves;
    // The test books name each move once: its weight is one entry's.
    for (int i = 0; i < count; ++i)
        moves.emplace_back(MoveToText(pos, choices[i].move),
                           static_cast<unsigned>(choices[i].weight));
    return moves;
}

class PolyglotTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        protocol = Protocol{};  // reports in the UCI form
        FreePolyglotBook();
    }
    void TearDown() override {
        FreePolyglotBook();
        BookTest::TearDown();
    }
    // Sets the book file as the settings hold it and reads it.
    static bool UseBook(const std::string& path) {
        CopyCut(settings.bookFile, sizeof settings.bookFile, path.c_str());
        return LoadPolyglotBook(settings.bookFile);
    }
};

struct KeyCase {
    const char* moves;
    std::uint64_t key;
};

// The keys the format's description gives for these lines; they take in en-passant files that
// count (f6 after f7f5, c3 after c2c4) and ones that do not (e3 after e2e4).
constexpr KeyCase publishedKeys[] = {
    {"", 0x463b96181691fc9cULL},
    {"e2e4", 0x823c9b50fd114196ULL},
    {"e2e4 d7d5", 0x0756b94461c50fb0ULL},
    {"e2e4 d7d5 e4e5", 0x662fafb965db29d4ULL},
    {"e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ULL},
};

TEST(PolyglotKey, MatchesThePublishedKeys) {
    ASSERT_EQ(FormatRandoms().size(), 781u);
    for (const KeyCase& c : publishedKeys) {
        Position* pos = NewGamePosition(false);
        std::string moves = c.moves;
        char* cursor = moves.data();
        while (char* word = NextToken(&cursor, " ")) {
            const Move move = ParseCoordinateMove(*pos, word);
            ASSERT_NE(move, 0u) << word;
            MakeMove(*pos, move);
        }
        EXPECT_EQ(PolyglotKey(*pos), c.key) << c.moves;
        EXPECT_EQ(FenKey(FenOf(*pos)), c.key) << "the test's reader, " << c.moves;
        FreePosition(pos);
    }
}

TEST(PolyglotKey, TheTableHoldsTheFormatsNumbers) {
    const std::vector<std::uint64_t>& numbers = FormatRandoms();
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(POLYGLOT_RANDOM_COUNT));
    for (int i = 0; i < POLYGLOT_RANDOM_COUNT; ++i) ASSERT_EQ(polyglotRandom[i], numbers[i]) << i;
}

// Every position of the test games, with castling, promotions and en-passant squares of both
// kinds, and positions set up from FEN text whose en-passant square no pawn can take.
TEST(PolyglotKey, AgreesWithTheReaderOnEveryPositionOfTheTestGames) {
    int positions = 0;
    for (const std::vector<Move>& moves : TestGames()) {
        Position* pos = NewGamePosition(false);
        for (const Move move : moves) {
            ASSERT_EQ(PolyglotKey(*pos), FenKey(FenOf(*pos))) << FenOf(*pos);
            MakeMove(*pos, move);
            ++positions;
        }
        FreePosition(pos);
    }
    EXPECT_GT(positions, 20000);
    for (const char* fen : {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6",
                            "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3",
                            "4k3/8/8/8/3pP3/8/8/4K3 b - e3", "r3k2r/8/8/8/8/8/8/R3K2R b Kq -"}) {
        Position* pos = NewPositionFromFen(fen, false);
        ASSERT_NE(pos, nullptr) << fen;
        EXPECT_EQ(PolyglotKey(*pos), FenKey(fen)) << fen;
        FreePosition(pos);
    }
}

// Compares, for every position of the test games up to ply 20, the engine's book moves (in the
// file's order, with their weights) with the entries the independent reader finds for the
// position's FEN text in the whole file. Returns how many positions were compared; found counts
// those with entries.
int CompareWithTheReader(const std::string& book, int& found) {
    const std::vector<ReaderEntry> entries = ReadPolyglotFile(book);
    std::map<std::uint64_t, std::vector<std::size_t>> places;  // each key's entries, in order
    for (std::size_t i = 0; i < entries.size(); ++i) places[entries[i].key].push_back(i);
    int positions = 0;
    found = 0;
    for (const std::vector<Move>& moves : TestGames()) {
        Position* pos = NewGamePosition(false);
        for (std::size_t ply = 0; ply <= 20; ++ply) {
            const std::string fen = FenOf(*pos);
            std::vector<std::pair<std::string, unsigned>> expected;
            if (const auto it = places.find(FenKey(fen)); it != places.end()) {
                for (const std::size_t i : it->second)
                    expected.emplace_back(EntryMoveText(entries[i].move, fen), entries[i].weight);
            }
            const std::vector<std::pair<std::string, unsigned>> engine = EngineMoves(*pos);
            EXPECT_EQ(engine, expected) << fen;
            if (engine != expected) {
                FreePosition(pos);
                return positions;
            }
            ++positions;
            found += !expected.empty();
            if (ply == moves.size()) break;
            MakeMove(*pos, moves[ply]);
        }
        FreePosition(pos);
    }
    return positions;
}

TEST_F(PolyglotTest, MovesEqualTheEntriesAnIndependentReaderFinds) {
    ASSERT_TRUE(UseBook(GAMES_BOOK));
    int found = 0;
    const int positions = CompareWithTheReader(GAMES_BOOK, found);
    std::printf("the test games' book: %d positions compared, %d with book moves\n", positions,
                found);
    EXPECT_EQ(positions, 200 * 21);
    EXPECT_GT(found, 2500);
}

TEST_F(PolyglotTest, MovesOfDebiansBookEqualTheEntriesAnIndependentReaderFinds) {
    if (!FileExists(DEBIAN_BOOK)) GTEST_SKIP() << DEBIAN_BOOK << " is not installed";
    ASSERT_TRUE(UseBook(DEBIAN_BOOK));
    int found = 0;
    const int positions = CompareWithTheReader(DEBIAN_BOOK, found);
    std::printf("Debian's book: %d positions compared, %d with book moves\n", positions, found);
    EXPECT_EQ(positions, 200 * 21);
    EXPECT_GT(found, 400);
}

struct MoveCase {
    const char* fen;
    const char* stored;    // the entry's move, with the promotion piece, as coordinates
    const char* expected;  // the engine's move text; "" when the entry names no legal move
};

// Castling is stored as the king taking its own rook; a king's two-square step is accepted too.
const MoveCase moveCases[] = {
    {START_FEN, "e2e4", "e2e4"},
    {START_FEN, "g1f3", "g1f3"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1a1", "e1c1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8h8", "e8g8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8a8", "e8c8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "e1h1", ""},     // no right to castle short
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e8h8", ""},    // the other side's castling
    {"r3k2r/8/8/8/8/8/5b2/R3K2R w KQkq -", "e1h1", ""},  // in check
    {"7k/P7/8/8/8/8/8/K7 w - -", "a7a8q", "a7a8q"},
    {"7k/P7/8/8/8/8/8/K7 w - -", "a7a8r", "a7a8r"},
    {"7k/P7/8/8/8/8/8/K7 w - -", "a7a8b", "a7a8b"},
    {"7k/P7/8/8/8/8/8/K7 w - -", "a7a8n", "a7a8n"},
    {"7k/P7/8/8/8/8/8/K7 w - -", "a7a8", ""},  // a promotion without its piece
    {"1r5k/P7/8/8/8/8/8/K7 w - -", "a7b8q", "a7b8q"},
    {"k7/8/8/8/8/8/p7/7K b - -", "a2a1n", "a2a1n"},
    {START_FEN, "e2e5", ""},
    {START_FEN, "e2e2", ""},
    {START_FEN, "e7e5", ""},   // the other side's move
    {START_FEN, "e2e4q", ""},  // a promotion piece on a move that promotes nothing
};

TEST_F(PolyglotTest, EntriesBecomeTheEnginesLegalMovesOrNone) {
    for (const MoveCase& c : moveCases) {
        Position* pos = NewPositionFromFen(c.fen, false);
        ASSERT_NE(pos, nullptr) << c.fen;
        const Move move = PolyglotMoveToMove(*pos, MoveWord(c.stored));
        EXPECT_EQ(move != 0 ? std::string(MoveToText(*pos, move)) : "", c.expected)
            << c.fen << " " << c.stored;
        FreePosition(pos);
    }
    // Promotion codes 5 to 7 name no piece.
    Position* pos = NewPositionFromFen("7k/P7/8/8/8/8/8/K7 w - -", false);
    for (int code = 5; code <= 7; ++code)
        EXPECT_EQ(
            PolyglotMoveToMove(*pos, static_cast<std::uint16_t>(MoveWord("a7a8") | code << 12)), 0u)
            << code;
    FreePosition(pos);
}

struct ChoiceCase {
    std::uint64_t draw;
    bool best;
    const char* expected;  // "" for none
};

TEST_F(PolyglotTest, TheDrawFallsIntoAShareOfTheWeights) {
    Position* pos = NewGamePosition(false);
    const auto move = [&](const char* text) { return ParseCoordinateMove(*pos, text); };
    const PolyglotChoice choices[] = {
        {move("e2e4"), 5}, {move("d2d4"), 0}, {move("c2c4"), 3}, {move("g1f3"), 2}};
    const ChoiceCase cases[] = {{0, false, "e2e4"}, {4, false, "e2e4"}, {5, false, "c2c4"},
                                {7, false, "c2c4"}, {8, false, "g1f3"}, {9, false, "g1f3"},
                                {10, false, ""},    {0, true, "e2e4"},  {9, true, "e2e4"}};
    for (const ChoiceCase& c : cases) {
        const Move chosen = ChoosePolyglotMove(4, choices, c.best, c.draw);
        EXPECT_EQ(chosen != 0 ? std::string(MoveToText(*pos, chosen)) : "", c.expected)
            << c.draw << (c.best ? " best" : "");
    }
    // The first of equal highest weights; weight 0 is never chosen, not even as the best.
    const PolyglotChoice tied[] = {{move("e2e4"), 3}, {move("d2d4"), 5}, {move("c2c4"), 5}};
    EXPECT_STREQ(MoveToText(*pos, ChoosePolyglotMove(3, tied, true, 0)), "d2d4");
    const PolyglotChoice zero[] = {{move("e2e4"), 0}, {move("d2d4"), 0}};
    EXPECT_EQ(ChoosePolyglotMove(2, zero, true, 0), 0u);
    EXPECT_EQ(ChoosePolyglotMove(2, zero, false, 0), 0u);
    FreePosition(pos);
}

// A book for the starting position written by the test: the keys come from the test's reader.
std::vector<ReaderEntry> StartEntries(std::initializer_list<std::pair<const char*, int>> moves) {
    std::vector<ReaderEntry> entries;
    for (const auto& [text, weight] : moves)
        entries.push_back(
            {FenKey(START_FEN), MoveWord(text), static_cast<std::uint16_t>(weight), 0});
    return entries;
}

TEST_F(PolyglotTest, ProbesFollowTheWeightsOrTakeTheHeaviest) {
    WriteFile("book.bin",
              PolyglotBytes(StartEntries({{"d2d4", 30}, {"c2c4", 0}, {"e2e4", 60}, {"g1f3", 10}})));
    ASSERT_TRUE(UseBook("book.bin"));
    Position* pos = NewGamePosition(false);
    SeedPolyglotRandom(20261216);
    constexpr int PROBES = 100000;
    std::map<std::string, int> counts;
    for (int i = 0; i < PROBES; ++i) ++counts[MoveToText(*pos, ProbePolyglotBook(*pos))];
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_NEAR(counts["e2e4"], PROBES * 0.6, PROBES * 0.005);
    EXPECT_NEAR(counts["d2d4"], PROBES * 0.3, PROBES * 0.005);
    EXPECT_NEAR(counts["g1f3"], PROBES * 0.1, PROBES * 0.005);
    EXPECT_EQ(counts.count("c2c4"), 0u);
    settings.bookBestMove = true;
    for (int i = 0; i < 100; ++i) ASSERT_STREQ(MoveToText(*pos, ProbePolyglotBook(*pos)), "e2e4");
    FreePosition(pos);
}

// showbook lists the moves heaviest first with their weights and shares; a move named by two
// entries is one book move with both weights, and an entry naming no legal move is skipped.
TEST_F(PolyglotTest, ShowbookListsWeightsAndShares) {
    WriteFile(
        "book.bin",
        PolyglotBytes(StartEntries(
            {{"g1f3", 10}, {"d2d4", 20}, {"c2c4", 0}, {"e2e4", 60}, {"e2e5", 50}, {"d2d4", 10}})));
    ASSERT_TRUE(UseBook("book.bin"));
    Position* pos = NewGamePosition(false);
    testing::internal::CaptureStdout();
    ShowBook(*pos);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "info string Polyglot book book.bin names e2e5, no legal move in its position: "
              "skipped\n"
              "\n   Move  Weight   Share\n"
              "------------------------\n"
              "   e2e4      60   60.0%\n"
              "   d2d4      30   30.0%\n"
              "   g1f3      10   10.0%\n"
              "   c2c4       0    0.0%\n"
              "------------------------\n"
              "\n");
    FreePosition(pos);
}

// The file is read when it is set and kept: a file changed or removed afterwards changes
// nothing until the book is set again.
TEST_F(PolyglotTest, TheBookIsReadOnceAndKept) {
    WriteFile("book.bin", PolyglotBytes(StartEntries({{"e2e4", 1}})));
    ASSERT_TRUE(UseBook("book.bin"));
    std::remove("book.bin");
    Position* pos = NewGamePosition(false);
    EXPECT_STREQ(MoveToText(*pos, ProbePolyglotBook(*pos)), "e2e4");
    WriteFile("book.bin", PolyglotBytes(StartEntries({{"d2d4", 1}})));
    EXPECT_STREQ(MoveToText(*pos, ProbePolyglotBook(*pos)), "e2e4");
    ASSERT_TRUE(UseBook("book.bin"));
    EXPECT_STREQ(MoveToText(*pos, ProbePolyglotBook(*pos)), "d2d4");
    // Another file named in the settings is read at the next probe.
    WriteFile("other.bin", PolyglotBytes(StartEntries({{"c2c4", 1}})));
    CopyCut(settings.bookFile, sizeof settings.bookFile, "other.bin");
    EXPECT_STREQ(MoveToText(*pos, ProbePolyglotBook(*pos)), "c2c4");
    FreePosition(pos);
}

// ProbeBook, the probe of every player, takes the Polyglot book in place of "opening.dat" while
// one is set, and only while the book is switched on.
TEST_F(PolyglotTest, TheBookProbeUsesThePolyglotBookWhenOneIsSet) {
    WriteBook({Record(KeyAfter({"e4"}), 10, 0, 0)});
    WriteFile("book.bin", PolyglotBytes(StartEntries({{"d2d4", 1}})));
    Position* pos = NewGamePosition(false);
    settings.useBook = true;
    EXPECT_STREQ(MoveToText(*pos, ProbeBook(*pos)), "e2e4");
    CopyCut(settings.bookFile, sizeof settings.bookFile, "book.bin");
    EXPECT_STREQ(MoveToText(*pos, ProbeBook(*pos)), "d2d4");
    settings.useBook = false;
    EXPECT_EQ(ProbeBook(*pos), 0u);
    FreePosition(pos);
}

}  // namespace
