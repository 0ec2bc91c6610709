// base/console.h: console and log output, line input, input polling and the tick counter.
#pragma once
#include <cstdint>

// Console when level < protocol.outputLevel, and always the log file when one is open; flushed
// at once.
[[gnu::format(printf, 2, 3)]] void Print(int level, const char* format, ...);
// As Print, but never to the log file.
[[gnu::format(printf, 2, 3)]] void PrintConsole(int level, const char* format, ...);
// As Print and PrintConsole, but the console text waits in the output buffer for the next
// flushing print or FlushConsole. Lines that must reach the reader together go out in one
// write: an interface that reads the opponent's answer between a move and the game end that
// move makes would judge the claim on the wrong position.
[[gnu::format(printf, 2, 3)]] void PrintHeld(int level, const char* format, ...);
[[gnu::format(printf, 2, 3)]] void PrintConsoleHeld(int level, const char* format, ...);
void FlushConsole();

// Closes an open log, then opens name truncated as the log; logging stays off if that fails.
void OpenLog(const char* name);
void CloseLog();

// One line of standard input, at most size - 1 characters including the newline: a longer line
// arrives as several. Returns 1, or 0 at end of input or on a read error (buffer undefined).
int ReadLine(char* buffer, int size);
// As ReadLine, but a line longer than the buffer is read to its end and the excess dropped, so
// that its tail never arrives as a line of its own; truncated tells whether that happened.
int ReadWholeLine(char* buffer, int size, bool& truncated);
// Non-zero when a read of standard input will not block for long: a line, or the end of input.
int InputWaiting();
// Monotonic milliseconds / 10; only differences are meaningful.
std::uint32_t TickCount();
