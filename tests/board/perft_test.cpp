// Move generation proven by leaf counts, and make/unmake proven field by field along the trees.
#include "board/perft.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/rules.h"
#include "test_positions.h"

namespace {

struct PerftLine {
    std::string fen;
    std::vector<std::uint64_t> counts;  // counts[d - 1] for depth d
};

// perft.epd holds standard chess, perft960.epd starts of Fischer random chess and positions
// reached from them, with castling written in rook-file letters.
struct PerftFile {
    const char* name;
    bool chess960;
};
constexpr PerftFile perftFiles[] = {{"/perft.epd", false}, {"/perft960.epd", true}};

std::vector<PerftLine> ReadPerftFile(const PerftFile& file) {
    std::vector<PerftLine> lines;
    std::ifstream in(std::string(VARNOK_TEST_DATA) + file.name);
    std::string text;
    while (std::getline(in, text)) {
        const std::size_t semi = text.find(';');
        if (semi == std::string::npos) continue;
        PerftLine line{text.substr(0, semi), {}};
        for (std::size_t p = text.find(";D", semi); p != std::string::npos;
             p = text.find(";D", p + 1))
            line.counts.push_back(std::strtoull(text.c_str() + text.find(' ', p) + 1, nullptr, 10));
        lines.push_back(line);
    }
    return lines;
}

// Deep counts belong to `varnok-tool perft`; the suite stops where a count passes this.
constexpr std::uint64_t NODE_BUDGET = 250000;

TEST(Perft, MatchesPublishedCounts) {
    for (const PerftFile& file : perftFiles) {
        const std::vector<PerftLine> lines = ReadPerftFile(file);
        ASSERT_GE(lines.size(), file.chess960 ? 25u : 60u) << file.name;
        for (const PerftLine& line : lines) {
            Board board(line.fen.c_str(), file.chess960);
            ASSERT_NE(board.get(), nullptr) << line.fen;
            for (std::size_t d = 1; d <= line.counts.size() && line.counts[d - 1] <= NODE_BUDGET;
                 ++d)
                EXPECT_EQ(Perft(*board, static_cast<int>(d)), line.counts[d - 1])
                    << line.fen << " depth " << d;
        }
    }
}

struct Snapshot {
    explicit Snapshot(const Position& pos) { std::memcpy(bytes, &pos, sizeof pos); }
    bool Matches(const Position& pos) const { return std::memcmp(bytes, &pos, sizeof pos) == 0; }
    unsigned char bytes[sizeof(Position)];
};

// After every make the incremental fields equal a rebuild from scratch; every unmake, and every
// null move taken back, restores the record bit for bit.
void WalkChecking(Position& pos, int depth, int& failures) {
    if (failures > 5) return;
    Move list[MAX_MOVES];
    const int n = GenerateLegalMoves(pos, list);
    for (int i = 0; i < n; ++i) {
        const Snapshot before(pos);
        MakeMove(pos, list[i]);
        if (!PositionIsConsistent(pos)) {
            ADD_FAILURE() << "inconsistent after " << MoveToText(pos, list[i]);
            ++failures;
        }
        if (depth > 1) WalkChecking(pos, depth - 1, failures);
        if (!InCheck(pos, static_cast<int>(pos.side))) {
            const Snapshot beforeNull(pos);
            MakeNullMove(pos);
            if (!PositionIsConsistent(pos)) {
                ADD_FAILURE() << "inconsistent after a null move";
                ++failures;
            }
            UnmakeNullMove(pos);
            if (!beforeNull.Matches(pos)) {
                ADD_FAILURE() << "null move not restored";
                ++failures;
            }
        }
        UnmakeMove(pos, list[i]);
        if (!before.Matches(pos)) {
            ADD_FAILURE() << "unmake of " << MoveToText(pos, list[i]) << " did not restore";
            ++failures;
        }
    }
}

TEST(Perft, MakeUnmakeKeepEveryFieldExact) {
    for (const PerftFile& file : perftFiles) {
        for (const PerftLine& line : ReadPerftFile(file)) {
            Board board(line.fen.c_str(), file.chess960);
            ASSERT_NE(board.get(), nullptr) << line.fen;
            int failures = 0;
            // Two plies everywhere, three where the tree is small.
            WalkChecking(*board, line.counts.size() >= 3 && line.counts[2] < 20000 ? 3 : 2,
                         failures);
            EXPECT_EQ(failures, 0) << line.fen;
        }
    }
}

// The last ply is counted from the attack maps, not generated: at every node of a shallow walk
// the count must equal the generator's, so that a miscount shows its own position.
void CompareCounts(Position& pos, int depth, const std::string& fen, int& failures) {
    if (failures > 5) return;
    Move list[MAX_MOVES];
    const int n = GenerateLegalMoves(pos, list);
    if (Perft(pos, 1) != static_cast<std::uint64_t>(n)) {
        ADD_FAILURE() << fen << " after a line of " << pos.ply << " moves: counted "
                      << Perft(pos, 1) << ", generated " << n;
        ++failures;
    }
    if (depth == 0) return;
    for (int i = 0; i < n; ++i) {
        MakeMove(pos, list[i]);
        CompareCounts(pos, depth - 1, fen, failures);
        UnmakeMove(pos, list[i]);
    }
}

TEST(Perft, BulkCountEqualsGeneratedMoves) {
    for (const PerftFile& file : perftFiles) {
        for (const PerftLine& line : ReadPerftFile(file)) {
            Board board(line.fen.c_str(), file.chess960);
            ASSERT_NE(board.get(), nullptr) << line.fen;
            int failures = 0;
            CompareCounts(*board, 2, line.fen, failures);
            EXPECT_EQ(failures, 0) << line.fen;
        }
    }
}

}  // namespace
