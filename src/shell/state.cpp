/*
 * Holds the shell's shared state and replaces or refuses its game position.
 */
#include "shell/state.h"

#include "search/think.h"

ShellState shell;

void AdoptGamePosition(Position* pos) {
    // Passing the position already held would leave pos dangling.
    FreePosition(shell.gamePosition);
    shell.gamePosition = pos;
    shell.positionRefused = false;
    pos->bookMisses[WHITE] = 0;
    pos->bookMisses[BLACK] = 0;
    ResetResignCountdown();
}

void RefuseGamePosition() {
    shell.positionRefused = true;
}
