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

// The tables are filled once by RegisterRecognizers() at start-up, read-only afterwards.
void RegisterRecognizer(Recognizer function, int a, int b);
// Clears both tables and registers every recognizer of the engine.
void RegisterRecognizers();
// The recognizer registered for the signatures a (White's) and b (Black's), or nullptr.
Recognizer FindRecognizer(int a, int b);
// One lookup and one bit test, so that unregistered material costs next to nothing.
int RecognizerProbe(const Position& pos, int drawScore, int& score);
