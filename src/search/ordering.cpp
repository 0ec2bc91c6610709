#include "search/ordering.h"

#include "board/geometry.h"
#include "board/rules.h"
#include "board/see.h"

namespace {

// Worst cases of one generator call, checked against the stack before it writes.
constexpr int MAX_CAPTURES_TO = 64;  // 16 attackers, every one of them a promoting pawn
constexpr int MAX_PROMOTION_PUSHES = 4;
constexpr int MAX_EN_PASSANT = 2;

// Scores the count moves a generator has just written at the frame's end, and takes them in.
void TakeScored(SearchWorker& thread, int count) {
    PlyFrame& f = *thread.frame;
    for (int i = f.end; i < f.end + count; ++i)
        thread.moveScores[i] = StaticExchange(*thread.position, thread.moves[i]);
    f.end += count;
}

void AppendCapturesTo(SearchWorker& thread, int victim) {
    if (!StackHasRoom(*thread.frame, MAX_CAPTURES_TO)) return;
    TakeScored(thread,
               GenerateCapturesTo(*thread.position, victim, thread.moves + thread.frame->end));
}

void AppendEnPassant(SearchWorker& thread) {
    PlyFrame& f = *thread.frame;
    if (!StackHasRoom(f, MAX_EN_PASSANT)) return;
    const int count = GenerateEnPassant(*thread.position, thread.moves + f.end);
    for (int i = f.end; i < f.end + count; ++i) thread.moveScores[i] = 0;
    f.end += count;
}

// A quiet move; dropped when the stack is full.
inline void AppendQuiet(SearchWorker& thread, Move move) {
    PlyFrame& f = *thread.frame;
    if (f.end < MOVE_STACK_SIZE) thread.moves[f.end++] = move;
}

// Every move to an empty square of targets, to-squares ascending.
void AppendMovesTo(SearchWorker& thread, int from, Bitboard targets) {
    while (targets) AppendQuiet(thread, MakeMoveWord(from, PopFirstSquare(targets)));
}

// Single pushes of the given pawns to empty squares (onto the last rank as the four
// promotions), then the double pushes through an empty third-rank square.
void AppendPawnPushes(SearchWorker& thread, Bitboard pawns) {
    const Position& pos = *thread.position;
    const int s = static_cast<int>(pos.side);
    const Bitboard empty = ~Occupied(pos);
    const int step = s == WHITE ? 8 : -8;
    const Bitboard singles = (s == WHITE ? ShiftNorth(pawns) : ShiftSouth(pawns)) & empty;
    for (Bitboard targets = singles; targets;) {
        const int to = PopFirstSquare(targets);
        const Move move = MakeMoveWord(to - step, to);
        if (to < 8 || to >= 56) {
            for (Move promo : promotionOrder) AppendQuiet(thread, move | promo);
        } else {
            AppendQuiet(thread, move);
        }
    }
    Bitboard third = singles & thirdRank[s];
    third = (s == WHITE ? ShiftNorth(third) : ShiftSouth(third)) & empty;
    while (third) {
        const int to = PopFirstSquare(third);
        AppendQuiet(thread, MakeMoveWord(to - 2 * step, to, MOVE_DOUBLE_PUSH));
    }
}

// StageGenerateCaptures of PickMove: the captures, the promotions and en passant, scored by their
// exchange.
void GenerateCaptures(SearchWorker& thread) {
    const Position& pos = *thread.position;
    PlyFrame& f = *thread.frame;
    const int s = static_cast<int>(pos.side);
    for (Bitboard victims = pos.pieces[s ^ 1][0]; victims;)
        AppendCapturesTo(thread, PopFirstSquare(victims));
    for (Bitboard promoters = pos.pieces[s][PAWN] & seventhRank[s]; promoters;) {
        const int from = PopFirstSquare(promoters);
        if (!StackHasRoom(f, MAX_PROMOTION_PUSHES)) break;
        TakeScored(thread, GenerateQuietFrom(pos, from, thread.moves + f.end));
    }
    AppendEnPassant(thread);
}

// StageGenerateCaptures of PickEvasion: captures of the checkers and of the pieces next to the
// king.
void GenerateEvasionCaptures(SearchWorker& thread) {
    const Position& pos = *thread.position;
    const int s = static_cast<int>(pos.side);
    const int k = pos.kingSquare[s];
    for (Bitboard victims = (pos.attacksTo[k] | pos.attacksFrom[k]) & pos.pieces[s ^ 1][0];
         victims;)
        AppendCapturesTo(thread, PopFirstSquare(victims));
    AppendEnPassant(thread);
}

// StageGenerateQuiets of PickMove: castling, the piece moves and the pawn pushes that do not
// promote.
void GenerateQuietMoves(SearchWorker& thread) {
    const Position& pos = *thread.position;
    const int s = static_cast<int>(pos.side);
    thread.frame->quietStart = thread.frame->end;
    if (pos.castling & castleShortRight[s])
        AppendQuiet(thread, CastlingMove(pos, s, MOVE_CASTLE_SHORT));
    if (pos.castling & castleLongRight[s])
        AppendQuiet(thread, CastlingMove(pos, s, MOVE_CASTLE_LONG));
    const Bitboard empty = ~Occupied(pos);
    for (Bitboard pieces = pos.pieces[s][0] & ~pos.pieces[s][PAWN]; pieces;) {
        const int from = PopFirstSquare(pieces);
        AppendMovesTo(thread, from, pos.attacksFrom[from] & empty);
    }
    AppendPawnPushes(thread, pos.pieces[s][PAWN] & ~seventhRank[s]);
}

// StageGenerateQuiets of PickEvasion: king steps to unattacked squares, interpositions on a
// checking line and every pawn push.
void GenerateQuietEvasions(SearchWorker& thread) {
    const Position& pos = *thread.position;
    const int s = static_cast<int>(pos.side);
    const int o = s ^ 1;
    const int k = pos.kingSquare[s];
    thread.frame->quietStart = thread.frame->end;
    const Bitboard empty = ~Occupied(pos);
    // The attack maps do not see through the king, so a step back along a checking line gets
    // through here; the node search rejects it once made.
    for (Bitboard steps = pos.attacksFrom[k] & empty; steps;) {
        const int to = PopFirstSquare(steps);
        if ((pos.attacksTo[to] & pos.pieces[o][0]) == 0) AppendQuiet(thread, MakeMoveWord(k, to));
    }
    const Bitboard sliders =
        pos.attacksTo[k] & (pos.pieces[o][BISHOP] | pos.pieces[o][ROOK] | pos.pieces[o][QUEEN]);
    // In a double check by two sliders no interposition helps, so the highest one will do.
    const Bitboard blocks = sliders ? between[k][63 - std::countr_zero(sliders)] : 0;
    if (blocks) {
        const Bitboard blockers = pos.pieces[s][0] & ~pos.pieces[s][PAWN] & ~setMask[k];
        for (Bitboard pieces = blockers; pieces;) {
            const int from = PopFirstSquare(pieces);
            AppendMovesTo(thread, from, pos.attacksFrom[from] & blocks & empty);
        }
    }
    AppendPawnPushes(thread, pos.pieces[s][PAWN]);
}

// The index of the highest score in moveScores[first .. last - 1], the first of equals.
int BestScoreIndex(const SearchWorker& thread, int first, int last) {
    int best = first;
    for (int i = first + 1; i < last; ++i)
        if (thread.moveScores[i] > thread.moveScores[best]) best = i;
    return best;
}

// Moves the last entry of the frame's range into slot i and shortens the range.
inline void RemoveEntry(SearchWorker& thread, int i) {
    PlyFrame& f = *thread.frame;
    --f.end;
    thread.moves[i] = thread.moves[f.end];
    thread.moveScores[i] = thread.moveScores[f.end];
}

bool ValidAndNew(const Position& pos, Move move, Move a, Move b, Move c, Move d) {
    return move != a && move != b && move != c && move != d && IsMoveValid(pos, move);
}

// The stages common to both pickers; the two generation stages are passed in.
template <void (*generateCaptures)(SearchWorker&), void (*generateQuiets)(SearchWorker&)>
Move PickStaged(SearchWorker& thread) {
    const Position& pos = *thread.position;
    PlyFrame& f = *thread.frame;
    const KillerSlot& killers = *thread.killers;
    const int s = static_cast<int>(pos.side);
    switch (f.stage) {
        case StageHashMove:
            if (IsMoveValid(pos, f.hashMove)) {
                f.stage = StageGenerateCaptures;
                return f.hashMove;
            }
            f.hashMove = 0;
            [[fallthrough]];
        case StageGenerateCaptures:
            generateCaptures(thread);
            f.stage = StageGoodCaptures;
            [[fallthrough]];
        case StageGoodCaptures:
            while (f.next < f.end) {
                const int i = BestScoreIndex(thread, f.next, f.end);
                if (thread.moveScores[i] < 0) break;
                const Move move = thread.moves[i];
                RemoveEntry(thread, i);
                if (move != f.hashMove) return move;
            }
            [[fallthrough]];
        case StageKiller1:
            f.triedKiller1 = 0;
            if (killers.killer1 != f.hashMove && IsMoveValid(pos, killers.killer1)) {
                f.stage = StageKiller2;
                f.triedKiller1 = killers.killer1;
                return killers.killer1;
            }
            [[fallthrough]];
        case StageKiller2:
            f.triedKiller2 = 0;
            if (killers.killer2 != f.hashMove && IsMoveValid(pos, killers.killer2)) {
                f.stage = StageCounterMove;
                f.triedKiller2 = killers.killer2;
                return killers.killer2;
            }
            [[fallthrough]];
        case StageCounterMove: {
            f.triedCounter = 0;
            const Move prev = PreviousMove(pos);
            if (prev != 0 && !(prev & MOVE_NULL)) {
                const Move c = thread.counterMove[s][prev & 0xFFF];
                if (c != 0 && ValidAndNew(pos, c, f.hashMove, f.triedKiller1, f.triedKiller2, 0)) {
                    f.stage = StagePly2Killer;
                    f.triedCounter = c;
                    return c;
                }
            }
            [[fallthrough]];
        }
        case StagePly2Killer:
            f.triedPly2Killer = 0;
            if (thread.searchPly >= 2) {
                const KillerSlot& up = thread.killerSlots[thread.searchPly - 2];
                Move k = up.killer1;
                if (!ValidAndNew(pos, k, f.hashMove, f.triedKiller1, f.triedKiller2,
                                 f.triedCounter))
                    k = up.killer2;
                if (ValidAndNew(pos, k, f.hashMove, f.triedKiller1, f.triedKiller2,
                                f.triedCounter)) {
                    f.stage = StageLosingCaptures;
                    f.triedPly2Killer = k;
                    return k;
                }
            }
            [[fallthrough]];
        case StageLosingCaptures:
            while (f.next < f.end) {
                const int i = BestScoreIndex(thread, f.next, f.end);
                const Move move = thread.moves[i];
                thread.moves[i] = thread.moves[f.next];
                thread.moveScores[i] = thread.moveScores[f.next];
                ++f.next;
                f.stage = StageLosingCaptures;
                if (move != f.hashMove) return move;
            }
            [[fallthrough]];
        case StageGenerateQuiets:
            generateQuiets(thread);
            f.stage = StageQuietMoves;
            [[fallthrough]];
        case StageQuietMoves:
            while (f.quietStart < f.end) {
                // The scores are read afresh at every pick: the searches of the earlier moves
                // change them.
                const auto& history = thread.historyScore[s];
                int best = f.quietStart;
                auto bestScore = history[thread.moves[best] & 0xFFF];
                for (int i = f.quietStart + 1; i < f.end; ++i) {
                    const auto score = history[thread.moves[i] & 0xFFF];
                    if (score > bestScore) {
                        best = i;
                        bestScore = score;
                    }
                }
                const Move move = thread.moves[best];
                thread.moves[best] = thread.moves[--f.end];
                if (move != f.hashMove && move != f.triedKiller1 && move != f.triedKiller2 &&
                    move != f.triedPly2Killer && move != f.triedCounter)
                    return move;
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

Move PickMove(SearchWorker& thread) {
    return PickStaged<GenerateCaptures, GenerateQuietMoves>(thread);
}

Move PickEvasion(SearchWorker& thread) {
    return PickStaged<GenerateEvasionCaptures, GenerateQuietEvasions>(thread);
}

void UpdateKillers(SearchWorker& thread, Move move) {
    KillerSlot& k = *thread.killers;
    if (move == k.killer1) {
        k.count1 += 1;
    } else if (move == k.killer2) {
        k.count2 += 1;
        if (k.count2 > k.count1) {
            const Move m = k.killer1;
            k.killer1 = k.killer2;
            k.killer2 = m;
            const int c = k.count1;
            k.count1 = k.count2;
            k.count2 = c;
        }
    } else if (k.killer1 == 0) {
        k.killer1 = move;
        k.count1 = 1;
    } else {
        k.killer2 = move;
        k.count2 = 1;
    }
}
