#include "search/node.h"

#include <cassert>
#include <cstdlib>

#include "board/geometry.h"
#include "board/rules.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "eval/matethreat.h"
#include "eval/recognizers.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"

namespace {

constexpr int NULL_MOVE_REDUCTION = 48;
constexpr int INTERNAL_DEEPENING_REDUCTION = 32;
constexpr int CHECK_REPLY_EXTENSION_SINGLE = 12;
constexpr int CHECK_REPLY_EXTENSION_FEW = 4;
constexpr int ZUGZWANG_EXTENSION = 12;
constexpr int PAWN_PUSH_EXTENSION = 16;
constexpr int THREAT_EXTENSION = 8;
// Below a queen's worth of pieces a null-move fail-high is verified.
constexpr int ZUGZWANG_MATERIAL = 9000;
constexpr int SEVENTH_RANK_PAWN_GAIN = 3000;

// The first child of a node by the node's type; every later child is NodeCut.
constexpr int firstChildType[4] = {NodePV, NodeCut, NodeAll, NodeAll};
// By (child depth + 16) / 16 for child depths from -16 to 31; deeper children are not pruned.
constexpr int futilityMargin[3] = {0, 3000, 6000};
// Value classes of the piece types for the recapture test; 0 never matches.
constexpr int recaptureClass[7] = {0, 1, 2, 2, 3, 4, 0};
// By the rank of the to-square: the rank before promotion of either colour.
constexpr int pawnPushRank[8] = {0, 1, 0, 0, 0, 0, 1, 0};

// Safe king steps among escapes, counted up to limit.
inline int SafeEscapes(const Position& pos, Bitboard escapes, Bitboard attackers, int limit) {
    int count = 0;
    while (escapes && count < limit)
        if ((pos.attacksTo[PopFirstSquare(escapes)] & attackers) == 0) ++count;
    return count;
}

// The node search between its PushPly and its exit; writes bestMove.
int SearchNode(SearchWorker& thread, int alpha, int beta, int depth, int nodeType, Move& bestMove) {
    Position& pos = *thread.position;
    const int side = static_cast<int>(pos.side);
    int best = -MATE_SCORE;
    int threat = 0;
    int threatExt = 0;
    int nodeExt = 0;
    bool futBest = false;

    // Poll for input and the clock.
    if (PollInput(thread)) return best;
    // The ply limit. A record whose history is full cannot take another move either; such a
    // line ends in its static score, as in the quiescence search.
    if (thread.searchPly >= MAX_PLY) return thread.drawValue[side];
    if (!HistoryHasRoom(pos)) return Evaluate(pos, thread.eval);
    // Repetition.
    if (RepetitionCount(pos, false) != 0) return thread.drawValue[side];
    // Check extension.
    const bool inCheck = InCheck(pos, side);
    if (inCheck && pos.material[side] > 0) {
        nodeExt = CheckReplyExtension(pos, thread.stats);
        ++thread.stats.checkNodes;
    }

    // Hash probe.
    ++thread.stats.hashProbes;
    int score = 0;
    const int hashAnswer =
        HashProbe(pos.hashKey, score, depth, thread.frame->hashMove, threat, thread.searchPly);
    switch (hashAnswer) {
        case HashExact:
            ++thread.stats.hashCuts;
            return score;
        case HashLowerBound:
            if (score >= beta) {
                ++thread.stats.hashCuts;
                return score;
            }
            break;
        case HashUpperBound:
            if (score <= alpha) {
                ++thread.stats.hashCuts;
                return score;
            }
            break;
        case HashTooShallow:
            break;
        default:
            threat = !inCheck && MateThreat(pos, side ^ 1);
            break;
    }
    threat = threat != 0;

    // Tablebases, unless a playing level searches.
    if (!thread.noTablebases &&
        TbProbe(pos, score, thread.searchPly, thread.drawValue[side], thread.tbStats))
        return score;
    // Endgame recognizers.
    switch (RecognizerProbe(pos, thread.drawValue[side], score)) {
        case RECOGNIZER_EXACT:
            return score;
        case RECOGNIZER_LOWER:
            if (score >= beta) return score;
            break;
        case RECOGNIZER_UPPER:
            if (score <= alpha) return score;
            break;
        default:
            break;
    }

    // Null move.
    if (!inCheck && nodeType == NodeCut && !threat) {
        const int d = depth - NULL_MOVE_REDUCTION;
        MakeNullMove(pos);
        const int v = d < 0 ? -Quiesce(thread, -beta, 1 - beta)
                            : -NodeSearch(thread, -beta, 1 - beta, d, NodeAll);
        UnmakeNullMove(pos);
        if (Stopped(thread)) return best;
        if (v >= beta) {
            if (pos.pieceMaterial[side] >= ZUGZWANG_MATERIAL) return v;
            // Few pieces: passing may be the only good "move". The same side searches again
            // at the reduced depth without passing.
            const int w = d < 0 ? Quiesce(thread, beta - 1, beta)
                                : NodeSearch(thread, beta - 1, beta, d, NodeVerify);
            if (Stopped(thread)) return best;
            if (w >= beta) return w;
            ++thread.stats.zugzwangs;
            nodeExt += ZUGZWANG_EXTENSION;
        } else if (v <= -MATE_BOUND) {
            threat = 1;
            threatExt = 1;
        }
    }

    // Futility base and the recapture test.
    const Move prevMove = PreviousMove(pos);
    const int prevCaptured = prevMove & MOVE_CAPTURE ? (pos.history - 1)->captured : 0;
    const bool deep = 2 * thread.iteration < thread.searchPly;
    int alpha2 = alpha;
    int childType = firstChildType[nodeType];
    const bool futility = !inCheck && !threat && alpha > -MATE_BOUND && alpha < MATE_BOUND;
    int futBase = 0;
    if (futility)
        futBase = side == WHITE ? FastEstimate(pos) + thread.eval.positionalMargin
                                : thread.eval.positionalMargin - FastEstimate(pos);

    // Internal deepening: a reduced search of this node supplies the move to try first.
    if (depth > 2 * ONE_PLY && beta - alpha != 1 && !IsMoveValid(pos, thread.frame->hashMove)) {
        NodeSearch(thread, alpha, beta, depth - INTERNAL_DEEPENING_REDUCTION, NodePV);
        if (Stopped(thread)) return best;
        thread.frame->hashMove = thread.plyBestMove[thread.searchPly + 1];
    }

    // Move loop.
    for (;;) {
        const Move move = inCheck ? PickEvasion(thread) : PickMove(thread);
        if (move == 0) break;
        // Castling and the extensions of this move.
        int ext = nodeExt;
        if ((move & MOVE_CASTLE_ANY) && !CastlingAllowed(pos, move)) continue;
        const int from = MoveFrom(move), to = MoveTo(move);
        // Recapture.
        if ((move & prevMove & MOVE_CAPTURE) && MoveTo(prevMove) == to &&
            IsRecaptureClass(pos.board[to], prevCaptured)) {
            ++thread.stats.recaptures;
            ext += recaptureExtension[std::abs(pos.board[to])];
        }
        // Pawn push to the rank before promotion.
        if (std::abs(pos.board[from]) == PAWN && pawnPushRank[RankOf(to)]) {
            ext += PAWN_PUSH_EXTENSION;
            ++thread.stats.pawnPushExtensions;
        }
        // Threat extension.
        if (threatExt) {
            ext += THREAT_EXTENSION;
            ++thread.stats.threatExtensions;
        }
        if (deep) ext /= 2;
        int newDepth = depth - ONE_PLY + ext;

        // Futility: compared with the node's alpha, not alpha2.
        if (futility && newDepth < 2 * ONE_PLY && !GivesCheck(pos, move)) {
            const int s = futBase + MoveGainEstimate(pos, move) +
                          futilityMargin[(newDepth + ONE_PLY) / ONE_PLY];
            if (s <= alpha) {
                if (newDepth < ONE_PLY) {
                    if (s > best) {
                        best = s;
                        bestMove = move;
                        futBest = true;
                    }
                    continue;
                }
                newDepth -= ONE_PLY;
            }
        }

        // Make the move; skip it when it leaves the king attacked.
        // A child below depth 0 goes to the quiescence search, which evaluates first and never
        // probes the hash table; a deeper child probes the table first.
        if (newDepth < 0)
            PrefetchEvalCache(thread.eval.caches, KeyAfterMove(pos, move));
        else
            PrefetchHashEntry(KeyAfterMove(pos, move));
        const Position& child = MakeMoveOnCopy(thread, move);
        if (InCheck(child, side)) {
            TakeBackCopy(thread, pos);
            continue;
        }
        // Check extension of the child.
        if (child.material[side ^ 1] > 0 && InCheck(child, side ^ 1))
            newDepth += deep ? ONE_PLY / 2 : ONE_PLY;

        // Search the child.
        int v;
        if (newDepth < 0) {
            v = -Quiesce(thread, -beta, -alpha2);
        } else if (bestMove != 0 && !futBest) {
            v = -NodeSearch(thread, -alpha2 - 1, -alpha2, newDepth, childType);
            if (v > alpha2 && v < beta)
                v = -NodeSearch(thread, -beta, -v, newDepth, nodeType == NodePV ? NodePV : NodeAll);
        } else {
            v = -NodeSearch(thread, -beta, -alpha2, newDepth, childType);
        }
        // Unmake.
        TakeBackCopy(thread, pos);
        if (Stopped(thread)) return best;

        // Cut-off.
        if (v >= beta) {
            if (!(move & MOVE_TACTICAL)) {
                UpdateKillers(thread, move);
                thread.counterMove[side][prevMove & 0xFFF] = move;
            }
            StoreNodeResult(thread, v, alpha, beta, move, depth, threat);
            bestMove = move;
            return v;
        }
        // New best move.
        if (v > best) {
            best = v;
            bestMove = move;
            futBest = false;
            if (v > alpha2) alpha2 = v;
        }
        childType = NodeCut;
    }

    // Mate or stalemate.
    if (bestMove == 0) best = inCheck ? thread.searchPly - MATE_SCORE : thread.drawValue[side];
    if (!futBest) StoreNodeResult(thread, best, alpha, beta, bestMove, depth, threat);
    return best;
}

}  // namespace

int NodeSearch(SearchWorker& thread, int alpha, int beta, int depth, int nodeType) {
    assert(depth >= 0);  // the futility margins are indexed by the child depth
    // Enter the node.
    PushPly(thread);
    ++thread.stats.nodes;
    Move bestMove = 0;
    const int best = SearchNode(thread, alpha, beta, depth, nodeType, bestMove);
    // Leave the node.
    if (nodeType == NodePV) thread.plyBestMove[thread.searchPly] = bestMove;
    PopPly(thread);
    return best;
}

int CheckReplyExtension(const Position& pos, SearchStats& stats) {
    const int s = static_cast<int>(pos.side);
    const int o = s ^ 1;
    const int k = pos.kingSquare[s];
    const Bitboard enemies = pos.pieces[o][0];
    const Bitboard checkers = pos.attacksTo[k] & enemies;
    Bitboard escapes = kingNeighbours[k] & ~pos.pieces[s][0];

    // Double check: only king steps answer it. The attack maps stop at the king, so the
    // squares behind it on a checking line look safe and are taken out first.
    if (PopCount(checkers) > 1) {
        ++stats.doubleChecks;
        for (Bitboard c = checkers & pos.sliders; c;) escapes &= ~beyond[PopFirstSquare(c)][k];
        if (SafeEscapes(pos, escapes, enemies, 2) >= 2) return CHECK_REPLY_EXTENSION_FEW;
        ++stats.singleReplies;
        return CHECK_REPLY_EXTENSION_SINGLE;
    }

    // One checker. Without a previous move in the record the check counts as direct.
    const int c = FirstSquare(checkers);
    const bool slider = (pos.sliders & SquareBit(c)) != 0;
    const Move prev = PreviousMove(pos);
    int base = 0;
    if (prev != 0 && MoveTo(prev) != c) {
        base = CHECK_REPLY_EXTENSION_FEW;
        ++stats.discoveredChecks;
    }
    if (slider) escapes &= ~beyond[c][k];
    int replies = SafeEscapes(pos, escapes, enemies, 2);
    if (replies >= 2) return base;

    // Pieces pinned against the king cannot answer.
    Bitboard free = pos.pieces[s][0] & ~SquareBit(k);
    const Bitboard diagonal = pos.pieces[o][BISHOP] | pos.pieces[o][QUEEN];
    const Bitboard straight = pos.pieces[o][ROOK] | pos.pieces[o][QUEEN];
    for (Bitboard pinners = (diagonal & bishopRays[k]) | (straight & rookRays[k]); pinners;) {
        const Bitboard b = between[PopFirstSquare(pinners)][k];
        const Bitboard own = b & pos.pieces[s][0];
        if (b != 0 && (b & enemies) == 0 && PopCount(own) == 1) free &= ~own;
    }

    // Captures of the checker.
    replies += PopCount(pos.attacksTo[c] & free);
    if (replies > 1) return base;

    // Interpositions, a pawn's single push included.
    if (slider) {
        const Bitboard pawns = pos.pieces[s][PAWN] & free;
        for (Bitboard line = between[c][k]; line && replies < 2;) {
            const int b = PopFirstSquare(line);
            replies += PopCount(pos.attacksTo[b] & free);
            if (s == WHITE) {
                if (b > 8 && (pawns & SquareBit(b - 8))) ++replies;
            } else if (b + 8 < 64 && (pawns & SquareBit(b + 8))) {
                ++replies;
            }
        }
        if (replies >= 2) return base;
    }
    // A single reply.
    ++stats.singleReplies;
    return CHECK_REPLY_EXTENSION_SINGLE;
}

bool IsRecaptureClass(int capturedNow, int capturedBefore) {
    const int now = std::abs(capturedNow), before = std::abs(capturedBefore);
    if (now > KING || before > KING) return false;
    return recaptureClass[now] != 0 && recaptureClass[now] == recaptureClass[before];
}

int MoveGainEstimate(const Position& pos, Move move) {
    const int from = MoveFrom(move), to = MoveTo(move);
    // Capture.
    int gain = move & MOVE_CAPTURE ? pieceValue[std::abs(pos.board[to])] : 0;
    // Promotion.
    if (const int promo = PromotionPiece(move)) {
        gain += pieceValue[promo] - pieceValue[PAWN];
    } else if (std::abs(pos.board[from]) == PAWN) {
        if (pos.board[from] > 0 ? to >= 48 : to <= 15) gain += SEVENTH_RANK_PAWN_GAIN;
    }
    // En passant.
    if (move & MOVE_EN_PASSANT) gain += pieceValue[PAWN];
    return gain;
}

void StoreNodeResult(SearchWorker& thread, int score, int alpha, int beta, Move move, int depth,
                     int threat) {
    const Position& pos = *thread.position;
    if (move != 0 && !(move & MOVE_TACTICAL) && score > alpha)
        thread.historyScore[pos.side][move & 0xFFF] += depth * depth;
    HashStore(pos.hashKey, score, alpha, beta, move, depth, threat, thread.searchPly);
}
