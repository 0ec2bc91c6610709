// eval/recognizers.h: endgame recognizers, registered by the material of the two sides.
#pragma once
#include <cstdint>

#include "board/position.h"

constexpr int RECOGNIZER_EXACT = 0;  // the position is worth exactly the score
constexpr int RECOGNIZER_LOWER = 1;  // the position is worth at least the score
constexpr int RECOGNIZER_UPPER = 2;  // the position is worth at most the score
constexpr int RECOGNIZER_NONE = 4;   // no information; the score is not set

// A recognizer answers with a result code and, unless RECOGNIZER_NONE, sets score (side to
// move's point of view, 1/1000 pawn). drawScore is what a draw is worth to the side to move.
using Recognizer = int (*)(const Position& pos, int drawScore, int& score);

// Which kinds of piece a side has, not how many: the same bits as Position::pieceTypes.
constexpr int MaterialSignature(bool pawn, bool knight, bool bishop, bool rook, bool queen) {
    return (pawn ? 1 : 0) | (knight ? 2 : 0) | (bishop ? 4 : 0) | (rook ? 8 : 0) | (queen ? 16 : 0);
}

// State: filled once by RegisterRecognizers() at start-up, read-only afterwards.
// The slot of a signature pair (a, b) is (a | b), plus 32 when both are non-zero; bit b of
// recognizerPairs[a] is set when (a, b) was registered in either order.
extern Recognizer recognizerTable[64];
extern std::uint32_t recognizerPairs[32];

void RegisterRecognizer(Recognizer function, int a, int b);
// Clears both tables and registers every recognizer of the engine.
void RegisterRecognizers();
// One lookup and one bit test, so that unregistered material costs next to nothing.
int RecognizerProbe(const Position& pos, int drawScore, int& score);
