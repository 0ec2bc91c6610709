#include "search/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/rules.h"
#include "board/see.h"
#include "search/worker.h"
#include "test_positions.h"

namespace {

// A picker node one ply below the root, as the node search sees it.
class Node {
  public:
    explicit Node(const char* fen) : board_(fen), thread_(AllocSearchWorker(board_.get())) {
        PushPly(*thread_);
    }
    ~Node() { FreeSearchWorker(thread_); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Position& pos() const { return *board_; }
    SearchWorker& thread() const { return *thread_; }
    PlyFrame& frame() const { return *thread_->frame; }
    Move Legal(const char* text) const { return LegalMove(*board_, text); }

  private:
    Board board_;
    SearchWorker* thread_;
};

struct Picked {
    Move move;
    int stage;  // the frame's stage right after the pick
};

std::vector<Picked> Drain(SearchWorker& thread) {
    const bool evasion = InCheck(*thread.position, static_cast<int>(thread.position->side));
    std::vector<Picked> picked;
    while (Move m = evasion ? PickEvasion(thread) : PickMove(thread))
        picked.push_back({m, thread.frame->stage});
    return picked;
}

std::string Text(const Position& pos, const std::vector<Picked>& picked) {
    std::string text;
    for (const Picked& p : picked)
        text += std::string(text.empty() ? "" : " ") + MoveToText(pos, p.move);
    return text;
}

bool IsLegal(Position& pos, Move m) {
    if ((m & MOVE_CASTLE_ANY) && !CastlingAllowed(pos, m)) return false;
    return IsMoveLegal(pos, m);
}

// The rank of a pick from the stage it left behind, which names the next source: the ply-2
// killer and the losing captures both leave StageLosingCaptures.
int PickRank(const Picked& p, const PlyFrame& f) {
    switch (p.stage) {
        case StageGenerateCaptures:
            return 1;
        case StageGoodCaptures:
            return 2;
        case StageKiller2:
            return 4;
        case StageCounterMove:
            return 5;
        case StagePly2Killer:
            return 6;
        case StageLosingCaptures:
            return p.move == f.triedPly2Killer ? 7 : 8;
        case StageQuietMoves:
            return 9;
        default:
            return 0;
    }
}

// The stage tags rise through hash move, good captures (best exchange first), killer 1, killer 2,
// counter move, ply-2 killer, losing captures (best first) and quiet moves (best history first).
void ExpectStageOrder(const SearchWorker& thread, const std::vector<Picked>& picked) {
    const Position& pos = *thread.position;
    const PlyFrame& f = *thread.frame;
    const int s = static_cast<int>(pos.side);
    int lastRank = 0;
    int lastScore = 0;
    for (const Picked& p : picked) {
        // Ranks: 1 hash, 2 good capture, 4 killer 1, 5 killer 2, 6 counter, 7 ply-2 killer,
        // 8 losing capture, 9 quiet.
        const int rank = PickRank(p, f);
        if (p.stage == StageGoodCaptures || p.stage == StageLosingCaptures) {
            EXPECT_NE(p.move, f.hashMove);
        }
        ASSERT_GE(rank, lastRank) << MoveToText(pos, p.move);
        int score = 0;
        // En-passant captures are scored 0 whatever the exchange says.
        if ((rank == 2 || rank == 8) && !(p.move & MOVE_EN_PASSANT))
            score = StaticExchange(pos, p.move);
        if (rank == 9) score = thread.historyScore[s][p.move & 0xFFF];
        if (rank == 2) {
            EXPECT_GE(score, 0) << MoveToText(pos, p.move);
        }
        if (rank == 8) {
            EXPECT_LT(score, 0) << MoveToText(pos, p.move);
        }
        if (rank == lastRank && (rank == 2 || rank == 8 || rank == 9)) {
            EXPECT_LE(score, lastScore) << MoveToText(pos, p.move);
        }
        lastRank = rank;
        lastScore = score;
    }
}

TEST(PickMove, HandsOutEveryStageInOrder) {
    // exd5 and Nxe5 win a pawn each, Qxd5 loses the queen for a pawn and a knight.
    Node node("r3k3/8/5n2/3pp3/4P3/5N2/3Q4/4K2R w K - 0 1");
    SearchWorker& t = node.thread();
    const Move hash = node.Legal("e1g1");
    const Move killer1 = node.Legal("h1h5");
    const Move killer2 = node.Legal("d2d3");
    ASSERT_TRUE(hash && killer1 && killer2);
    node.frame().hashMove = hash;
    UpdateKillers(t, killer1);
    UpdateKillers(t, killer2);
    t.historyScore[WHITE][node.Legal("f3g5") & 0xFFF] = 50;
    t.historyScore[WHITE][node.Legal("d2a5") & 0xFFF] = 40;
    const std::vector<Picked> picked = Drain(t);
    ExpectStageOrder(t, picked);
    ASSERT_GE(picked.size(), 8u);
    EXPECT_EQ(Text(node.pos(), {picked.begin(), picked.begin() + 8}),
              "e1g1 e4d5 f3e5 h1h5 d2d3 d2d5 f3g5 d2a5");
    const int stages[] = {StageGenerateCaptures, StageGoodCaptures, StageGoodCaptures,
                          StageKiller2,          StageCounterMove,  StageLosingCaptures,
                          StageQuietMoves,       StageQuietMoves};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(picked[i].stage, stages[i]) << i;
    int seen = 0;
    for (const Picked& p : picked) seen += p.move == hash || p.move == killer1 || p.move == killer2;
    EXPECT_EQ(seen, 3);
}

TEST(PickMove, HashMoveThatIsACaptureComesOnce) {
    Node node("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    node.frame().hashMove = node.Legal("e4d5");
    const std::vector<Picked> picked = Drain(node.thread());
    // Each pick moves the last entry into the gap: that order is part of the search's behaviour.
    EXPECT_EQ(Text(node.pos(), picked), "e4d5 e1d1 e4e5 e1f2 e1e2 e1d2 e1f1");
    EXPECT_EQ(picked[0].stage, StageGenerateCaptures);
}

TEST(PickMove, InvalidHashMoveIsDropped) {
    Node node("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    node.frame().hashMove = MakeMoveWord(Square("a2"), Square("a3"));
    EXPECT_EQ(Text(node.pos(), Drain(node.thread())), "e1d1 e1f2 e1e2 e1d2 e1f1");
    EXPECT_EQ(node.frame().hashMove, 0u);
}

TEST(PickMove, OnlyLosingCapturesComeAfterKillersCounterAndPly2Killer) {
    // The queen can only take defended pawns. Black's last move was ...Kd8-e8.
    Board board("3k4/8/2p5/3p4/8/8/8/3QK3 b - - 0 1");
    MakeMove(*board, LegalMove(*board, "d8e8"));
    SearchWorker* t = AllocSearchWorker(board.get());
    PushPly(*t);
    PushPly(*t);
    PushPly(*t);  // ply 3: the ply-2 killers come from ply 1
    const Move prev = board->history[-1].move;
    t->killers->killer1 = LegalMove(*board, "e1e2");
    t->killers->killer2 = LegalMove(*board, "d1a4");
    t->counterMove[WHITE][prev & 0xFFF] = LegalMove(*board, "d1g4");
    t->killerSlots[1].killer1 = LegalMove(*board, "e1e2");  // already tried: skipped
    t->killerSlots[1].killer2 = LegalMove(*board, "d1h5");
    t->frame->hashMove = LegalMove(*board, "d1b3");
    const std::vector<Picked> picked = Drain(*t);
    ASSERT_GE(picked.size(), 7u);
    EXPECT_EQ(Text(*board, {picked.begin(), picked.begin() + 7}),
              "d1b3 e1e2 d1a4 d1g4 d1h5 d1d5 d1a1");
    const int stages[] = {StageGenerateCaptures, StageKiller2,        StageCounterMove,
                          StagePly2Killer,       StageLosingCaptures, StageLosingCaptures,
                          StageQuietMoves};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(picked[i].stage, stages[i]) << i;
    ExpectStageOrder(*t, picked);
    std::set<Move> unique;
    for (const Picked& p : picked) EXPECT_TRUE(unique.insert(p.move).second);
    FreeSearchWorker(t);
}

TEST(PickMove, NoCounterMoveAfterANullMove) {
    Board board("3k4/8/2p5/3p4/8/8/8/3QK3 b - - 0 1");
    MakeNullMove(*board);
    SearchWorker* t = AllocSearchWorker(board.get());
    PushPly(*t);
    t->counterMove[WHITE][0] = LegalMove(*board, "d1g4");  // MOVE_NULL's low bits are 0
    const std::vector<Picked> picked = Drain(*t);
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked[0].move, LegalMove(*board, "d1d5"));
    EXPECT_EQ(t->frame->triedCounter, 0u);
    FreeSearchWorker(t);
}

TEST(PickMove, UnusablePly2KillersLetLosingCapturesFollow) {
    Node node("3k4/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
    SearchWorker& t = node.thread();
    PushPly(t);
    t.killers->killer1 = node.Legal("e1e2");
    t.killerSlots[0].killer1 = node.Legal("e1e2");                        // equal to killer 1
    t.killerSlots[0].killer2 = MakeMoveWord(Square("a1"), Square("a2"));  // invalid here
    const std::vector<Picked> picked = Drain(t);
    ASSERT_GE(picked.size(), 3u);
    EXPECT_EQ(Text(node.pos(), {picked[0], picked[1], picked[2]}), "e1e2 d1d5 d1a1");
    EXPECT_EQ(t.frame->triedPly2Killer, 0u);
}

TEST(PickMove, StaysExhausted) {
    Node node("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(Drain(node.thread()).size(), 3u);
    EXPECT_EQ(PickMove(node.thread()), 0u);
    node.frame().stage = 10;
    EXPECT_EQ(PickMove(node.thread()), 0u);
}

TEST(PickEvasion, GeneratesOnlyPlausibleEvasions) {
    // Rook check on the e-file: captures of the checker, king steps to unattacked squares,
    // interpositions on e2..e7, and every pawn push; no castling, no other piece moves.
    Node node("4r1k1/8/8/8/8/2N5/P4B2/R3K2R w KQ - 0 1");
    const std::vector<Picked> picked = Drain(node.thread());
    const int k = Square("e1");
    for (const Picked& p : picked) {
        const Move m = p.move;
        const int from = MoveFrom(m), to = MoveTo(m);
        const bool plausible = from == k || (m & MOVE_CAPTURE) || (m & MOVE_EN_PASSANT) ||
                               std::abs(node.pos().board[from]) == PAWN ||
                               (between[k][Square("e8")] & setMask[to]);
        EXPECT_TRUE(plausible) << MoveToText(node.pos(), m);
        EXPECT_FALSE(m & MOVE_CASTLE_ANY);
    }
    std::vector<std::string> texts;
    for (const Picked& p : picked) texts.push_back(MoveToText(node.pos(), p.move));
    std::sort(texts.begin(), texts.end());
    const std::vector<std::string> expected = {"a2a3", "a2a4", "c3e2", "c3e4",
                                               "e1d1", "e1d2", "e1f1", "f2e3"};
    EXPECT_EQ(texts, expected);
}

TEST(PickEvasion, KingStepAlongTheCheckingLineIsStillGenerated) {
    // The rook's attack stops at the king, so e1 looks safe for a step back from e2.
    Node node("4r1k1/8/8/8/8/8/4K3/8 w - - 0 1");
    const std::vector<Picked> picked = Drain(node.thread());
    const Move back = MakeMoveWord(Square("e2"), Square("e1"));
    EXPECT_NE(
        std::find_if(picked.begin(), picked.end(), [&](const Picked& p) { return p.move == back; }),
        picked.end());
    EXPECT_FALSE(IsMoveLegal(node.pos(), back));
}

TEST(PickEvasion, PushOntoTheLastRankComesAsFourPromotions) {
    Node node("1q2k3/P7/8/8/8/8/8/4K2q w - - 0 1");
    int promotions = 0;
    for (const Picked& p : Drain(node.thread()))
        promotions += MoveFrom(p.move) == Square("a7") && MoveTo(p.move) == Square("a8") &&
                      PromotionPiece(p.move) != 0;
    EXPECT_EQ(promotions, 4);
}

struct KillerCase {
    std::vector<int> credits;  // indices into moves[] credited in order
    int killer1, killer2, count1, count2;
};

TEST(UpdateKillers, CountsAndSwaps) {
    const Move moves[3] = {MakeMoveWord(1, 18), MakeMoveWord(6, 21), MakeMoveWord(12, 28)};
    const KillerCase cases[] = {
        {{0}, 0, -1, 1, 0},
        {{0, 0}, 0, -1, 2, 0},
        {{0, 1}, 0, 1, 1, 1},
        {{0, 1, 1}, 1, 0, 2, 1},  // two cut-offs by killer 2 after one by killer 1
        {{0, 1, 2}, 0, 2, 1, 1},  // the second killer is replaced, the first keeps its place
        {{0, 0, 1, 1, 2}, 0, 2, 2, 1},
    };
    for (const KillerCase& c : cases) {
        Node node("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        for (int i : c.credits) UpdateKillers(node.thread(), moves[i]);
        const KillerSlot& k = *node.thread().killers;
        EXPECT_EQ(k.killer1, c.killer1 < 0 ? 0 : moves[c.killer1]);
        EXPECT_EQ(k.killer2, c.killer2 < 0 ? 0 : moves[c.killer2]);
        EXPECT_EQ(k.count1, c.count1);
        EXPECT_EQ(k.count2, c.count2);
    }
}

TEST(SearchWorker, StartsZeroedAtTheRootFrame) {
    Board board(START_FEN);
    SearchWorker* t = AllocSearchWorker(board.get());
    EXPECT_EQ(t->position, board.get());
    EXPECT_EQ(t->frame, t->frames);
    EXPECT_EQ(t->killers, t->killerSlots);
    EXPECT_EQ(t->searchPly, 0);
    t->frames[1].hashMove = 77;
    t->frame->end = 12;
    PushPly(*t);
    EXPECT_EQ(t->searchPly, 1);
    EXPECT_EQ(t->frame, t->frames + 1);
    EXPECT_EQ(t->killers, t->killerSlots + 1);
    EXPECT_EQ(t->frame->next, 12);
    EXPECT_EQ(t->frame->end, 12);
    EXPECT_EQ(t->frame->hashMove, 77u);  // kept from the last node at this ply
    PopPly(*t);
    EXPECT_EQ(t->frame, t->frames);
    EXPECT_EQ(t->searchPly, 0);
    FreeSearchWorker(t);
}

TEST(PickMove, StopsGeneratingWhenTheStackIsFull) {
    Node node(START_FEN);
    SearchWorker& t = node.thread();
    PopPly(t);
    t.frame->end = MOVE_STACK_SIZE - 5;
    PushPly(t);
    const std::vector<Picked> picked = Drain(t);
    EXPECT_LE(picked.size(), 5u);
    EXPECT_LE(t.frame->end, MOVE_STACK_SIZE);
}

// A walk through the tree that picks at every node and plays every legal move picked before
// picking the next one, so that the children use the stack above their parent's range. Hash
// moves, killers, counter moves and history come from a fixed pseudo-random stream of moves
// seen elsewhere in the tree, valid here or not.
class Walk {
  public:
    Walk(Position& pos, SearchWorker& thread) : pos_(pos), thread_(thread) {}

    void Run(int depth) {
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 4096; ++i)
                thread_.historyScore[s][i] = static_cast<int>(Next() % 8) * 16;
        Visit(depth);
    }

    int nodes = 0;

  private:
    std::uint32_t Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }
    Move Seen() { return seen_.empty() ? 0 : seen_[Next() % seen_.size()]; }
    Move SeenQuiet() {
        const Move m = Seen();
        return (m & MOVE_TACTICAL) ? 0 : m;
    }

    void Visit(int depth) {
        ++nodes;
        PushPly(thread_);
        PlyFrame& f = *thread_.frame;
        f.hashMove = Next() % 3 ? Seen() : 0;
        *thread_.killers = KillerSlot{};
        for (int i = Next() % 4; i > 0; --i)
            if (const Move k = SeenQuiet()) UpdateKillers(thread_, k);
        if (pos_.history > pos_.historyBase)
            thread_.counterMove[pos_.side][pos_.history[-1].move & 0xFFF] = SeenQuiet();

        Move legal[MAX_MOVES];
        const int count = GenerateLegalMoves(pos_, legal);
        std::multiset<Move> expected(legal, legal + count);
        std::multiset<Move> found;
        std::set<Move> handed;
        std::vector<Picked> picked;
        const bool evasion = InCheck(pos_, static_cast<int>(pos_.side));
        while (Move m = evasion ? PickEvasion(thread_) : PickMove(thread_)) {
            picked.push_back({m, thread_.frame->stage});
            EXPECT_TRUE(handed.insert(m).second) << "twice: " << MoveToText(pos_, m);
            if (!IsLegal(pos_, m)) continue;
            found.insert(m);
            seen_.push_back(m);
            if (depth > 1) {
                MakeMove(pos_, m);
                Visit(depth - 1);
                UnmakeMove(pos_, m);
            }
        }
        EXPECT_EQ(found, expected) << "at ply " << thread_.searchPly;
        ExpectStageOrder(thread_, picked);
        PopPly(thread_);
    }

    Position& pos_;
    SearchWorker& thread_;
    std::uint32_t seed_ = 12345;
    std::vector<Move> seen_;
};

struct WalkCase {
    const char* fen;
    int depth;
};

TEST(Pickers, HandOutEveryLegalMoveExactlyOnce) {
    const WalkCase cases[] = {
        {START_FEN, 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
        {"4k3/8/8/2PpP3/8/8/8/4K2R w K d6 0 1", 3},      // en passant
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", 3},        // check, a pawn blocks
        {"4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1", 3},         // double check
        {"r6r/1b2k1bq/8/8/7B/8/8/R3K2R b KQ - 3 2", 3},  // checked by a bishop
        {"8/8/8/2k5/2pP4/8/B7/4K3 b - d3 0 3", 3},       // en passant in check
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board(c.fen);
        ASSERT_NE(board.get(), nullptr);
        SearchWorker* t = AllocSearchWorker(board.get());
        Walk walk(*board, *t);
        walk.Run(c.depth);
        EXPECT_EQ(t->searchPly, 0);
        EXPECT_GT(walk.nodes, 1);
        FreeSearchWorker(t);
    }
}

}  // namespace
