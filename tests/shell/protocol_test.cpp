// The engine binary driven through its standard input and output, as an interface drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_process.h"
#include "shell/uci_handshake.h"
#include "temp_directory.h"

namespace {

const std::string FILE_LINE = "          a   b   c   d   e   f   g   h";

// Reads one board display and returns its eight rank lines, rank 8 first.
std::vector<std::string> ReadBoard(EngineProcess& engine) {
    std::vector<std::string> lines;
    EXPECT_TRUE(engine.ReadUntil(FILE_LINE, &lines));
    std::vector<std::string> ranks;
    for (const std::string& line : lines) {
        if (line.size() > 8 && line[6] >= '1' && line[6] <= '8' && line[8] == '!')
            ranks.push_back(line);
    }
    EXPECT_EQ(ranks.size(), 8u);
    return ranks;
}

// The cell text of a square ("e4") in a board display: " P ", "(p)" or "   ".
std::string Cell(const std::vector<std::string>& ranks, const char* square) {
    int file = square[0] - 'a';
    int rank = square[1] - '1';
    if (ranks.size() != 8) return "";
    return ranks[7 - rank].substr(9 + 4 * file, 3);
}

// Sends a ping and returns the lines that came before its pong.
std::vector<std::string> Sync(EngineProcess& engine, int number) {
    std::vector<std::string> lines;
    engine.Send("ping " + std::to_string(number));
    EXPECT_TRUE(engine.ReadUntil("pong " + std::to_string(number), &lines));
    return lines;
}

// The help text as the console shows it; the force-mode note follows while force mode is on.
std::vector<std::string> HelpLines(bool forceMode) {
    const std::string rule(66, '-');
    std::vector<std::string> help = {
        "",
        "HELP COMMANDS LIST",
        rule,
        "Nf3/g1-f3/O-O/e8=Q/exd5....................enter a move",
        "analyse....................................analyze mode",
        "exit.......................................exit analyze mode",
        "bk.........................................switch on/off book",
        "makebook...................................create new opening book",
        "prefbook...................................select special line in book",
        "hard.......................................switch on permanent brain",
        "easy.......................................switch off permanent brain",
        "edit.......................................edit position",
        "force......................................switch force mode",
        "go.........................................switch side to move",
        "help.......................................show help",
        "level......................................set time control",
        "load.......................................load game from PGN file",
        "save.......................................save game to PGN file",
        "new........................................new game",
        "post.......................................PV display on",
        "nopost.....................................PV display off",
        "showboard..................................Board display",
        "showbook...................................Books move display",
        "quit.......................................quit game",
        "remove.....................................take back your and opponent move",
        "undo.......................................take back your move",
        "setboard...................................set position in EPD format",
        "test.......................................run EPD test suite",
        "white......................................program plays white",
        "black......................................program plays black",
        "?..........................................move now",
        rule,
        "",
    };
    if (forceMode) {
        help.insert(
            help.end(),
            {"Force mode is on: moves are played as entered, and the engine does not reply.",
             "new starts a game in which it answers your moves; go makes it move now.", ""});
    }
    return help;
}

TEST(Protocol, StartsInUciModeAndAnswersUciInAnyCase) {
    EngineProcess engine(VARNOK_BINARY, {});
    engine.Send("uCi");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("uciok", &lines));
    const std::vector<std::string> expected = UciHandshakeLines();
    EXPECT_EQ(lines, expected);
    // xboard commands mean nothing here; only the readiness answer follows.
    for (const char* line : {"new", "xboard", "protover 2", "ping 1", "help", "isready"})
        engine.Send(line);
    lines.clear();
    ASSERT_TRUE(engine.ReadUntil("readyok", &lines));
    EXPECT_EQ(lines, std::vector<std::string>{HASH_INFO_LINE});
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(Protocol, XboardPlaysMovesInBothNotationsAndIgnoresCapitalSquares) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    for (const char* line : {"new", "force", "E4", "showboard"}) engine.Send(line);
    std::vector<std::string> ranks = ReadBoard(engine);
    EXPECT_EQ(Cell(ranks, "e2"), " P ");
    for (const char* line : {"e2e4", "e5", "showboard"}) engine.Send(line);
    ranks = ReadBoard(engine);
    EXPECT_EQ(Cell(ranks, "e2"), "   ");
    EXPECT_EQ(Cell(ranks, "e4"), " P ");
    EXPECT_EQ(Cell(ranks, "e5"), "(p)");
    for (const char* line : {"undo", "undo", "undo", "showboard"}) engine.Send(line);
    ranks = ReadBoard(engine);
    EXPECT_EQ(Cell(ranks, "e2"), " P ");
    EXPECT_EQ(Cell(ranks, "e7"), "(p)");
    engine.CloseInput();
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(Protocol, PingIsAnsweredWhenIdleAndEmptyLinesDoNothing) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    Sync(engine, 1);
    for (const char* line : {"     ", "", "\t", "ping 0", "xyzzy", "protover 1"}) engine.Send(line);
    EXPECT_EQ(Sync(engine, 2), std::vector<std::string>{"Error (unknown command): xyzzy"});
}

TEST(Protocol, ProtoverTwoAnnouncesTheFeatures) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    Sync(engine, 1);
    engine.Send("xboard");
    engine.Send("protover 2");
    const std::vector<std::string> expected = {
        "feature ping=1 setboard=1 san=0 time=1",
        "feature sigint=0 sigterm=0 reuse=1 analyze=1",
        "feature myname=\"Varnok_3.05\"",
        "feature playother=1 colors=0",
        "feature variants=\"normal,fischerandom\"",
        "feature smp=1",
        "feature option=\"MultiPV -spin 1 1 256\"",
        "feature option=\"UCI_LimitStrength -check 0\"",
        "feature option=\"UCI_Elo -spin 2000 1350 2800\"",
        "feature memory=1 egt=\"gaviota\"",
        "feature done=1",
    };
    EXPECT_EQ(Sync(engine, 2), expected);
}

TEST(Protocol, TheResultLineFollowsEveryLineWhileTheGameIsOver) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    Sync(engine, 1);
    engine.Send("setboard 7k/6Q1/6K1/8/8/8/8/8 b - -");
    engine.Send("xyzzy");
    engine.Send("   ");
    const std::string mates = "1-0 {White mates}";  // ping 2 is a line too
    const std::vector<std::string> expected = {mates, "Error (unknown command): xyzzy", mates,
                                               mates, mates};
    EXPECT_EQ(Sync(engine, 2), expected);
}

// A refused setboard names the position (an interface that sends an empty board to stop an
// analysis knows its own refusal by it). The game before it is no longer the interface's: moves
// are refused and go plays nothing until a position is set up again.
TEST(Protocol, ARefusedSetboardNamesItsPositionAndLeavesNoneToPlay) {
    const std::vector<std::string> impossible = {
        "8/8/8/8/8/8/8/8 w - - 0 1",                    // no kings
        "k7/8/8/8/8/8/8/K6q b - -",                     // the side not to move is in check
        "kk6/8/8/8/8/8/8/K7 w - -",                     // two black kings
        "4k3/8/8/8/8/8/8/4K2P w - -",                   // a pawn on the first rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",  // seven ranks
    };
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    for (const char* line : {"xboard", "protover 2", "new", "force", "easy", "level 0 0 0", "e2e4"})
        engine.Send(line);
    Sync(engine, 1);
    for (const std::string& fen : impossible) {
        engine.Send("setboard " + fen);
        EXPECT_EQ(Sync(engine, 2),
                  std::vector<std::string>{"tellusererror Illegal position: " + fen});
    }
    engine.Send(std::string("setboard \xff\xfe\x01 w"));
    engine.Send("setboard");
    EXPECT_EQ(Sync(engine, 3), std::vector<std::string>{"tellusererror Illegal position: ??? w"});
    for (const char* line : {"e7e5", "Nf6", "xyzzy", "go"}) engine.Send(line);
    const std::vector<std::string> refused = {
        "Illegal move (no position): e7e5", "Illegal move (no position): Nf6",
        "Error (unknown command): xyzzy",
        "tellusererror no position to play: the last one was refused"};
    EXPECT_EQ(Sync(engine, 4), refused);
    // A position set up again is played: the black king has five moves there.
    engine.Send("setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    engine.Send("go");
    std::string move;
    while (engine.ReadLine(move) && move.rfind("move ", 0) != 0) {
    }
    const std::vector<std::string> kingMoves = {"move e8d8", "move e8d7", "move e8e7", "move e8f7",
                                                "move e8f8"};
    EXPECT_NE(std::find(kingMoves.begin(), kingMoves.end(), move), kingMoves.end()) << move;
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(Protocol, EditPlacesPiecesAndRefusesAnUnplayableBoard) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    for (const char* line : {"force", "edit", "#", "Ke1", "Rh1", "Kz9", "K", "Qi1", "Q\xff\xff",
                             "Pa", "Ne9", "c", "Ke8", "Ra8", "Rd4", "."}) {
        engine.Send(line);
    }
    std::vector<std::string> ranks = ReadBoard(engine);
    const std::vector<std::string> expected = {
        "      8 !(r)!   !   !   !(k)!   !   !   !", "      7 !   !   !   !   !   !   !   !   !",
        "      6 !   !   !   !   !   !   !   !   !", "      5 !   !   !   !   !   !   !   !   !",
        "      4 !   !   !   !(r)!   !   !   !   !", "      3 !   !   !   !   !   !   !   !   !",
        "      2 !   !   !   !   !   !   !   !   !", "      1 !   !   !   !   ! K !   !   ! R !",
    };
    EXPECT_EQ(ranks, expected);
    // White may castle short: the placement gives the right.
    engine.Send("O-O");
    engine.Send("showboard");
    ranks = ReadBoard(engine);
    EXPECT_EQ(Cell(ranks, "g1"), " K ");
    EXPECT_EQ(Cell(ranks, "f1"), " R ");
    // Without a white king the board cannot be played: the game stays as it was.
    for (const char* line : {"edit", "c", "Ke8", "."}) engine.Send(line);
    EXPECT_EQ(
        Sync(engine, 1).front().rfind("tellusererror Illegal position: 4k3/8/8/8/8/8/8/8 ", 0), 0u);
    engine.Send("g1h1");
    EXPECT_EQ(Sync(engine, 2).back(), "Illegal move (no position): g1h1");
    // The end of input inside edit mode ends the program normally.
    engine.Send("edit");
    engine.Send("Ke1");
    engine.CloseInput();
    EXPECT_EQ(engine.Wait(), 0);
}

// In Fischer random chess a king and a rook on their back rank hold the right to castle, wherever
// they stand: White castles long with the king on b1.
TEST(Protocol, EditInFischerRandomChessGivesTheRightsOfTheBackRank) {
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    for (const char* line : {"new", "variant fischerandom", "force", "edit", "#", "Kb1", "Ra1",
                             "Pa2", "Pb2", "Pc2", "c", "Kg8", "Rh8", "."})
        engine.Send(line);
    std::vector<std::string> ranks = ReadBoard(engine);
    engine.Send("O-O-O");
    engine.Send("O-O");
    engine.Send("showboard");
    ranks = ReadBoard(engine);
    EXPECT_EQ(Cell(ranks, "c1"), " K ");
    EXPECT_EQ(Cell(ranks, "d1"), " R ");
    EXPECT_EQ(Cell(ranks, "g8"), "(k)");
    EXPECT_EQ(Cell(ranks, "f8"), "(r)");
}

TEST(Protocol, HelpAndConfigurationEchoesShowAtRaisedVerbosity) {
    TempDirectory directory;
    directory.Write("varnok.cfg",
                    "HASHSIZE=16\nUSEVERBOSITYDEBUG=2\nhashsize=32\nPLAYSTYLE=solid\n"
                    "USEBOOK=on\nPROTOCOL=xb\n");
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    std::vector<std::string> lines = Sync(engine, 1);
    const std::vector<std::string> echoes = {"USEVERBOSITYDEBUG = 2", "HASHSIZE = 32",
                                             "USEBOOK = ON", "PROTOCOL = XB"};
    ASSERT_GE(lines.size(), echoes.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), echoes);
    EXPECT_EQ(lines[4], "");  // the banner of xboard mode follows
    EXPECT_EQ(lines[5], " Varnok 3.05");

    engine.Send("help");
    lines = Sync(engine, 2);
    EXPECT_EQ(lines, HelpLines(true));
}

// The trace of the received lines never reaches the console, where a protocol reply would have
// to share it; the log has it, a line for each line.
TEST(Protocol, TheCommandTraceStaysOffTheConsoleAndReachesTheLog) {
    TempDirectory directory;
    // A chosen path without tables: the log is the same wherever the system's tables are.
    directory.Write("varnok.cfg", "USEVERBOSITYDEBUG=3\nTBPATH=EGTB\nUSELOGDEBUG=ON\n");
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    engine.Send("isready");
    std::vector<std::string> lines;
    EXPECT_TRUE(engine.ReadUntil("readyok", &lines));
    for (const std::string& line : lines) EXPECT_EQ(line.find("Command"), std::string::npos);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
    EXPECT_EQ(directory.Read("varnok.log"), "USELOGDEBUG = ON\nCommand : isready\n" +
                                                HASH_INFO_LINE + "\nEGTB : 0\nCommand : quit\n");
}

// Only a person types help: it reaches the console at the default verbosity, and the log too.
// The force-mode note is there while force mode is on, as it is at the start.
TEST(Protocol, HelpReachesTheConsoleAndTheLogAtDefaultVerbosity) {
    TempDirectory directory;
    directory.Write("varnok.cfg", "USELOGDEBUG=ON\n");
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    Sync(engine, 1);
    engine.Send("help");
    EXPECT_EQ(Sync(engine, 2), HelpLines(true));
    engine.Send("new");
    engine.Send("help");
    EXPECT_EQ(Sync(engine, 3), HelpLines(false));
    engine.Send("force");
    engine.Send("help");
    EXPECT_EQ(Sync(engine, 4), HelpLines(true));
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
    // Each help whole, in order, between the received lines the log holds too.
    const std::string log = directory.Read("varnok.log");
    std::size_t at = 0;
    for (bool forceMode : {true, false, true}) {
        std::string expected;
        for (const std::string& line : HelpLines(forceMode)) expected += line + "\n";
        at = log.find(expected, at);
        ASSERT_NE(at, std::string::npos) << forceMode;
        at += expected.size();
    }
}

TEST(Protocol, OverlongLinesAndBinaryGarbageAreSurvived) {
    const std::string garbage = std::string(5000, 'x') + "\n" +
                                std::string("\0\x01\xff\xfe e2e4\n", 9) +
                                std::string(3000, '\xff') + "\n" + "\x1b[2J\r\n";
    EngineProcess xboard(VARNOK_BINARY, {"xb"});
    Sync(xboard, 1);
    xboard.Write(garbage);
    // The line that starts with a NUL byte (and runs on to the next line end) is an empty one.
    const std::vector<std::string> unknown = {"Error (unknown command): " + std::string(64, 'x'),
                                              "Error (unknown command): ?[2J"};
    EXPECT_EQ(Sync(xboard, 2), unknown);

    EngineProcess uci(VARNOK_BINARY, {"uci"});
    uci.Write(garbage);
    uci.Send("position startpos moves " + std::string(4000, 'y'));
    uci.Send("setoption name " + std::string(3000, 'z') + " value 1");
    uci.Send("isready");
    EXPECT_TRUE(uci.ReadUntil("readyok"));
}

TEST(Protocol, EndOfInputEndsTheProgramWithStatusZero) {
    for (const char* mode : {"uci", "xb"}) {
        EngineProcess engine(VARNOK_BINARY, {mode});
        engine.Send("e2e4");
        engine.CloseInput();
        EXPECT_EQ(engine.Wait(), 0) << mode;
    }
    EngineProcess engine(VARNOK_BINARY, {"xb"});
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(Protocol, TheLastProtocolArgumentWins) {
    EngineProcess xboard(VARNOK_BINARY, {"uci", "xb"});
    EXPECT_FALSE(Sync(xboard, 1).empty());  // the banner, then the pong
    EngineProcess uci(VARNOK_BINARY, {"xb", "uci"});
    uci.Send("isready");
    std::vector<std::string> lines;
    EXPECT_TRUE(uci.ReadUntil("readyok", &lines));
    // No banner in UCI mode, and no empty line: the tables' sizes only.
    EXPECT_EQ(lines, std::vector<std::string>{HASH_INFO_LINE});
}

}  // namespace
