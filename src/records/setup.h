// records/setup.h: the board display and the game-end test.
#pragma once
#include "board/position.h"

void ShowBoard(const Position& pos);
// The result text when the game on the board is over, else nullptr.
const char* GameResultText(Position& pos);
