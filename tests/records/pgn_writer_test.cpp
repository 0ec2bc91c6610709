// The PGN writers and the loader, through the save and load commands and directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "records/pgn.h"
#include "records/setup.h"
#include "search/searchstate.h"
#include "shell/shell_fixture.h"
#include "temp_directory.h"
#include "test_positions.h"

namespace {

// PgnDate fills a caller's buffer, which has to be PGN_DATE_SIZE characters long; returning it as
// a std::string copies the text before the buffer goes out of scope.
std::string Today() {
    char date[PGN_DATE_SIZE];
    PgnDate(date);
    return date;
}

// The text ends after the Result tag, without the empty line that closes a tag section, so that a
// test can put Variant, SetUp and FEN tags behind it.
std::string SaveTags(const std::string& date, const std::string& result) {
    return "[Event \"?\"]\n[Site \"?\"]\n[Date \"" + date + "\"]\n[Round \"?\"]\n[White \"?\"]\n" +
           "[Black \"?\"]\n[Result \"" + result + "\"]\n";
}

// The moves of the game on pos since setup, in coordinates.
std::vector<std::string> GameMoves(const Position& pos) {
    std::vector<std::string> moves;
    // history points one past the entry of the last move, so the range is half-open and a game
    // without moves gives an empty list.
    for (const HistoryEntry* e = pos.historyBase; e < pos.history; ++e) {
        moves.push_back(MoveToText(pos, e->move));
    }
    return moves;
}

class PgnFileTest : public ShellTest {
  protected:
    // The base fixture is set up first, so that the values below replace whatever it leaves.
    // TearDown goes the other way round and restores uciMode before the base cleans up.
    void SetUp() override {
        ShellTest::SetUp();
        protocol.uciMode = false;  // the console: xboard commands without the xboard command
        searchResult.resignCountdown = 4;
        searchResult.lastScore = 0;
    }
    void TearDown() override {
        protocol.uciMode = true;
        ShellTest::TearDown();
    }
    // Plays the moves, in any notation the console accepts.
    static void Play(const std::vector<std::string>& moves) {
        // A failing ASSERT returns from Play alone: the remaining moves are dropped, but the
        // calling test runs on with a shorter game.
        for (const std::string& move : moves) ASSERT_TRUE(Run(move)) << move;
    }
    // The file written by save, compared with the expected text of the given tags and body;
    // the date may be the one before or after the save (a test run over midnight).
    void ExpectSaved(const std::string& tags, const std::string& body, const std::string& result) {
        const std::string before = Today();
        // Saving must leave the running game as it was: the same hash key, the same ply and a
        // consistent position.
        const std::uint64_t key = Game().hashKey;
        const int ply = Game().ply;
        ASSERT_TRUE(Run("save " + dir_.File("out.pgn")));
        EXPECT_EQ(Game().hashKey, key);
        EXPECT_EQ(Game().ply, ply);
        EXPECT_TRUE(PositionIsConsistent(Game()));
        // The whole file is compared, and save appends to an existing one, so out.pgn must not
        // exist beforehand. Tests that save twice remove it in between.
        const std::string text = dir_.Read("out.pgn");
        const std::string after = Today();
        const std::string& date = text.find(before) != std::string::npos ? before : after;
        EXPECT_EQ(text, SaveTags(date, result) + tags + "\n" + body);
    }
    // GoogleTest builds a new fixture object for every test, so files of one test are not seen by
    // the next.
    TempDirectory dir_;
};

constexpr const char* scholarsMate[] = {"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7"};
// Long enough for both of its uses: the movetext needs several lines, and the game goes ten plies
// beyond the twenty that the learn file shows.
const std::vector<std::string> thirtyPlies = {
    "e4",    "d6",  "Nf3", "Nc6", "Nc3",  "e5",   "d4",   "exd4", "Nxd4", "Be7",
    "Be3",   "Nf6", "f3",  "O-O", "Nxc6", "bxc6", "Bc4",  "a5",   "Qd2",  "Nd7",
    "O-O-O", "Nb6", "Be2", "f5",  "g4",   "fxe4", "fxe4", "Qd7",  "Bxb6", "cxb6"};

TEST_F(PgnFileTest, SavesTheGameByteForByte) {
    // Without moves the movetext line stays empty, so two empty lines stand between the tags and
    // the asterisk of an unfinished game.
    ExpectSaved("", "\n*\n\n", "*");
}

TEST_F(PgnFileTest, SavesThreeMovesInEitherNotation) {
    // Coordinates go in and algebraic notation comes out: g1f3 is written as Nf3.
    Play({"e2e4", "e7e5", "g1f3"});
    ExpectSaved("", "1. e4 e5 2. Nf3 \n*\n\n", "*");
}

TEST_F(PgnFileTest, SavesAMate) {
    Play({std::begin(scholarsMate), std::end(scholarsMate)});
    // The last move is typed without a mate sign. The # in the movetext, the 1-0 in the Result tag
    // and the comment behind it must all come from the position reached.
    ExpectSaved("", "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# \n1-0 {White mates}\n\n", "1-0");
}

TEST_F(PgnFileTest, BreaksLinesByTheColumnRule) {
    Play(thirtyPlies);
    // A break may fall between White's move and Black's reply, and the move number is not repeated
    // then: 7. f3 ends the first line and O-O opens the second. With their trailing space these
    // two lines have 70 and 71 characters.
    ExpectSaved("",
                "1. e4 d6 2. Nf3 Nc6 3. Nc3 e5 4. d4 exd4 5. Nxd4 Be7 6. Be3 Nf6 7. f3 \n"
                "O-O 8. Nxc6 bxc6 9. Bc4 a5 10. Qd2 Nd7 11. O-O-O Nb6 12. Be2 f5 13. g4 \n"
                "fxe4 14. fxe4 Qd7 15. Bxb6 cxb6 \n*\n\n",
                "*");
}

// 200 plies of knight moves: move numbers past 9 and 99, and a draw by the fifty-move rule.
TEST_F(PgnFileTest, SavesAFiftyMoveDrawPastMoveNinetyNine) {
    // Four plies bring the knights home again, so 50 rounds make 200 plies, or 100 full moves,
    // without a capture or a pawn move. The console goes on accepting moves after the draw could
    // be claimed.
    for (int i = 0; i < 50; ++i) Play({"Nf3", "Nf6", "Ng1", "Ng8"});
    ExpectSaved("",
                "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 \n"
                "Nf6 8. Ng1 Ng8 9. Nf3 Nf6 10. Ng1 Ng8 11. Nf3 Nf6 12. Ng1 Ng8 13. Nf3 \n"
                "Nf6 14. Ng1 Ng8 15. Nf3 Nf6 16. Ng1 Ng8 17. Nf3 Nf6 18. Ng1 Ng8 19. Nf3 \n"
                "Nf6 20. Ng1 Ng8 21. Nf3 Nf6 22. Ng1 Ng8 23. Nf3 Nf6 24. Ng1 Ng8 25. Nf3 \n"
                "Nf6 26. Ng1 Ng8 27. Nf3 Nf6 28. Ng1 Ng8 29. Nf3 Nf6 30. Ng1 Ng8 31. Nf3 \n"
                "Nf6 32. Ng1 Ng8 33. Nf3 Nf6 34. Ng1 Ng8 35. Nf3 Nf6 36. Ng1 Ng8 37. Nf3 \n"
                "Nf6 38. Ng1 Ng8 39. Nf3 Nf6 40. Ng1 Ng8 41. Nf3 Nf6 42. Ng1 Ng8 43. Nf3 \n"
                "Nf6 44. Ng1 Ng8 45. Nf3 Nf6 46. Ng1 Ng8 47. Nf3 Nf6 48. Ng1 Ng8 49. Nf3 \n"
                "Nf6 50. Ng1 Ng8 51. Nf3 Nf6 52. Ng1 Ng8 53. Nf3 Nf6 54. Ng1 Ng8 \n"
                "55. Nf3 Nf6 56. Ng1 Ng8 57. Nf3 Nf6 58. Ng1 Ng8 59. Nf3 Nf6 60. Ng1 \n"
                "Ng8 61. Nf3 Nf6 62. Ng1 Ng8 63. Nf3 Nf6 64. Ng1 Ng8 65. Nf3 Nf6 \n"
                "66. Ng1 Ng8 67. Nf3 Nf6 68. Ng1 Ng8 69. Nf3 Nf6 70. Ng1 Ng8 71. Nf3 \n"
                "Nf6 72. Ng1 Ng8 73. Nf3 Nf6 74. Ng1 Ng8 75. Nf3 Nf6 76. Ng1 Ng8 \n"
                "77. Nf3 Nf6 78. Ng1 Ng8 79. Nf3 Nf6 80. Ng1 Ng8 81. Nf3 Nf6 82. Ng1 \n"
                "Ng8 83. Nf3 Nf6 84. Ng1 Ng8 85. Nf3 Nf6 86. Ng1 Ng8 87. Nf3 Nf6 \n"
                "88. Ng1 Ng8 89. Nf3 Nf6 90. Ng1 Ng8 91. Nf3 Nf6 92. Ng1 Ng8 93. Nf3 \n"
                "Nf6 94. Ng1 Ng8 95. Nf3 Nf6 96. Ng1 Ng8 97. Nf3 Nf6 98. Ng1 Ng8 \n"
                "99. Nf3 Nf6 100. Ng1 Ng8 \n1/2-1/2 {Draw fifty moves cnt}\n\n",
                "1/2-1/2");
}

// A game set up from a FEN cannot be replayed from the standard position: its set-up goes with it.
TEST_F(PgnFileTest, SavesASetUpGameWithItsFen) {
    // Black moves first, so the movetext opens with 1... and White's reply gets number 2.
    ASSERT_TRUE(Run("setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"));
    Play({"Kd7", "e4", "Kd6"});
    ExpectSaved("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n",
                "1... Kd7 2. e4 Kd6 \n*\n\n", "*");

    // The new game discards the set-up, so the position after loading can only come from the FEN
    // tag in the file.
    ASSERT_TRUE(Run("new"));
    ASSERT_TRUE(Run("load " + dir_.File("out.pgn")));
    EXPECT_EQ(GameMoves(Game()), (std::vector<std::string>{"e8d7", "e2e4", "d7d6"}));
    // Squares count from a1 along the ranks, file + 8 * rank from zero: 3 + 8 * 5 = 43 is d6.
    // Black pieces are negative.
    EXPECT_EQ(Game().board[3 + 8 * 5], -KING);

    // The counters of the FEN go into the tag, and the moves are numbered on from it.
    std::remove(dir_.File("out.pgn").c_str());
    // The tag must hold the counters of the start, not of the current position: e4 is a pawn move
    // and resets the clock, yet 17 is expected. Black plays move 41, so White's e4 is move 42.
    ASSERT_TRUE(Run("setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 17 41"));
    Play({"Kd7", "e4", "Kd6"});
    ExpectSaved("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 17 41\"]\n",
                "41... Kd7 42. e4 Kd6 \n*\n\n", "*");
    // The start position from another move number is a set-up too.
    std::remove(dir_.File("out.pgn").c_str());
    // START_FEN ends before the two counters, so they are appended here.
    ASSERT_TRUE(Run(std::string("setboard ") + START_FEN + " 0 9"));
    Play({"e4"});
    ExpectSaved(std::string("[SetUp \"1\"]\n[FEN \"") + START_FEN + " 0 9\"]\n", "9. e4 \n*\n\n",
                "*");
    ASSERT_TRUE(Run("new"));
    ASSERT_TRUE(Run("load " + dir_.File("out.pgn")));
    // The full move number rises after Black's move only, so it is still 9 after 9. e4.
    EXPECT_EQ(FullMoveNumber(Game()), 9);
}

// A game of Fischer random chess names its variant and its start, and loads back as one: its
// castling replays with the rooks of its start, and the game goes on in Fischer random chess.
TEST_F(PgnFileTest, SavesAndLoadsAFischerRandomGame) {
    // The castling rights name the files of the rooks, h and a. These are the outermost rooks on
    // both sides of the king, so the saved FEN can write the same rights as KQkq.
    const char* start = "rkbbnnqr/pppppppp/8/8/8/8/PPPPPPPP/RKBBNNQR w HAha - 0 1";
    ASSERT_TRUE(Run("variant fischerandom"));
    ASSERT_TRUE(Run(std::string("setboard ") + start));
    // The last move is Black's castling given as king takes own rook, b8 to a8; the file must show
    // it as O-O-O.
    Play({"c3", "c6", "Bc2", "Bc7", "d3", "d6", "Bd2", "Bd7", "O-O-O", "b8a8"});
    ExpectSaved(
        "[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
        "[FEN \"rkbbnnqr/pppppppp/8/8/8/8/PPPPPPPP/RKBBNNQR w KQkq - 0 1\"]\n",
        "1. c3 c6 2. Bc2 Bc7 3. d3 d6 4. Bd2 Bd7 5. O-O-O O-O-O \n*\n\n", "*");

    // A new game switches back to standard chess, so the flags checked after the load must have
    // been set by the file.
    ASSERT_TRUE(Run("new"));
    EXPECT_FALSE(protocol.chess960);
    ASSERT_TRUE(Run("load " + dir_.File("out.pgn")));
    EXPECT_TRUE(protocol.chess960);
    EXPECT_TRUE(Game().chess960);
    const std::vector<std::string> moves = GameMoves(Game());
    ASSERT_EQ(moves.size(), 10u);
    EXPECT_EQ(moves[8], "O-O-O");
    // Castling on the a-side ends with the king on the c-file and the rook on the d-file wherever
    // they started, here from b and a.
    EXPECT_EQ(Game().board[Square("c1")], KING);
    EXPECT_EQ(Game().board[Square("d1")], ROOK);
    EXPECT_EQ(Game().board[Square("c8")], -KING);
    EXPECT_EQ(Game().board[Square("d8")], -ROOK);
    // A standard game loaded after it is standard chess again.
    const std::string standard = dir_.Write("standard.pgn", "[Event \"x\"]\n\n1. e4 *\n");
    ASSERT_TRUE(Run("load " + standard));
    EXPECT_FALSE(protocol.chess960);
    EXPECT_FALSE(Game().chess960);
}

TEST_F(PgnFileTest, SetUpTagsOnlyWhenTheStartDiffers) {
    struct SetUpCase {
        const char* fen;
        bool tagged;
    };
    // The first case is the standard start itself. The others depart from it by the side to move,
    // by one missing castling right, and by a pawn already on e4.
    const SetUpCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", true},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", true},
    };
    for (const SetUpCase& c : cases) {
        ASSERT_TRUE(Run(std::string("setboard ") + c.fen));
        const std::string name = dir_.File("setup.pgn");
        // Since save appends, a SetUp tag left by an earlier case would otherwise be found in the
        // text of a later one.
        std::remove(name.c_str());
        ASSERT_TRUE(Run("save " + name));
        const std::string text = dir_.Read("setup.pgn");
        EXPECT_EQ(text.find("[SetUp \"1\"]\n[FEN \"") != std::string::npos, c.tagged) << c.fen;
    }
}

TEST_F(PgnFileTest, TwoSavesGiveTwoGames) {
    Play({"d4"});
    ASSERT_TRUE(Run("save " + dir_.File("two.pgn")));
    Play({"d5"});
    ASSERT_TRUE(Run("save " + dir_.File("two.pgn")));
    const std::string date = Today();
    const std::string text = dir_.Read("two.pgn");
    const std::string first = SaveTags(date, "*") + "\n1. d4 \n*\n\n";
    const std::string second = SaveTags(date, "*") + "\n1. d4 d5 \n*\n\n";
    // The date is read after both saves. If midnight passed in between, the file does not contain
    // it and the comparison is skipped.
    if (text.find(date) != std::string::npos) {
        EXPECT_EQ(text, first + second);
    }
}

TEST_F(PgnFileTest, LoadPlaysTheFirstGame) {
    const std::string name = dir_.Write(
        "games.pgn",
        "[Event \"x\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4!? e5 2. Qh5 {threat} Nc6? 3. Bc4 Nf6?? "
        "4. Qxf7# 1-0\r\n\r\n[Event \"y\"]\r\n\r\n1. d4 *\r\n");
    ASSERT_TRUE(Run("e4"));
    ASSERT_TRUE(Run("load " + name));
    EXPECT_EQ(GameMoves(Game()),
              (std::vector<std::string>{"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}));
    // The file says only 1-0; the words about the mate come from the position on the board.
    EXPECT_STREQ(GameResultText(Game()), "1-0 {White mates}");
}

TEST_F(PgnFileTest, LoadSkipsWordsThatAreNoLegalMove) {
    // Ke2 comes when Black is to move, Zz9 is no square, and the second e4 is blocked by White's
    // pawn there. A skipped word does not pass the turn, so e5 and Nc6 are still played for Black.
    const std::string name =
        dir_.Write("odd.pgn", "[Event \"x\"]\n\n1. e4 Ke2 e5 Zz9 2. Nf3 e4 Nc6 *\n");
    ASSERT_TRUE(Run("load " + name));
    EXPECT_EQ(GameMoves(Game()), (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "b8c6"}));
}

// Files that cannot be read, and files without a game, and what each leaves on the board.
TEST_F(PgnFileTest, LoadOfUnreadableFiles) {
    struct LoadCase {
        const char* what;
        std::string name;
        bool keepsGame;
    };
    // A file that cannot be opened or whose FEN is unplayable leaves the old game alone. A file
    // that opens but has no tag line ends in an empty game, even where moves are written in it.
    const LoadCase cases[] = {
        {"missing file", dir_.File("missing.pgn"), true},
        {"directory", dir_.Path(), true},
        {"unplayable FEN tag",
         dir_.Write("bad.pgn", "[FEN \"8/8/8/8/8/8/8/8 w - -\"]\n\n1. e4 *\n"), true},
        {"no tag line", dir_.Write("notags.pgn", "1. e4 e5 *\n"), false},
        {"empty file", dir_.Write("empty.pgn", ""), false},
    };
    for (const LoadCase& c : cases) {
        ASSERT_TRUE(Run("new"));
        // One move marks the old game: one entry afterwards means it was kept, none that it was
        // replaced.
        Play({"c4"});
        ASSERT_TRUE(Run("load " + c.name));
        EXPECT_EQ(GameMoves(Game()).size(), c.keepsGame ? 1u : 0u) << c.what;
        EXPECT_TRUE(PositionIsConsistent(Game())) << c.what;
    }
    // Without a file name nothing happens.
    EXPECT_TRUE(Run("load"));
    EXPECT_TRUE(Run("load   "));
    EXPECT_TRUE(Run("save"));
}

TEST_F(PgnFileTest, SaveToAFileThatCannotBeOpened) {
    Play({"e4"});
    // Called directly because the return value, 0 for a failure, is not visible through the save
    // command.
    EXPECT_EQ(SavePgn(Game(), dir_.Path().c_str()), 0);
    EXPECT_EQ(SavePgn(Game(), dir_.File("no/such/dir.pgn").c_str()), 0);
    EXPECT_EQ(GameMoves(Game()), std::vector<std::string>{"e2e4"});
}

TEST_F(PgnFileTest, LearnGameShowsTwentyPlies) {
    Play(thirtyPlies);
    for (int side : {WHITE, BLACK}) {
        // rootSide tells which colour the program had, and so which of the two name tags carries
        // its name.
        searchResult.rootSide = side;
        const std::string name = dir_.File(side == WHITE ? "white.lrn" : "black.lrn");
        const std::string before = Today();
        AppendLearnGame(Game(), name.c_str());
        EXPECT_EQ(Game().ply, 30);
        std::string text = dir_.Read(side == WHITE ? "white.lrn" : "black.lrn");
        const std::string date = text.find(before) != std::string::npos ? before : Today();
        const char* names = side == WHITE ? "[White \"Varnok\"]\n[Black \"Opponent\"]\n"
                                          : "[White \"Opponent\"]\n[Black \"Varnok\"]\n";
        // The learn file has no move numbers. Its twenty plies are split into 14 and 6, and the
        // result follows on the last line.
        EXPECT_EQ(text, "[Date \"" + date + "\"]\n" + names +
                            "[Result \"*\"]\n\n"
                            "e4 d6 Nf3 Nc6 Nc3 e5 d4 exd4 Nxd4 Be7 Be3 Nf6 f3 O-O \n"
                            "Nxc6 bxc6 Bc4 a5 Qd2 Nd7 *\n\n");
    }
}

// Every game of the test data: loaded, saved and loaded again gives the same moves, as many as
// the game's PlyCount tag says.
TEST_F(PgnFileTest, RoundTripOfTheTestGames) {
    std::ifstream in(std::string(VARNOK_TEST_DATA) + "/games.pgn", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<std::string> games;
    // The search for the next game includes the newline before its tag, so it cannot find the
    // current one again. That newline stays with the current game, and the last game takes the
    // rest of the text.
    for (std::size_t start = text.find("[Event "); start != std::string::npos;) {
        std::size_t next = text.find("\n[Event ", start);
        games.push_back(text.substr(start, next == std::string::npos ? next : next + 1 - start));
        start = next == std::string::npos ? next : next + 1;
    }
    // This also catches a missing data file, which would give no games and let the loop below pass
    // without testing.
    ASSERT_EQ(games.size(), 200u);
    for (std::size_t i = 0; i < games.size(); ++i) {
        const std::size_t tag = games[i].find("[PlyCount \"");
        ASSERT_NE(tag, std::string::npos);
        // The tag name with its bracket, space and opening quote has 11 characters; atoi stops at
        // the closing quote.
        const int plies = std::atoi(games[i].c_str() + tag + 11);
        ASSERT_TRUE(Run("load " + dir_.Write("in.pgn", games[i])));
        const std::vector<std::string> loaded = GameMoves(Game());
        ASSERT_EQ(static_cast<int>(loaded.size()), plies) << "game " << i + 1;
        const std::string out = dir_.File("out.pgn");
        // Load plays the first game of a file, so without this the second load would read the game
        // of an earlier round.
        std::remove(out.c_str());
        ASSERT_TRUE(Run("save " + out));
        ASSERT_TRUE(Run("new"));
        ASSERT_TRUE(Run("load " + out));
        ASSERT_EQ(GameMoves(Game()), loaded) << "game " << i + 1;
    }
}

}  // namespace
