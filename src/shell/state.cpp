#include "shell/state.h"

ShellState shell;
