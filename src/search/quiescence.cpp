#include "search/quiescence.h"

#include <algorithm>

#include "board/rules.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "eval/recognizers.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"

namespace {

// The promotions a quiescence line may make; past them it goes on with captures alone. With
// rows of pawns facing each other on their seventh ranks, the lines of promotions and queen
// captures multiply without end: a one-iteration search of K7/PPPPPPPP/8/8/8/8/pppppppp/k7 took
// 36 million nodes, two iterations 434 million. Three promotions in one line are beyond
// anything the quiescence search judges well, and no bench position reaches a fourth.
constexpr int QUIESCENCE_PROMOTIONS = 3;

// Appended only when the exchange does not lose, and while the stack has room.
void AddIfNotLosing(SearchWorker& thread, Move move) {
    PlyFrame& f = *thread.frame;
    const int exchange = StaticExchange(*thread.position, move);
    if (exchange < 0 || !StackHasRoom(f, 1)) return;
    thread.moves[f.end] = move;
    thread.moveScores[f.end] = exchange;
    ++f.end;
}

// Everything of Quiesce between its PushPly and PopPly.
int QuiesceNode(SearchWorker& thread, int alpha, int beta) {
    Position& pos = *thread.position;
    const int side = static_cast<int>(pos.side);

    // A capture tree can be as large as a full-width one (a rank of pawns facing another with
    // promotions on both sides): it must see the clock and the input too.
    if (PollInput(thread)) return 0;

    // Ply limit and repetition.
    if (thread.searchPly >= MAX_PLY || RepetitionCount(pos, false) != 0)
        return thread.drawValue[side];

    // Stand pat, from the recognizer first.
    int best = 0;
    int v = 0;
    switch (RecognizerProbe(pos, thread.drawValue[side], v)) {
        case RECOGNIZER_EXACT:
            return v;
        case RECOGNIZER_LOWER:
            if (v >= beta) return v;
            best = v;
            break;
        case RECOGNIZER_UPPER:
            if (v <= alpha) return v;
            best = v;
            if (v >= beta) return v;
            break;
        default:
            best = Evaluate(pos, thread.eval);
            if (best >= beta) return best;
            break;
    }

    // Captures.
    int alpha2 = std::max(alpha, best);

    // The captures. A line that has filled the record's history is scored by its stand pat.
    while (HistoryHasRoom(pos)) {
        const Move move = PickCapture(thread, alpha);
        if (move == 0) break;
        ++thread.stats.qnodes;
        PrefetchEvalCache(thread.eval.caches, KeyAfterMove(pos, move));
        const Position& child = MakeMoveOnCopy(thread, move);
        if (InCheck(child, side)) {
            TakeBackCopy(thread, pos);
            continue;
        }
        const int promotion = (move & MOVE_PROMO_ANY) != 0 ? 1 : 0;
        thread.quiescencePromotions += promotion;
        v = -Quiesce(thread, -beta, -alpha2);
        thread.quiescencePromotions -= promotion;
        TakeBackCopy(thread, pos);
        if (Stopped(thread)) return best;
        if (v >= beta) return v;
        if (v > best) {
            best = v;
            if (best > alpha2) alpha2 = best;
        }
    }
    return best;
}

}  // namespace

int Quiesce(SearchWorker& thread, int alpha, int beta) {
    // Enter the node.
    ++thread.stats.qnodes;
    PushPly(thread);
    const int result = QuiesceNode(thread, alpha, beta);
    // Leave the node.
    PopPly(thread);
    return result;
}

Move PickCapture(SearchWorker& thread, int alpha) {
    PlyFrame& f = *thread.frame;
    if (f.stage < StageHashMove) return 0;
    if (f.stage <= StageGenerateCaptures) {
        GenerateQuiescenceMoves(thread, alpha);
        f.stage = StageGoodCaptures;
    }
    if (f.stage != StageGoodCaptures || f.next >= f.end) return 0;
    int best = f.next;
    for (int i = f.next + 1; i < f.end; ++i)
        if (thread.moveScores[i] > thread.moveScores[best]) best = i;
    const Move move = thread.moves[best];
    --f.end;
    thread.moves[best] = thread.moves[f.end];
    thread.moveScores[best] = thread.moveScores[f.end];
    return move;
}

void GenerateQuiescenceMoves(SearchWorker& thread, int alpha) {
    const Position& pos = *thread.position;
    const int s = static_cast<int>(pos.side);
    const int o = s ^ 1;

    // A pawn on its seventh rank captures only as a queen promotion, and only while the line
    // may promote.
    const Bitboard seventh = pos.pieces[s][PAWN] & seventhRank[s];
    const Bitboard others = pos.pieces[s][0] & ~seventh;
    const Bitboard promoters =
        thread.quiescencePromotions < QUIESCENCE_PROMOTIONS ? seventh : Bitboard{0};

    // Queen promotions.
    for (Bitboard p = promoters; p;) {
        const int from = PopFirstSquare(p);
        const int to = s == WHITE ? from + 8 : from - 8;
        if (pos.board[to] == 0) AddIfNotLosing(thread, MakeMoveWord(from, to, MOVE_PROMO_QUEEN));
        for (Bitboard victims = pos.pieces[o][0] & pos.attacksFrom[from]; victims;)
            AddIfNotLosing(thread, MakeMoveWord(from, PopFirstSquare(victims),
                                                MOVE_CAPTURE | MOVE_PROMO_QUEEN));
    }

    // An optimistic bound on the stand pat before any capture.
    const int base = s == WHITE ? FastEstimate(pos) + thread.eval.positionalMargin
                                : thread.eval.positionalMargin - FastEstimate(pos);

    // Victim classes, most valuable first: once even taking such a victim cannot reach alpha,
    // no cheaper one can either.
    const Bitboard classes[4] = {pos.pieces[o][QUEEN], pos.pieces[o][ROOK],
                                 pos.pieces[o][BISHOP] | pos.pieces[o][KNIGHT],
                                 pos.pieces[o][PAWN]};
    constexpr int thresholds[4] = {9000, 5000, 3000, 1000};
    for (int c = 0; c < 4; ++c) {
        if (thresholds[c] + base <= alpha) return;
        for (Bitboard victims = classes[c]; victims;) {
            const int v = PopFirstSquare(victims);
            for (Bitboard attackers = pos.attacksTo[v] & others; attackers;)
                AddIfNotLosing(thread, MakeMoveWord(PopFirstSquare(attackers), v, MOVE_CAPTURE));
        }
    }
}
