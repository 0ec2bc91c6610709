// The probing component on the 3-man Gaviota tables that Debian installs (package gaviotatb),
// through the engine's TbProbe. Skipped where the library or the tables are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/movegen.h"
#include "board/rules.h"
#include "egtb/component.h"
#include "egtb/tablebase.h"
#include "engine_process.h"
#include "search/searchstate.h"
#include "temp_directory.h"
#include "test_positions.h"

namespace {

namespace fs = std::filesystem;

const std::string TABLES_PATH = "/usr/share/gaviotatb/gtb4";
const std::string HUFFMAN_KQK = "/usr/share/gaviotatb/gtb1/kqk.gtb.cp1";

enum Outcome { OutcomeWin, OutcomeLoss, OutcomeDraw };

// The distances the tables hold for these positions are the known ones (the longest mates of
// KQK, KRK and KPK are 10, 16 and 28 moves); the engine's own search confirms the short ones
// without tables (EngineSearchFindsTheSameMatesWithoutTables).
struct ValueCase {
    const char* fen;
    Outcome outcome;
    int moves;
};

const ValueCase valueCases[] = {
    {"8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", OutcomeWin, 10},    // KQK, the longest mate
    {"8/8/8/8/8/2k5/1R6/K7 w - - 0 1", OutcomeWin, 16},    // KRK, the longest mate
    {"8/8/8/8/8/8/1Rk5/K7 b - - 0 1", OutcomeLoss, 16},    // KRK, the longest defence
    {"8/8/8/1k6/8/8/K5P1/8 w - - 0 1", OutcomeWin, 28},    // KPK, the longest mate
    {"8/8/8/k7/8/K7/6P1/8 b - - 0 1", OutcomeLoss, 28},    // KPK, the longest defence
    {"8/8/8/8/3Q4/k7/8/1K6 w - - 0 1", OutcomeWin, 2},     // a quiet first move
    {"8/8/8/8/8/8/8/k1K1R3 w - - 0 1", OutcomeWin, 3},     //
    {"8/8/1P6/8/8/8/8/k1K5 w - - 0 1", OutcomeWin, 4},     // through a promotion
    {"8/8/8/1Q6/8/8/1k1K4/8 b - - 0 1", OutcomeLoss, 2},   //
    {"8/8/8/8/8/3R4/1k1K4/8 b - - 0 1", OutcomeLoss, 3},   //
    {"8/4P3/8/8/8/8/3K4/k7 b - - 0 1", OutcomeLoss, 4},    //
    {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", OutcomeLoss, 0},    // mated on the board
    {"k7/P7/1K6/8/8/8/8/8 b - - 0 1", OutcomeDraw, 0},     // KPK, stalemate
    {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", OutcomeWin, 11},   // KPK, the king on the sixth wins
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", OutcomeLoss, 12},  // whoever is to move
    {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", OutcomeDraw, 0},   // KPK, Black holds the opposition
    {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", OutcomeLoss, 14},  // and loses it with Black to move
    {"k7/8/K7/P7/8/8/8/8 w - - 0 1", OutcomeDraw, 0},      // the rook pawn
    {"k7/8/K7/P7/8/8/8/8 b - - 0 1", OutcomeDraw, 0},
    {"8/8/8/8/8/2k5/8/KB6 w - - 0 1", OutcomeDraw, 0},    // KBK
    {"8/8/8/8/8/2k5/1N6/K7 b - - 0 1", OutcomeDraw, 0},   // KNK
    {"8/8/8/4p3/8/8/8/K6k w - e6 0 1", OutcomeLoss, 14},  // an en-passant square nobody can use
    {"8/8/8/4p3/8/8/8/K6k w - - 0 1", OutcomeLoss, 14},   // the same without it
    {"8/8/8/8/8/8/1r6/K5k1 w - - 0 1", OutcomeDraw, 0},   // the rook hangs
    {"1k6/8/1K6/8/8/8/8/7R w - - 0 1", OutcomeWin, 1},    //
};

bool TablesInstalled() {
    return VARNOK_GAVIOTA != 0 && fs::exists(TABLES_PATH + "/kqk.gtb.cp4");
}

// The score TbProbe gives at the root (ply 0) for the side to move.
int ExpectedScore(const ValueCase& c) {
    if (c.outcome == OutcomeWin) return MATE_SCORE - 2 * c.moves + 1;
    if (c.outcome == OutcomeLoss) return -MATE_SCORE + 2 * c.moves;
    return 0;
}

// Answers 1 with the score, or 0 (unknown) with score left at its marker.
// The counts of the probes made through Probe.
TbStats probeStats;

int Probe(const std::string& fen, int& score, int ply = 0, int drawScore = 0) {
    Board board(fen.c_str());
    if (board.get() == nullptr) {
        ADD_FAILURE() << "bad FEN " << fen;
        return 0;
    }
    score = 123456;
    return TbProbe(*board, score, ply, drawScore, probeStats);
}

class GaviotaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TablesInstalled())
            GTEST_SKIP() << "needs the Gaviota library and its 3-man tables "
                            "(packages libgaviotatb-dev and gaviotatb)";
        probeStats = {};
    }
    void TearDown() override { TbInit("", 0); }

    // A copy of the Debian tables named in files, in a directory of the scratch area.
    std::string CopyTables(const std::string& name, const std::vector<std::string>& files) {
        const fs::path directory = fs::path(scratch_.Path()) / name;
        fs::create_directories(directory);
        for (const std::string& file : files)
            fs::copy_file(fs::path(TABLES_PATH) / file, directory / file,
                          fs::copy_options::overwrite_existing);
        return directory.string();
    }

    TempDirectory scratch_;
};

TEST_F(GaviotaTest, EveryCompressionIsFoundFromTheFileNames) {
    for (const char* directory : {"gtb1", "gtb2", "gtb3", "gtb4"}) {
        TbInit(("/usr/share/gaviotatb/" + std::string(directory)).c_str(), 2);
        EXPECT_EQ(TbMaxPieces(), 3) << directory;
        int score = 0;
        EXPECT_EQ(Probe(valueCases[1].fen, score), 1) << directory;
        EXPECT_EQ(score, ExpectedScore(valueCases[1])) << directory;
    }
}

TEST_F(GaviotaTest, ValuesAreTheTableDistancesForBothColours) {
    TbInit(TABLES_PATH.c_str(), 1);
    ASSERT_EQ(TbMaxPieces(), 3);
    for (const ValueCase& c : valueCases) {
        // The mirrored position has the material on the other side: its table is found through
        // the negative identifier, and it must be worth exactly the same to the side to move.
        for (const std::string& fen : {std::string(c.fen), MirrorFen(c.fen)}) {
            int score = 0;
            EXPECT_EQ(Probe(fen, score), 1) << fen;
            EXPECT_EQ(score, ExpectedScore(c)) << fen;
        }
    }
    EXPECT_EQ(probeStats.tbProbeCount, 2 * static_cast<std::int64_t>(std::size(valueCases)));
    EXPECT_EQ(probeStats.tbHits, probeStats.tbProbeCount);
}

TEST_F(GaviotaTest, ScoresCountFromTheRootAndDrawsTakeTheDrawValue) {
    TbInit(TABLES_PATH.c_str(), 1);
    int score = 0;
    ASSERT_EQ(Probe("8/8/8/8/8/8/1Rk5/K7 b - - 0 1", score, 7), 1);  // lost in 16, seven down
    EXPECT_EQ(score, -MATE_SCORE + 7 + 32);
    ASSERT_EQ(Probe("8/8/8/8/8/2k5/1R6/K7 w - - 0 1", score, 4), 1);  // won in 16, four down
    EXPECT_EQ(score, MATE_SCORE - 4 - 31);
    ASSERT_EQ(Probe("k7/8/K7/P7/8/8/8/8 w - - 0 1", score, 3, -25), 1);
    EXPECT_EQ(score, -25);
    ASSERT_EQ(Probe(MirrorFen("k7/8/K7/P7/8/8/8/8 w - - 0 1"), score, 3, 25), 1);
    EXPECT_EQ(score, 25);
}

TEST_F(GaviotaTest, ColourReversedMaterialHasANegativeIdentifier) {
    TbInit(TABLES_PATH.c_str(), 1);
    const int whiteQueen[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const int blackQueen[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const int bothQueens[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int table = TbFindTable(whiteQueen);
    EXPECT_GT(table, 0);
    EXPECT_EQ(TbFindTable(blackQueen), -table);
    EXPECT_EQ(TbFindTable(bothQueens), 0);  // a 4-man table Debian does not ship
    EXPECT_NE(TbTableAvailable(table, WHITE), 0);
    EXPECT_NE(TbTableAvailable(table, BLACK), 0);
    // Identifiers, sides and indexes that the component never handed out are unknown.
    for (const int bad : {0, -table, 1000}) EXPECT_EQ(TbTableAvailable(bad, WHITE), 0) << bad;
    EXPECT_EQ(TbTableAvailable(table, 2), 0);
    EXPECT_EQ(TbReadValue(table, WHITE, -1), TB_UNKNOWN);
    EXPECT_EQ(TbReadValue(table, WHITE, std::int64_t{1} << 60), TB_UNKNOWN);
    EXPECT_EQ(TbReadValue(1000, WHITE, 0), TB_UNKNOWN);
    int squares[TB_SQUARE_SLOTS] = {};
    int offBoard[TB_SQUARE_SLOTS] = {};
    offBoard[TB_SQUARE_SLOTS - 1] = 99;
    EXPECT_EQ(TbComputeIndex(table, WHITE, squares, offBoard, 64, 0), -1);
    EXPECT_EQ(TbComputeIndex(table, WHITE, squares, squares, 65, 0), -1);
}

TEST_F(GaviotaTest, QueriesOfImpossiblePositionsAreUnknown) {
    TbInit(TABLES_PATH.c_str(), 1);
    const int whitePawn[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int table = TbFindTable(whitePawn);
    ASSERT_GT(table, 0);
    struct QueryCase {
        int pawn, whiteKing, blackKing, side, ep;
    };
    const QueryCase cases[] = {
        {Square("h1"), Square("a1"), Square("c1"), WHITE, 64},  // a pawn on the first rank
        {Square("d8"), Square("e4"), Square("c6"), BLACK, 64},  // or on the last
        {Square("e4"), Square("e4"), Square("c6"), WHITE, 64},  // two men on one square
        {Square("e4"), Square("e5"), Square("e6"), WHITE, 64},  // kings side by side
        {Square("e4"), Square("a1"), Square("h8"), WHITE, Square("e3")},  // wrong side's square
        {Square("e4"), Square("a1"), Square("h8"), BLACK, Square("d3")},  // no pawn passed d3
    };
    for (const QueryCase& c : cases) {
        int white[TB_SQUARE_SLOTS] = {};
        int black[TB_SQUARE_SLOTS] = {};
        white[0] = c.pawn;
        white[TB_SQUARE_SLOTS - 1] = c.whiteKing;
        black[TB_SQUARE_SLOTS - 1] = c.blackKing;
        const std::int64_t index = TbComputeIndex(table, c.side, white, black, c.ep, 0);
        EXPECT_EQ(TbReadValue(table, c.side, index), TB_UNKNOWN) << c.pawn << " " << c.ep;
    }
    // The pushed pawn of a sound en-passant square changes nothing.
    int white[TB_SQUARE_SLOTS] = {};
    int black[TB_SQUARE_SLOTS] = {};
    white[0] = Square("e4");
    white[TB_SQUARE_SLOTS - 1] = Square("a1");
    black[TB_SQUARE_SLOTS - 1] = Square("h8");
    const int plain = TbReadValue(table, BLACK, TbComputeIndex(table, BLACK, white, black, 64, 0));
    EXPECT_NE(plain, TB_UNKNOWN);
    EXPECT_EQ(
        TbReadValue(table, BLACK, TbComputeIndex(table, BLACK, white, black, Square("e3"), 0)),
        plain);
}

TEST_F(GaviotaTest, AMissingTableFileLeavesItsMaterialUnknown) {
    TbInit(CopyTables("only-kqk", {"kqk.gtb.cp4"}).c_str(), 1);
    EXPECT_EQ(TbMaxPieces(), 3);
    int score = 0;
    EXPECT_EQ(Probe("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", score), 1);
    EXPECT_EQ(Probe(MirrorFen("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1"), score), 1);
    for (const char* fen : {"8/8/8/8/8/2k5/1R6/K7 w - - 0 1", "8/8/8/1k6/8/8/K5P1/8 w - - 0 1",
                            "8/8/8/k7/8/K7/6p1/8 b - - 0 1"}) {
        EXPECT_EQ(Probe(fen, score), 0) << fen;
        EXPECT_EQ(score, 123456) << fen;
    }
}

// Writes a changed copy of the KQK table: cut to keep bytes, or with bytes overwritten
// from offset on.
void WriteDamagedCopy(const std::string& file, std::size_t keep, std::size_t offset = 0,
                      std::size_t bytes = 0,
                      const std::string& source = TABLES_PATH + "/kqk.gtb.cp4") {
    std::ifstream in(source, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = offset; i < offset + bytes && i < data.size(); ++i) data[i] = 'U';
    data.resize(std::min(keep, data.size()));
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << data;
}

TEST_F(GaviotaTest, BadPathsAndDamagedTablesAnswerUnknown) {
    const std::string dir = scratch_.Path();
    const std::size_t size = fs::file_size(TABLES_PATH + "/kqk.gtb.cp4");
    WriteDamagedCopy(dir + "/cut/kqk.gtb.cp4", size / 2);
    WriteDamagedCopy(dir + "/header/kqk.gtb.cp4", 30);
    WriteDamagedCopy(dir + "/empty/kqk.gtb.cp4", 0);
    WriteDamagedCopy(dir + "/index/kqk.gtb.cp4", size, 44, 4);  // a block offset overwritten
    WriteDamagedCopy(dir + "/sizes/kqk.gtb.cp4", size, 8, 4);   // the block size overwritten
    // Every block damaged behind an intact header: decompression fails, the library says unknown.
    WriteDamagedCopy(dir + "/blocks/kqk.gtb.cp4", size, 76, size);
    // The Huffman decoder of the first compression stops the program on such blocks: the table
    // is tried in a child process and left out.
    const std::size_t huffmanSize = fs::file_size(HUFFMAN_KQK);
    WriteDamagedCopy(dir + "/huffman/kqk.gtb.cp1", huffmanSize, 76, huffmanSize, HUFFMAN_KQK);
    std::string deep = dir;
    while (deep.size() < 1010) deep.append("/").append(100, 'd');
    CopyTables(deep.substr(dir.size() + 1), {"kqk.gtb.cp4"});

    struct PathCase {
        std::string path;
        int men;
        bool answers = false;  // KQK positions are known
    };
    const PathCase cases[] = {
        {"", 0},
        {",;,,;;", 0},
        {dir + "/no/such/dir;" + dir + "/neither", 0},
        {TABLES_PATH + "/kqk.gtb.cp4", 0},  // a file where a directory belongs
        {std::string(10000, 'p'), 0},
        {std::string(10000, ';'), 0},
        {dir + "/cut", 0},
        {dir + "/header", 0},
        {dir + "/empty", 0},
        {dir + "/index", 0},
        {dir + "/sizes", 0},
        {dir + "/blocks", 3},  // registered, but every probe fails
        {dir + "/huffman", 0},
        {deep, 0},  // too long for the library to add a file name
        {" ;; " + dir + "/nowhere, " + TABLES_PATH + " ;", 3, true},
        {TABLES_PATH + ";" + std::string(10000, 'x'), 3, true},
    };
    for (const PathCase& c : cases) {
        TbInit(c.path.c_str(), 1);
        EXPECT_EQ(TbMaxPieces(), c.men) << c.path.substr(0, 200);
        for (const ValueCase& v : valueCases) {
            if (std::string(v.fen).find('Q') == std::string::npos) continue;  // KQK only
            int score = 0;
            const int known = Probe(v.fen, score);
            EXPECT_EQ(known, c.answers ? 1 : 0) << c.path.substr(0, 200) << " " << v.fen;
        }
    }
}

TEST_F(GaviotaTest, TheFirstCopyOfATableDecidesAndADamagedOneIsNotUsed) {
    const std::string dir = scratch_.Path();
    WriteDamagedCopy(dir + "/first/kqk.gtb.cp4", 100);
    const std::string second = CopyTables("second", {"kqk.gtb.cp4", "krk.gtb.cp4"});
    TbInit((dir + "/first;" + second).c_str(), 1);
    EXPECT_EQ(TbMaxPieces(), 3);
    int score = 0;
    EXPECT_EQ(Probe("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", score), 0);
    EXPECT_EQ(Probe("8/8/8/8/8/2k5/1R6/K7 w - - 0 1", score), 1);
    EXPECT_EQ(score, MATE_SCORE - 31);
}

TEST_F(GaviotaTest, TheFirstDirectoryWithTablesChoosesTheCompression) {
    TbInit("/usr/share/gaviotatb/gtb2;/usr/share/gaviotatb/gtb4", 1);
    EXPECT_EQ(TbMaxPieces(), 3);
    const std::string onlyKqk = CopyTables("kqk-cp4", {"kqk.gtb.cp4"});
    // The library reads one compression only: the KRK of the second directory is not seen.
    TbInit((onlyKqk + ";/usr/share/gaviotatb/gtb1").c_str(), 1);
    int score = 0;
    EXPECT_EQ(Probe("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", score), 1);
    EXPECT_EQ(Probe("8/8/8/8/8/2k5/1R6/K7 w - - 0 1", score), 0);
}

// A path nobody chose that holds no tables gives way to the system's tables; a chosen path, or
// one that holds tables, is used as it is.
TEST_F(GaviotaTest, TheSystemTablesStandInOnlyForAnEmptyPathNobodyChose) {
    const std::string missing = scratch_.Path() + "/none";
    const std::string onlyKqk = CopyTables("only-kqk", {"kqk.gtb.cp4"});
    struct SystemCase {
        std::string path;
        bool lookInSystem;
        std::string used;
        int rookMate;  // whether the KRK table answers
    };
    const SystemCase cases[] = {
        {missing, true, TABLES_PATH, 1},
        {"", true, TABLES_PATH, 1},
        {missing, false, missing, 0},
        {onlyKqk, true, onlyKqk, 0},
    };
    for (const SystemCase& c : cases) {
        TbInit(c.path.c_str(), 1, c.lookInSystem);
        EXPECT_EQ(TbMaxPieces(), c.rookMate || c.used == onlyKqk ? 3 : 0) << c.path;
        EXPECT_EQ(std::string(TbPath()), c.used) << c.path;
        int score = 0;
        EXPECT_EQ(Probe(valueCases[1].fen, score), c.rookMate) << c.path;
    }
}

TEST_F(GaviotaTest, ANewInitialisationReplacesTheTablesAndTheCache) {
    for (int round = 0; round < 3; ++round) {
        TbInit(TABLES_PATH.c_str(), round + 1);
        EXPECT_EQ(TbMaxPieces(), 3);
        int score = 0;
        EXPECT_EQ(Probe(valueCases[3].fen, score), 1);
        EXPECT_EQ(score, ExpectedScore(valueCases[3]));
        TbInit("", 0);
        EXPECT_EQ(TbMaxPieces(), 0);
        EXPECT_EQ(Probe(valueCases[3].fen, score), 0);
    }
}

// The engine binary under UCI, with or without the tables.
class GaviotaEngineTest : public GaviotaTest {
  protected:
    // A path that holds no tables: once chosen, the engine looks nowhere else.
    std::string NoTables() const { return scratch_.Path() + "/no-tables"; }

    void Start(const std::string& path, int cacheMB = 0) {
        engine_ = std::make_unique<EngineProcess>(VARNOK_BINARY, std::vector<std::string>{},
                                                  scratch_.Path());
        engine_->Send("uci");
        if (!path.empty()) engine_->Send("setoption name NalimovPath value " + path);
        if (cacheMB > 0)
            engine_->Send("setoption name NalimovCache value " + std::to_string(cacheMB));
        engine_->Send("isready");
        ASSERT_TRUE(engine_->ReadUntil("readyok"));
    }
    void TearDown() override {
        if (engine_ != nullptr) {
            engine_->Send("quit");
            EXPECT_EQ(engine_->Wait(), 0);
        }
        GaviotaTest::TearDown();
    }

    // "bestmove M ..." after a search of the position to depth; score gets the "cp N" or
    // "mate N" of the last principal variation printed, empty when none was.
    std::string Search(const std::string& position, int depth, std::string& score) {
        engine_->Send(position);
        engine_->Send("go depth " + std::to_string(depth));
        score.clear();
        std::string line;
        while (engine_->ReadLine(line, 60000) && line.rfind("bestmove", 0) != 0) {
            int lineDepth = 0;
            ReadScore(line, lineDepth, score);
        }
        EXPECT_EQ(line.rfind("bestmove", 0), 0u) << position;
        return line;
    }

    // Like Search, but analysing, which prints every iteration however fast it is: score is
    // the one the iteration of this depth ended with.
    std::string Analyse(const std::string& position, int depth, std::string& score) {
        engine_->Send(position);
        engine_->Send("go infinite");
        score.clear();
        std::string line;
        for (int lineDepth = 0; lineDepth <= depth && engine_->ReadLine(line, 5000);) {
            std::string lineScore;
            if (ReadScore(line, lineDepth, lineScore) && lineDepth == depth) score = lineScore;
        }
        engine_->Send("stop");
        while (engine_->ReadLine(line, 10000) && line.rfind("bestmove", 0) != 0) {
        }
        EXPECT_EQ(line.rfind("bestmove", 0), 0u) << position;
        return line;
    }

    // The depth and the "cp N" or "mate N" of a principal-variation info line.
    static bool ReadScore(const std::string& line, int& depth, std::string& score) {
        std::istringstream words(line);
        std::string info, depthWord, scoreWord, kind, value;
        int seldepth = 0, multipv = 0;
        std::string seldepthWord, multipvWord;
        if (!(words >> info >> depthWord >> depth >> seldepthWord >> seldepth >> multipvWord >>
              multipv >> scoreWord >> kind >> value) ||
            info != "info" || depthWord != "depth" || scoreWord != "score")
            return false;
        score = kind + " " + value;
        return true;
    }

    std::unique_ptr<EngineProcess> engine_;
};

std::string PrintedScore(const ValueCase& c) {
    if (c.outcome == OutcomeDraw) return "cp 0";
    return "mate " + std::to_string(c.outcome == OutcomeWin ? c.moves : -c.moves);
}

// Positions where the side to move has a choice: a single reply is played without a score.
bool HasChoice(const std::string& fen) {
    Board board(fen.c_str());
    Move list[MAX_MOVES];
    return board.get() != nullptr && GenerateLegalMoves(*board, list) > 1;
}

TEST_F(GaviotaEngineTest, ADepthTwoSearchPrintsTheTableDistance) {
    Start(TABLES_PATH, 4);
    int searched = 0;
    for (const ValueCase& c : valueCases) {
        for (const std::string& fen : {std::string(c.fen), MirrorFen(c.fen)}) {
            if (!HasChoice(fen)) continue;
            std::string score;
            const std::string best = Analyse("position fen " + fen, 2, score);
            EXPECT_EQ(score, PrintedScore(c)) << fen << " " << best;
            ++searched;
        }
    }
    EXPECT_GE(searched, 30);  // the choice filter must not empty the table
}

TEST_F(GaviotaEngineTest, EngineSearchFindsTheSameMatesWithoutTables) {
    for (const ValueCase& c : valueCases) {
        if (c.outcome == OutcomeDraw || c.moves > 4) continue;
        for (const std::string& fen : {std::string(c.fen), MirrorFen(c.fen)}) {
            if (!HasChoice(fen)) continue;
            // A fresh engine each time: what earlier searches left in the hash table can make
            // the search settle for a longer mate.
            Start(NoTables());
            std::string score;
            const std::string best = Search("position fen " + fen, 16, score);
            EXPECT_EQ(score, PrintedScore(c)) << fen << " " << best;
            engine_->Send("quit");
            EXPECT_EQ(engine_->Wait(), 0);
            engine_.reset();
        }
    }
}

TEST_F(GaviotaEngineTest, WithTablesTheLongestRookMateIsPlayedOutAtDepthTwo) {
    const std::string fen = "8/8/8/8/8/2k5/1R6/K7 w - - 0 1";
    Start(NoTables());
    std::string score;
    Analyse("position fen " + fen, 4, score);
    EXPECT_EQ(score.rfind("cp ", 0), 0u) << score;  // far beyond the horizon without tables
    engine_->Send("quit");
    EXPECT_EQ(engine_->Wait(), 0);

    // Both sides play the table's best moves: the mate comes on the 31st ply exactly.
    Start(TABLES_PATH);
    Board board(fen.c_str());
    std::string moves;
    for (int ply = 0; ply < 31; ++ply) {
        const std::string best = Analyse("position fen " + fen + " moves" + moves, 2, score);
        if (ply % 2 == 0) {
            EXPECT_EQ(score, "mate " + std::to_string(16 - ply / 2)) << moves;
        }
        const std::string text = best.substr(9, best.find(' ', 9) - 9);
        const Move move = LegalMove(*board, text.c_str());
        ASSERT_NE(move, 0u) << best << " after" << moves;
        MakeMove(*board, move);
        moves += " " + text;
    }
    Move list[MAX_MOVES];
    EXPECT_EQ(GenerateLegalMoves(*board, list), 0) << moves;
    EXPECT_TRUE(InCheck(*board, board->side)) << moves;
}

TEST_F(GaviotaEngineTest, BadPathsLeaveTheSearchWorking) {
    const std::string cut = scratch_.Path() + "/cut";
    WriteDamagedCopy(cut + "/krk.gtb.cp4", 5000);
    const std::string paths[] = {std::string(10000, 'p'), cut, ";;,", TABLES_PATH + "/krk.gtb.cp4",
                                 "/no/such/dir"};
    for (const std::string& path : paths) {
        Start(path);
        std::string score;
        const std::string best = Analyse("position fen 8/8/8/8/8/2k5/1R6/K7 w - - 0 1", 3, score);
        EXPECT_EQ(best.rfind("bestmove b2", 0) == 0 || best.rfind("bestmove a1", 0) == 0, true)
            << best;
        EXPECT_EQ(score.rfind("cp ", 0), 0u) << path.substr(0, 100) << " " << score;
        engine_->Send("quit");
        EXPECT_EQ(engine_->Wait(), 0) << path.substr(0, 100);
        engine_.reset();
    }
}

// What a user meets after installing the engine and the tables: no setting, no configuration
// file, and the system's tables answer with the exact mate. A path the user chose is used as
// chosen, even one without tables; an interface that sends back the announced default "EGTB" has
// chosen nothing.
TEST_F(GaviotaEngineTest, WithoutAChosenPathTheSystemTablesAnswer) {
    struct ChoiceCase {
        std::string option;  // the NalimovPath sent, none when empty
        std::string config;  // the TBPATH line, none when empty
        std::string score;
    };
    const ChoiceCase cases[] = {
        {"", "", "mate 16"},                 // as make run starts it
        {"EGTB", "", "mate 16"},             // the default, sent back by an interface
        {NoTables(), "", "cp"},              // chosen in the interface
        {"", "TBPATH=" + NoTables(), "cp"},  // chosen in the configuration file
        {"", "TBPATH=EGTB", "cp"},           // the default, but written down
    };
    for (const ChoiceCase& c : cases) {
        const std::string what = c.option + c.config;
        std::filesystem::remove(scratch_.File("varnok.cfg"));
        if (!c.config.empty()) scratch_.Write("varnok.cfg", c.config + "\n");
        Start(c.option);
        std::string score;
        Search("position fen 8/8/8/8/8/2k5/1R6/K7 w - -", 2, score);
        EXPECT_EQ(score.substr(0, c.score.size()), c.score) << what << ": " << score;
        engine_->Send("quit");
        EXPECT_EQ(engine_->Wait(), 0) << what;
        engine_.reset();
    }
}

// The banner names the directory the tables came from: the configured one, or the system's.
TEST_F(GaviotaEngineTest, TheXboardBannerNamesTheTablesDirectory) {
    const std::string chosen = CopyTables("chosen", {"krk.gtb.cp4"});
    const std::pair<std::string, std::string> cases[] = {
        {"TBPATH=" + chosen + "\nTBCACHE=2\n", chosen},
        {"", TABLES_PATH},
    };
    for (const auto& [config, directory] : cases) {
        std::filesystem::remove(scratch_.File("varnok.cfg"));
        if (!config.empty()) scratch_.Write("varnok.cfg", config);
        EngineProcess engine(VARNOK_BINARY, {"xb"}, scratch_.Path());
        EXPECT_TRUE(engine.ReadUntil(" EGTB = 3")) << config;
        std::string line;
        EXPECT_TRUE(engine.ReadLine(line));
        EXPECT_EQ(line, " EGTB path = " + directory);
        engine.Send("quit");
        EXPECT_EQ(engine.Wait(), 0);
    }
}

TEST_F(GaviotaEngineTest, TheLogShowsTheTablesAndTheShareOfAnsweredProbes) {
    scratch_.Write("varnok.cfg", "TBPATH=" + TABLES_PATH + "\nUSELOGDEBUG=ON\n");
    Start("");
    std::string score;
    Search("position fen 8/8/8/8/8/2k5/1R6/K7 w - - 0 1", 4, score);
    engine_->Send("quit");
    EXPECT_EQ(engine_->Wait(), 0);
    engine_.reset();
    const std::string log = scratch_.Read("varnok.log");
    EXPECT_NE(log.find("EGTB : 3\nEGTB path : " + TABLES_PATH + "\n"), std::string::npos) << log;
    const std::size_t at = log.find(" - Egtb: ");
    ASSERT_NE(at, std::string::npos) << log;
    const int share = std::atoi(log.c_str() + at + 9);
    EXPECT_GT(share, 50) << log.substr(at, 20);  // nearly every node is a 3-man position
    EXPECT_LE(share, 100) << log.substr(at, 20);
}

}  // namespace
