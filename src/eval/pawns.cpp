/*
 * Scores the pawns in two layers, both from White's point of view. The first depends on the pawns
 * alone: it is worked out per colour, completed with majorities, king shelter and structure flags,
 * and kept in the pawn hash under the position's pawn key. The second takes the passed pawns found
 * by the first and judges them against kings, rooks, material and the side to move, so it is
 * worked out again on each call. PawnInfo carries the facts from one layer to the other and must
 * be filled before the passed pawns are scored.
 */
#include "eval/pawns.h"

#include <algorithm>
#include <initializer_list>

#include "board/geometry.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "eval/masks.h"
#include "eval/tables.h"

namespace {

constexpr int isolatedByFile[8] = {-70, -80, -90, -100, -100, -90, -80, -70};
// The passed-pawn tables are read by the pawn's rank index from its own side; entries 0 and 7 are
// fillers, since no pawn stands there.
constexpr int passedFree[8] = {0, 80, 160, 320, 600, 1200, 1600, 0};
constexpr int passedBlocked[8] = {0, 0, 40, 160, 300, 750, 1000, 0};
constexpr int passedKingSupport[8] = {0, 0, 0, 0, 100, 500, 900, 0};
constexpr int passedConnected[8] = {0, 40, 120, 240, 480, 640, 960, 0};
// In 1/16, by the opponent's material index.
constexpr int passedScale[32] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                 16, 16, 16, 16, 16, 16, 14, 14, 12, 12, 10, 10, 8,  8,  6,  6};
// In 1/16 as well: 560 counts in full at index 0, as 280 at index 8 and as 35 from index 15 on.
constexpr int outsideScale[32] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1};
// Read by how many of the wing's three files hold enemy pawns but none of the king's own.
constexpr int shelterOwnOpen[4] = {0, 5, 7, 9};
// Read by how many of the files hold own pawns but no enemy pawn.
constexpr int shelterEnemyOpen[4] = {0, 3, 5, 7};
constexpr int shelterBothOpen[4] = {0, 8, 14, 16};

// Charged to a pawn with a friend ahead on its file, so two doubled pawns cost 70 and three cost
// 140.
constexpr int DOUBLED = -70;
constexpr int BACKWARD_FACING_PAWN = -70;  // an enemy pawn stands ahead on the file
// Charged when no enemy pawn stands ahead on the file, in place of the milder value above.
constexpr int BACKWARD = -100;
// Paid from the left pawn of a pair, so three pawns abreast earn 30.
constexpr int DUO = 15;
constexpr int WING_MAJORITY = 100;
constexpr int ROOK_BEHIND_PASSER = 120;
constexpr int UNSTOPPABLE = 6000;
constexpr int OUTSIDE_PASSER = 560;
// A pawn on its starting square has six ranks to go, but its first move may cover two, so five
// moves are enough.
constexpr int RACE_STEPS_CAP = 5;

constexpr Bitboard FILES_A_TO_D = 0xF0F0F0F0F0F0F0F0ULL;  // a1 is the top bit
constexpr Bitboard FILES_E_TO_H = ~FILES_A_TO_D;

constexpr Bitboard Squares(std::initializer_list<int> squares) {
    Bitboard set = 0;
    for (const int sq : squares) set |= SquareBit(sq);
    return set;
}

constexpr int Forward(int colour) {
    return colour == WHITE ? 8 : -8;
}
// The rank counted from colour's own side: a Black pawn on e5 has RankOf 4 and index 3.
constexpr int RankIndex(int colour, int sq) {
    return colour == WHITE ? RankOf(sq) : 7 - RankOf(sq);
}
// The shift rounds downward, so amounts are scaled while positive and signed afterwards: 750 at
// scale 14 gives 656 for both colours, whereas -750 would give -657.
constexpr int Scaled(int amount, int scale) {
    return (amount * scale) >> 4;
}

// Colour's share of the pawn-only layer, seen from colour's side; fills passed[colour].
template <int C>
int PawnSide(const Position& pos, PawnInfo& info) {
    // What is read below must follow from the pawn placement alone, because the result is cached
    // under the pawn key.
    const Bitboard own = pos.pieces[C][PAWN];
    const Bitboard enemy = pos.pieces[C ^ 1][PAWN];
    int score = 0;
    Bitboard pawns = own;
    while (pawns) {
        const int sq = PopFirstSquare(pawns);
        const int file = FileOf(sq);
        // Square value.
        score += evalTables.pawnSquareValue[C][sq];
        // Passed.
        if ((enemy & passedMask[C][sq]) == 0) info.passed[C] |= SquareBit(sq);
        // Doubled.
        if (own & aheadMask[C][sq]) score += DOUBLED;
        // The two penalties exclude each other. A pawn with no friend anywhere on the adjacent
        // files is isolated; one whose friends there have all gone past it is backward if an enemy
        // pawn attacks the square in front. Cutting the attack map to enemy pawns keeps other
        // pieces out of the cached score.
        if ((own & adjacentFilesMask[file]) == 0) {
            // Isolated.
            score += isolatedByFile[file];
        } else if ((own & supportMask[C][sq]) == 0 &&
                   (pos.attacksTo[sq + Forward(C)] & enemy) != 0) {
            // Backward.
            score += (enemy & aheadMask[C][sq]) ? BACKWARD_FACING_PAWN : BACKWARD;
        }
        // Duo.
        if (file != 7 && (own & SquareBit(sq + 1))) score += DUO;
    }
    return score;
}

// Counts files, not pawns: doubled pawns count once. firstFile may be at most 4, or the loop would
// read past the h-file.
int FilesHolding(Bitboard pawns, int firstFile) {
    int count = 0;
    for (int file = firstFile; file < firstFile + 4; ++file)
        if (pawns & fileMask[file]) ++count;
    return count;
}

// A pawn majority on one wing is worth more to the side whose pawns cover more files of the
// other wing.
int WingMajorities(const Position& pos) {
    const Bitboard white = pos.pieces[WHITE][PAWN], black = pos.pieces[BLACK][PAWN];
    int score = 0;
    const struct {
        Bitboard counted;
        int otherFirstFile;
    } wings[2] = {{FILES_E_TO_H, 0}, {FILES_A_TO_D, 4}};
    for (const auto& wing : wings) {
        // The majority only opens the test; the bonus goes by the files held on the other wing,
        // whoever has more pawns here. With 3 against 2 on e to h, White on files a, b and c and
        // Black on a and b, this pass adds 100.
        if (PopCount(white & wing.counted) == PopCount(black & wing.counted)) continue;
        const int fw = FilesHolding(white, wing.otherFirstFile);
        const int fb = FilesHolding(black, wing.otherFirstFile);
        if (fb < fw) score += WING_MAJORITY;
        if (fb > fw) score -= WING_MAJORITY;
    }
    return score;
}

// The shelter bytes of one wing: files is the wing's three files.
void WingShelter(const Position& pos, const int (&files)[3], std::uint8_t& white,
                 std::uint8_t& black) {
    const Bitboard whitePawns = pos.pieces[WHITE][PAWN], blackPawns = pos.pieces[BLACK][PAWN];
    // A file falls into at most one of the classes open, whiteMissing and blackMissing, so each
    // count stays within 0 to 3, the range of the shelter tables.
    int open = 0, whiteMissing = 0, blackMissing = 0, whiteDefects = 0, blackDefects = 0;
    for (const int file : files) {
        const bool whiteOn = (whitePawns & fileMask[file]) != 0;
        const bool blackOn = (blackPawns & fileMask[file]) != 0;
        if (!whiteOn && !blackOn) ++open;
        if (!whiteOn && blackOn) ++whiteMissing;
        if (!blackOn && whiteOn) ++blackMissing;
        // A file whose white pawns have left rank 2 is one defect, or two if none stands on rank 3
        // either.
        if (whiteOn && (whitePawns & SquareBit(8 + file)) == 0) {
            ++whiteDefects;
            if ((whitePawns & SquareBit(16 + file)) == 0) ++whiteDefects;
        }
        if (blackOn && (blackPawns & SquareBit(48 + file)) == 0) {
            ++blackDefects;
            if ((blackPawns & SquareBit(40 + file)) == 0) ++blackDefects;
        }
    }
    // One open file, one with only a black pawn and one with pawns of both colours, White's on
    // rank 4, give White 5 + 0 + 8 + 2 = 15.
    white =
        static_cast<std::uint8_t>(shelterOwnOpen[whiteMissing] + shelterEnemyOpen[blackMissing] +
                                  shelterBothOpen[open] + whiteDefects);
    // The missing counts change places here: a file without a black pawn is Black's own gap and
    // White's enemy gap.
    black =
        static_cast<std::uint8_t>(shelterOwnOpen[blackMissing] + shelterEnemyOpen[whiteMissing] +
                                  shelterBothOpen[open] + blackDefects);
}

std::uint32_t StructureFlags(const Position& pos) {
    const Bitboard white = pos.pieces[WHITE][PAWN], black = pos.pieces[BLACK][PAWN];
    // Demands the whole set, so a fianchetto flag needs its three pawns exactly in place, such as
    // f2, g3 and h2; further pawns do not disturb it.
    const auto all = [](Bitboard pawns, Bitboard squares) { return (pawns & squares) == squares; };
    std::uint32_t flags = 0;
    if ((white | black) & FILES_E_TO_H) flags |= FLAG_KING_WING_PAWNS;
    if ((white | black) & FILES_A_TO_D) flags |= FLAG_QUEEN_WING_PAWNS;
    if (all(white, Squares({F1 + 8, G1 + 16, H1 + 8}))) flags |= FLAG_WHITE_KING_FIANCHETTO;
    if (all(white, Squares({A1 + 8, C1 + 8, B1 + 16}))) flags |= FLAG_WHITE_QUEEN_FIANCHETTO;
    if (all(black, Squares({F8 - 8, G8 - 16, H8 - 8}))) flags |= FLAG_BLACK_KING_FIANCHETTO;
    if (all(black, Squares({A8 - 8, C8 - 8, B8 - 16}))) flags |= FLAG_BLACK_QUEEN_FIANCHETTO;
    if ((white & SquareBit(D1 + 24)) && (black & SquareBit(D8 - 24))) flags |= FLAG_LOCKED_D_PAWNS;
    return flags;
}

// What the passed pawns of colour C found out beyond their own score.
struct PasserRace {
    bool unstoppable;
    int steps;        // the fewest steps of an unstoppable pawn, capped
    int outsideRank;  // the best outside-passer candidate's rank index, 0 for none
};

// Colour C's passed-pawn terms in White's point of view; scale is passedScale of the
// opponent's index.
template <int C>
int PassedSide(const Position& pos, Bitboard passed, int scale, PasserRace& race) {
    constexpr int THEM = C ^ 1;
    const Bitboard enemyPawns = pos.pieces[THEM][PAWN];
    const Bitboard allPawns = pos.pieces[C][PAWN] | enemyPawns;
    const int king = pos.kingSquare[C];
    const int enemyKing = pos.kingSquare[THEM];
    const Bitboard enemyKingBit = SquareBit(enemyKing);
    int score = 0;
    // steps starts at the cap and can only fall. Rank index 0 can stand for no candidate because a
    // pawn's index is at least 1.
    race = {false, RACE_STEPS_CAP, 0};
    // Only the copy is emptied; passed stays whole because the connected test below may need a
    // partner already visited.
    Bitboard walk = passed;
    while (walk) {
        const int sq = PopFirstSquare(walk);
        const int r = RankIndex(C, sq);
        const int file = FileOf(sq);
        // Free or blocked.
        const bool blocked = (pos.pieces[THEM][0] & SquareBit(sq + Forward(C))) != 0;
        // Only an enemy piece in front blocks; behind a friendly one the pawn still scores as
        // free. At full scale a White passer on e6 is worth 1200 free and 750 blocked.
        score += ForWhite<C>(Scaled(blocked ? passedBlocked[r] : passedFree[r], scale));
        // King support: beside the pawn, on its rank or ahead of it.
        if ((kingNeighbours[king] & SquareBit(sq)) && RankIndex(C, king) >= r)
            score += ForWhite<C>(Scaled(passedKingSupport[r], scale));
        // Connected.
        const Bitboard partners = passed & rightNeighbourMask[sq];
        // The mask looks toward h only, so a pair is scored from its left pawn, by the rank of the
        // more advanced one: White pawns on c5 and d6 earn 640 before scaling.
        if (partners) {
            const int r2 = std::max(r, RankIndex(C, FirstSquare(partners)));
            score += ForWhite<C>(Scaled(passedConnected[r2], scale));
        }
        // Rook behind; White's rook is asked first for either colour's pawn.
        const Bitboard behind = pos.attacksTo[sq] & aheadMask[THEM][sq];
        // The sign follows the rook's colour and not the pawn's, so ForWhite is not used: a White
        // rook behind a Black passer also gains for White.
        if (behind & pos.pieces[WHITE][ROOK])
            score += Scaled(ROOK_BEHIND_PASSER, scale);
        else if (behind & pos.pieces[BLACK][ROOK])
            score -= Scaled(ROOK_BEHIND_PASSER, scale);
        // Unstoppable: the enemy king cannot catch it, the move counted.
        if (pos.pieceMaterial[THEM] == 0) {
            // With the enemy to move his king is one step nearer, which is modelled by testing the
            // pawn from one rank further back.
            const int from = pos.side == static_cast<std::uint32_t>(THEM) ? sq - Forward(C) : sq;
            if ((squareOfPawn[C][from] & enemyKingBit) == 0) {
                race.unstoppable = true;
                race.steps = std::min(race.steps, 7 - r);
            }
        }
        // Outside passed pawn candidate: the last pawn on its edge of the board, with no
        // enemy pawn on its own or the next file toward the centre.
        if (file <= 3) {
            // For a White passer on b5 this asks for no pawn on the a-file, some pawn on c to h
            // and no enemy pawn on a to c, whole files included; the candidate rank is then 4.
            // Stopping at file 3 keeps file + 2 inside the mask table.
            if ((allPawns & filesLeftMask[file]) == 0 && (allPawns & filesRightMask[file]) &&
                (enemyPawns & filesLeftMask[file + 2]) == 0)
                race.outsideRank = std::max(race.outsideRank, r);
        } else {
            if ((allPawns & filesRightMask[file]) == 0 && (allPawns & filesLeftMask[file]) &&
                (enemyPawns & filesRightMask[file - 2]) == 0)
                race.outsideRank = std::max(race.outsideRank, r);
        }
    }
    return score;
}

}  // namespace

int PawnStructure(const Position& pos, PawnInfo& info) {
    // Cleared first because PawnSide only adds bits to its colour's set.
    info.passed[WHITE] = info.passed[BLACK] = 0;
    int score = PawnSide<WHITE>(pos, info) - PawnSide<BLACK>(pos, info);
    score += WingMajorities(pos);

    constexpr int kingSideFiles[3] = {7, 6, 5};
    constexpr int queenSideFiles[3] = {0, 1, 2};
    // White's byte comes first in each call, as the order of PawnInfo::shelter requires.
    WingShelter(pos, kingSideFiles, info.shelter[0], info.shelter[1]);
    WingShelter(pos, queenSideFiles, info.shelter[2], info.shelter[3]);
    info.flags = StructureFlags(pos);
    return score;
}

int PawnEvaluation(const Position& pos, PawnInfo& info, EvalState& eval) {
    ++eval.stats.pawnProbeCount;
    int score = 0;
    // A hit fills both score and info; a miss computes them and stores them together, so a later
    // hit restores the same pair.
    if (PawnHashProbe(eval.caches, pos.pawnKey, score, info)) {
        ++eval.stats.pawnHashHits;
        return score;
    }
    score = PawnStructure(pos, info);
    PawnHashStore(eval.caches, pos.pawnKey, score, info);
    return score;
}

int PassedPawns(const Position& pos, const PawnInfo& info, int blackIndex, int whiteIndex) {
    if ((info.passed[WHITE] | info.passed[BLACK]) == 0) return 0;
    PasserRace white, black;
    // Each side is scaled by the other's index, which must lie in 0 to 31. Both results already
    // carry White's sign and are therefore added.
    int score = PassedSide<WHITE>(pos, info.passed[WHITE], passedScale[blackIndex], white);
    score += PassedSide<BLACK>(pos, info.passed[BLACK], passedScale[whiteIndex], black);

    // Race between unstoppable pawns: a one-step lead wins only for the side to move.
    if (white.unstoppable && !black.unstoppable) score += UNSTOPPABLE;
    if (black.unstoppable && !white.unstoppable) score -= UNSTOPPABLE;
    if (white.unstoppable && black.unstoppable) {
        // With White to move, 3 steps against 4 win for White, 3 against 3 or 3 against 2 score
        // nothing, and 4 against 2 win for Black.
        const int w = white.steps, b = black.steps;
        if (pos.side == WHITE) {
            if (w < b)
                score += UNSTOPPABLE;
            else if (b <= w - 2)
                score -= UNSTOPPABLE;
        } else {
            if (b < w)
                score -= UNSTOPPABLE;
            else if (w <= b - 2)
                score += UNSTOPPABLE;
        }
    }

    // Outside passed pawns: only the further advanced one counts, equal ones cancel.
    int ow = white.outsideRank, ob = black.outsideRank;
    if (ow != 0 && ob != 0) {
        if (ow > ob)
            ob = 0;
        else if (ob > ow)
            ow = 0;
        else
            ow = ob = 0;
    }
    // The rank only settles which side is paid; the amount depends on the opponent's index alone.
    if (ow != 0) score += Scaled(OUTSIDE_PASSER, outsideScale[blackIndex]);
    if (ob != 0) score -= Scaled(OUTSIDE_PASSER, outsideScale[whiteIndex]);
    return score;
}
