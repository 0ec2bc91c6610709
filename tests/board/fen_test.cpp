#include "board/fen.h"

#include <gtest/gtest.h>

#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "test_positions.h"

namespace {

// The coordinate texts of a 0-ended EPD list of pos.
std::string ListText(const Position& pos, const Move* list) {
    std::string text;
    for (; *list != 0; ++list)
        text += std::string(text.empty() ? "" : " ") + MoveToText(pos, *list);
    return text;
}

TEST(Fen, StartPosition) {
    Board fromText(START_FEN);
    Board game(NewGamePosition(false));
    for (const Board* board : {&fromText, &game}) {
        const Position& pos = **board;
        EXPECT_EQ(pos.castling, 15u);
        EXPECT_EQ(pos.epSquare, 0u);
        EXPECT_EQ(pos.side, static_cast<std::uint32_t>(WHITE));
        EXPECT_EQ(pos.ply, 0);
        EXPECT_EQ(pos.history, pos.historyBase);
        EXPECT_EQ(pos.history->fifty, 0);
        EXPECT_EQ(pos.kingSquare[WHITE], Square("e1"));
        EXPECT_EQ(pos.kingSquare[BLACK], Square("e8"));
        EXPECT_EQ(pos.material[WHITE], 39000);
        EXPECT_EQ(pos.board[Square("d8")], -QUEEN);
        EXPECT_EQ(pos.board[Square("g1")], KNIGHT);
    }
    // Only a new game may use the book.
    EXPECT_EQ(fromText->bookMisses[WHITE], 3);
    EXPECT_EQ(fromText->bookMisses[BLACK], 3);
    EXPECT_EQ(game->bookMisses[WHITE], 0);
    EXPECT_EQ(game->bookMisses[BLACK], 0);
    EXPECT_EQ(fromText->hashKey, game->hashKey);
}

struct FieldCase {
    const char* fen;
    std::uint32_t side;
    std::uint32_t castling;
    std::uint32_t epSquare;
};

const FieldCase fieldCases[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", WHITE, 15, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qk -", WHITE, 6, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b - -", BLACK, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", WHITE, 13, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w qk -", WHITE, 12, 0},  // letters in another order read whole
    {"r3k2r/8/8/8/8/8/8/R3K2R w kqQK -", WHITE, 15, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", WHITE, 15, 0},  // the rook files name the same rights
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQ", WHITE, 3, 0},       // text ends in the castling field
    // A right without its king and rook at home is dropped.
    {"4k3/8/8/8/8/8/8/4K3 w KQkq -", WHITE, 0, 0},
    {"r3k1r1/8/8/8/8/8/8/R3K2R w KQkq -", WHITE, 11, 0},
    {"r3k2r/8/8/8/8/8/8/1R2K2R w KQkq -", WHITE, 13, 0},
    {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", WHITE, 12, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2B w KQkq -", WHITE, 14, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq -", WHITE, 14, 0},
    // En passant: only an empty square behind a pawn that can just have made a double step, and
    // only where a pawn of the side to move stands beside it to take, as a move sets it.
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", BLACK, 0, 20},
    {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", BLACK, 0, 20},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", WHITE, 0, 43},
    {"4k3/8/8/8/4P3/8/8/4K3 b - e3", BLACK, 0, 0},
    {"4k3/8/8/8/P6p/8/8/4K3 b - a3", BLACK, 0, 0},  // the h-pawn is no neighbour of the a-pawn
    {"4k3/8/8/8/3PP3/8/8/4K3 b - e3", BLACK, 0, 0},
    {"4k3/8/8/8/4P3/8/8/4K3 b - -", BLACK, 0, 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3", WHITE, 0, 0},
    {"4k3/8/8/8/4P3/8/8/4K3 b - e6", BLACK, 0, 0},
    {"4k3/8/8/8/4P3/8/8/4K3 b - d3", BLACK, 0, 0},
    {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", BLACK, 0, 0},
    {"4k3/8/8/8/4P3/8/4B3/4K3 b - e3", BLACK, 0, 0},
    {"4k3/8/8/8/4N3/8/8/4K3 b - e3", BLACK, 0, 0},
    {"4k3/8/8/8/4P3/8/8/4K3 b - a1", BLACK, 0, 0},
    // Missing fields: White to move, no rights, no en-passant square.
    {"r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R ", WHITE, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b", BLACK, 0, 0},
};

TEST(Fen, ReadsSideCastlingAndEnPassantFields) {
    for (const FieldCase& c : fieldCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(board->side, c.side) << c.fen;
        EXPECT_EQ(board->castling, c.castling) << c.fen;
        EXPECT_EQ(board->epSquare, c.epSquare) << c.fen;
    }
}

// A position given as a FEN has the key it has when reached by moves, en-passant field or not:
// the book and the hash table find it by that key.
TEST(Fen, APositionHasTheKeyOfTheMovesThatReachIt) {
    const struct {
        const char* moves;
        const char* fen;
    } cases[] = {
        {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
        {"e2e4 g8f6 e4e5 d7d5", "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
    };
    for (const auto& c : cases) {
        Board played(NewGamePosition(false));
        std::string moves = c.moves;
        for (std::size_t at = 0; at < moves.size(); at += 5) {
            const Move move = ParseCoordinateMove(*played, moves.substr(at, 4).c_str());
            ASSERT_NE(move, 0u) << moves.substr(at, 4);
            MakeMove(*played, move);
        }
        Board given(c.fen);
        ASSERT_NE(given.get(), nullptr) << c.fen;
        EXPECT_EQ(given->hashKey, played->hashKey) << c.fen;
        EXPECT_EQ(given->epSquare, played->epSquare) << c.fen;
    }
}

// The castling field of Fischer random chess: rook files (Shredder-FEN) or K and Q for the
// outermost rook on either side of the king (X-FEN). rooks lists the rook squares of the rights
// held, in the order White short, White long, Black short, Black long.
struct Castling960Case {
    const char* fen;
    std::uint32_t castling;
    const char* rooks;
    const char* written;  // the field as the engine writes it back
};

const Castling960Case castling960Cases[] = {
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 15, "h1 f1 h8 f8",
     "KQkq"},
    {"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w KQkq -", 15, "g1 b1 g8 b8", "KQkq"},
    {"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb -", 15, "g1 b1 g8 b8", "KQkq"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 15, "h1 a1 h8 a8", "KQkq"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha -", 15, "h1 a1 h8 a8", "KQkq"},
    // Two rooks on one side: the letter of the inner one is its file.
    {"4k3/8/8/8/8/8/8/RR2K3 w B -", 2, "b1", "B"},
    {"4k3/8/8/8/8/8/8/RR2K3 w Q -", 2, "a1", "Q"},
    {"4k3/8/8/8/8/8/8/RR2K3 w A -", 2, "a1", "Q"},
    {"1r2k1rr/8/8/8/8/8/8/4K3 b gb -", 12, "g8 b8", "gq"},
    {"1r2k1rr/8/8/8/8/8/8/4K3 b bk -", 12, "h8 b8", "kq"},
    // The king off the e-file: standard chess drops these rights.
    {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 15, "h1 a1 h8 a8", "KQkq"},
    {"4k3/8/8/8/8/8/8/4K3 w - -", 0, "", "-"},
};

// The squares of the rooks of the rights held, as "h1 a1 ...".
std::string CastleRookText(const Position& pos) {
    std::string text;
    for (int index = 0; index < CASTLE_RIGHT_COUNT; ++index) {
        if (!(pos.castling & (1u << index))) continue;
        const int sq = pos.castleRook[index];
        text += std::string(text.empty() ? "" : " ") + static_cast<char>('a' + sq % 8) +
                static_cast<char>('1' + sq / 8);
    }
    return text;
}

TEST(Fen, ReadsAndWritesFischerRandomCastling) {
    for (const Castling960Case& c : castling960Cases) {
        Board board(c.fen, true);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(board->castling, c.castling) << c.fen;
        EXPECT_EQ(CastleRookText(*board), c.rooks) << c.fen;
        char field[8];
        *WriteFenCastling(*board, field) = '\0';
        EXPECT_STREQ(field, c.written) << c.fen;
    }
}

// Letters that name no rook beside a king on the back rank are no FEN of Fischer random chess;
// standard chess reads the same texts as it always has.
TEST(Fen, RefusesCastlingLettersWithoutTheirRook) {
    const struct {
        const char* fen;
        std::uint32_t standardCastling;  // ~0u: refused in standard chess too
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w K -", 0},       // no rook at all
        {"4k3/8/8/8/8/8/8/R3K3 w C -", ~0u},    // none on the c-file
        {"4k3/8/8/8/8/8/8/R3K3 w E -", ~0u},    // the king's file
        {"4k3/8/8/8/8/8/8/R3K3 w a -", 0},      // Black has no rook
        {"4k3/8/8/8/8/8/8/RR2K3 w AB -", ~0u},  // both rooks on the king's long side
        {"4k3/8/8/8/8/8/8/RR2K3 w QB -", ~0u},  // the same by X-FEN
        {"4k3/8/8/8/8/8/8/4K2R w KH -", ~0u},   // one right twice
        {"4k3/8/8/8/8/8/4K3/R6R w AH -", 0},    // the king off its back rank
        {"4k3/8/8/8/8/8/8/7K w Q -", 0},        // no rook on the long side
        {"4k3/8/8/8/8/8/8/R3K2R w K1 -", ~0u},  // no letter
    };
    for (const auto& c : cases) {
        Board chess960(c.fen, true);
        EXPECT_EQ(chess960.get(), nullptr) << c.fen;
        Board standard(c.fen, false);
        if (c.standardCastling == ~0u) {
            EXPECT_EQ(standard.get(), nullptr) << c.fen;
        } else {
            ASSERT_NE(standard.get(), nullptr) << c.fen;
            EXPECT_EQ(standard->castling, c.standardCastling) << c.fen;
        }
    }
}

// Standard chess keeps its keys whatever the reading; other rook files give other keys.
TEST(Fen, CastlingRookFilesKeyThePosition) {
    Board standard(START_FEN, false);
    Board chess960(START_FEN, true);
    Board shredder("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha -", true);
    EXPECT_EQ(chess960->hashKey, standard->hashKey);
    EXPECT_EQ(shredder->hashKey, standard->hashKey);
    Board outer("4k3/8/8/8/8/8/8/RR2K3 w A -", true);
    Board inner("4k3/8/8/8/8/8/8/RR2K3 w B -", true);
    Board none("4k3/8/8/8/8/8/8/RR2K3 w - -", true);
    EXPECT_NE(outer->hashKey, inner->hashKey);
    EXPECT_NE(inner->hashKey, none->hashKey);
    // The key of a lost right leaves with the right: both lines reach the same position.
    Board viaInner("4k3/8/8/8/8/8/8/RR2K3 w B -", true);
    MakeMove(*viaInner, LegalMove(*viaInner, "b1b2"));
    Board direct("4k3/8/8/8/8/8/1R6/R3K3 b - -", true);
    EXPECT_EQ(viaInner->hashKey, direct->hashKey);
}

struct ClockCase {
    const char* text;
    int fifty;
    int moveNumber;
    const char* written;  // PositionToFen's text after the moves of the text's position
    const char* moves;
};

const ClockCase clockCases[] = {
    {"4k3/8/8/8/8/8/8/4K2R w K - 57 80", 57, 80, "4k3/8/8/8/8/8/8/4K2R w K - 57 80", ""},
    // Without the counters: 0 and 1, as interfaces mean by a four-field FEN.
    {"4k3/8/8/8/8/8/8/4K2R w K -", 0, 1, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", ""},
    {"4k3/8/8/8/8/8/8/4K2R w K - 12", 12, 1, "4k3/8/8/8/8/8/8/4K2R w K - 12 1", ""},
    // The number goes up after Black's move, whichever side moved first.
    {"4k3/8/8/8/8/8/8/4K2R w K - 57 80", 57, 80, "3k4/8/8/8/8/8/8/4K1R1 w - - 59 81", "h1g1 e8d8"},
    {"4k3/8/8/8/8/8/8/4K2R b K - 3 41", 3, 41, "3k4/8/8/8/8/8/8/4K1R1 b - - 5 42", "e8d8 h1g1"},
    // A pawn move restarts the clock.
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 30 60", 30, 60, "4k3/8/8/8/4P3/8/8/4K3 b - - 0 60", "e2e4"},
    // Counts past any game are cut, not wrapped.
    {"4k3/8/8/8/8/8/8/4K2R w K - 123456 99999999", 999, 9999, "4k3/8/8/8/8/8/8/4K2R w K - 999 9999",
     ""},
    // A word that is no count is not one.
    {"4k3/8/8/8/8/8/8/4K2R w K - x7 3", 0, 1, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", ""},
};

TEST(Fen, KeepsTheHalfmoveClockAndTheMoveNumber) {
    for (const ClockCase& c : clockCases) {
        Board board(c.text);
        ASSERT_NE(board.get(), nullptr) << c.text;
        EXPECT_EQ(board->history->fifty, c.fifty) << c.text;
        EXPECT_EQ(board->setUpMoveNumber, c.moveNumber) << c.text;
        std::string moves = c.moves;
        for (std::size_t at = 0; at < moves.size(); at += 5) {
            const Move move = ParseCoordinateMove(*board, moves.substr(at, 4).c_str());
            ASSERT_NE(move, 0) << c.text << " " << moves.substr(at, 4);
            MakeMove(*board, move);
        }
        char fen[FEN_WRITTEN_SIZE];
        PositionToFen(*board, fen);
        EXPECT_STREQ(fen, c.written) << c.text;
    }
}

// The test-suite files name the counters as operations.
TEST(Fen, EpdCountersAreOperations) {
    EpdMoves lists;
    Board board(
        NewPositionFromEpd("4k3/8/8/8/8/8/8/4K2R w K - hmvc 42; fmvn 77; bm Rh8+;", false, lists));
    ASSERT_NE(board.get(), nullptr);
    EXPECT_EQ(board->history->fifty, 42);
    EXPECT_EQ(board->setUpMoveNumber, 77);
    EXPECT_EQ(ListText(*board, lists.best), "h1h8");
}

struct PlacementCase {
    const char* fen;
    const char* square;
    int code;
};

const PlacementCase placementCases[] = {
    // A dash is one empty square.
    {"r-bqkbnr/8/8/8/8/8/8/4K3 w - -", "a8", -ROOK},
    {"r-bqkbnr/8/8/8/8/8/8/4K3 w - -", "b8", 0},
    {"r-bqkbnr/8/8/8/8/8/8/4K3 w - -", "c8", -BISHOP},
    {"r-bqkbnr/8/8/8/8/8/8/4K3 w - -", "h8", -ROOK},
};

TEST(Fen, PlacesPieces) {
    for (const PlacementCase& c : placementCases) {
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr) << c.fen;
        EXPECT_EQ(board->board[Square(c.square)], c.code) << c.fen << " " << c.square;
    }
}

// Text that is no FEN is refused rather than read as some other position.
TEST(Fen, RejectsMalformedText) {
    const std::string overlong = "4k3/8/8/8/8/8/8/4K" + std::string(10000, 'R') + " w - -";
    const char* fens[] = {
        "4k3/8/8/8/8/8/8/4Kx09R2 w - -",                          // unknown characters
        "4k3/8/8/8/8/8/7RRRRR/4K3 w - -",                         // a rank of twelve files
        "4k3/8/8/8/8/8/88R/4K3 w - -",                            // and of seventeen
        "K7K/8/8/8/8/8/8/k7 w - -",                               // nine files
        "4k3/8/8/8/8/8/4K3 w - -",                                // seven ranks
        "4k3/8/8/8/8/8/8/8/4K3 w - -",                            // nine ranks
        "4k3/8/8/8/8/8/8/4K2 w - -",                              // a short rank
        "r3k2r/8/8/8/8/8/8/R3K2R x KQkq -",                       // no side to move
        "r3k2r/8/8/8/8/8/8/R3K2R W KQkq -",                       // nor in capitals
        "r3k2r/8/8/8/8/8/8/R3K2R white KQkq -",                   // nor as a word
        "r3k2r/8/8/8/8/8/8/R3K2R r3k2r/8/8/8/8/8/8/R3K2R w - -",  // the board twice
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkqK -",                      // a right twice
        "r3k2r/8/8/8/8/8/8/R3K2R w KQx -",                        // no castling letter
        "r3k2r/8/8/8/8/8/8/R3K2R w -KQ -",
        "4k3/8/8/8/4P3/8/8/4K3 b - z9",  // no square
        "4k3/8/8/8/4P3/8/8/4K3 b - e",
        "4k3/8/8/8/4P3/8/8/4K3 b - e0",
        "4k3/8/8/8/4P3/8/8/4K3 b - e33",
        overlong.c_str(),
    };
    for (const char* fen : fens) {
        Board board(fen);
        EXPECT_EQ(board.get(), nullptr) << fen;
    }
}

TEST(Fen, RejectsUnplayablePlacements) {
    const std::string longKings = std::string(10000, 'K');
    const std::string longPawns = std::string(10000, 'p') + " w - -";
    const char* fens[] = {
        "",
        "8/8",
        "w KQkq -",
        "8/8/8/8/8/8/8/8 w - -",
        "K6K/8/8/8/8/8/8/k7 w - -",
        "4k3/8/8/8/8/8/8/8 w - -",
        "4k3/8/8/8/8/8/8/4K2k w - -",
        "Kk6/8/8/8/8/8/8/8 w - -",
        "4k3/8/8/8/8/8/8/4R1K1 w - -",  // the side not to move is in check
        "4k3/8/8/8/8/8/8/4Kq2 b - -",
        "P3k3/8/8/8/8/8/8/4K3 w - -",  // pawns on the back ranks
        "4k3/8/8/8/8/8/8/p3K3 w - -",
        "4k2P/8/8/8/8/8/8/4K3 b - -",
        "4k3/8/8/8/8/8/8/4K2p b - -",
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",   // nine pawns
        "4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - -",  // a promoted queen with eight pawns
        "QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/k6K b - -",
        longKings.c_str(),
        longPawns.c_str(),
    };
    for (const char* fen : fens) {
        Board board(fen);
        EXPECT_EQ(board.get(), nullptr) << fen;
    }
    // The legal maximum of material and moves is accepted.
    Board mostMoves("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    ASSERT_NE(mostMoves.get(), nullptr);
    Move list[MAX_MOVES];
    EXPECT_EQ(GenerateLegalMoves(*mostMoves, list), 218);
    Board threeKnights("4k3/8/8/8/8/8/7P/NNN1K3 w - -");
    EXPECT_NE(threeKnights.get(), nullptr);
}

TEST(Fen, LoadFenReportsUnplayablePlacement) {
    Board board(START_FEN);
    EXPECT_FALSE(LoadFen(*board, "4k3/8/8/8/8/8/8/8 w - -", false));
    EXPECT_TRUE(LoadFen(*board, "4k3/8/8/8/8/8/8/4K3 b - -", false));
    EXPECT_EQ(board->side, static_cast<std::uint32_t>(BLACK));
    EXPECT_EQ(board->ply, 0);
}

struct EpdCase {
    const char* text;
    const char* best;   // coordinate texts of the best moves up to the first 0
    const char* avoid;  // the same for the moves to avoid
};

const EpdCase epdCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3 Nc3; id \"start\";", "g1f3 b1c3",
     ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - am e4; bm d4;", "d2d4", "e2e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"x\"; bm  e4  d4 ;", "e2e4 d2d4",
     ""},
    // An unclosed last operation keeps the line end in its last word.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3\n", "", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3 Nc3\n", "g1f3", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3", "g1f3", ""},
    // An unreadable move ends the list.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e5 Nf3;", "", ""},
    // The halfmove clock and move number are an operation of their own.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ;;bm;am;", "", ""},
    // Fourteen operations are read, the fifteenth is not.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - "
     "a;b;c;d;e;f;g;h;i;j;k;l;m;bm e4;",
     "e2e4", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - "
     "a;b;c;d;e;f;g;h;i;j;k;l;m;n;bm e4;",
     "", ""},
};

TEST(Fen, ReadsEpdMoveLists) {
    for (const EpdCase& c : epdCases) {
        EpdMoves lists;
        Board board(NewPositionFromEpd(c.text, false, lists));
        ASSERT_NE(board.get(), nullptr) << c.text;
        EXPECT_EQ(ListText(*board, lists.best), c.best) << c.text;
        EXPECT_EQ(ListText(*board, lists.avoid), c.avoid) << c.text;
    }
}

TEST(Fen, EpdListsKeepTheirCapacity) {
    std::string text = std::string(START_FEN) + " bm";
    for (int i = 0; i < 300; ++i) text += (i % 2 == 0) ? " Nf3" : " e4";
    text += ";";
    EpdMoves lists;
    Board board(NewPositionFromEpd(text.c_str(), false, lists));
    ASSERT_NE(board.get(), nullptr);
    for (int i = 0; i < EPD_MOVES_CAPACITY; ++i) {
        ASSERT_STREQ(MoveToText(*board, lists.best[i]), i % 2 == 0 ? "g1f3" : "e2e4") << i;
    }
    EXPECT_EQ(lists.best[EPD_MOVES_CAPACITY], 0u);

    // A new text empties the lists, also when it is rejected.
    Board rejected(NewPositionFromEpd("8/8", false, lists));
    EXPECT_EQ(lists.best[0], 0u);
    Board again(NewPositionFromEpd(text.c_str(), false, lists));
    std::string huge = std::string(START_FEN) + " bm " + std::string(10000, 'N') + "; am ;";
    Board other(NewPositionFromEpd(huge.c_str(), false, lists));
    ASSERT_NE(other.get(), nullptr);
    EXPECT_EQ(ListText(*other, lists.best), "");
}

}  // namespace
