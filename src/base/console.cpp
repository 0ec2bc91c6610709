/*
 * Four printf-style functions pass their arguments to one shared printer and differ only in two
 * flags, whether to log and whether to flush. The log handle is the only state kept here, null
 * while no log is open. Line input goes through stdio, while the readiness check polls descriptor
 * 0 directly.
 */
#include "base/console.h"

#include <poll.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "base/settings.h"

namespace {

std::FILE* logFile = nullptr;

}  // namespace

namespace {

void PrintTo(bool toLog, bool flush, int level, const char* format, std::va_list args) {
    if (level < protocol.outputLevel) {
        std::va_list copy;
        // Printing uses up a va_list, so the console takes a copy and args stays intact for the
        // log.
        va_copy(copy, args);
        std::vfprintf(stdout, format, copy);
        va_end(copy);
        if (flush) std::fflush(stdout);
    }
    // Neither level nor flush matters here: with outputLevel 1, a level 3 message skips the
    // console but is still logged.
    if (toLog && logFile != nullptr) {
        std::vfprintf(logFile, format, args);
        std::fflush(logFile);
    }
}

}  // namespace

void Print(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    PrintTo(true, true, level, format, args);
    va_end(args);
}

void PrintConsole(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    PrintTo(false, true, level, format, args);
    va_end(args);
}

void PrintHeld(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    PrintTo(true, false, level, format, args);
    va_end(args);
}

void PrintConsoleHeld(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    PrintTo(false, false, level, format, args);
    va_end(args);
}

void FlushConsole() {
    std::fflush(stdout);
}

void OpenLog(const char* name) {
    CloseLog();
    logFile = std::fopen(name, "w");
}

void CloseLog() {
    if (logFile == nullptr) return;
    std::fclose(logFile);
    // Cleared so that neither PrintTo nor a second CloseLog touches the closed file.
    logFile = nullptr;
}

int ReadLine(char* buffer, int size) {
    // A buffer of one character could only ever hold the empty text: every call would "succeed"
    // without consuming input.
    if (size < 2) return 0;
    return std::fgets(buffer, size, stdin) != nullptr ? 1 : 0;
}

int ReadWholeLine(char* buffer, int size, bool& truncated) {
    truncated = false;
    if (size < 2) return 0;
    int c = std::getchar();
    // Only an end of input before the first character fails; a last line without a newline is
    // still returned.
    if (c == EOF) return 0;
    int length = 0;
    for (; c != EOF; c = std::getchar()) {
        // One place is kept for the terminator: with size 4, "abcde" and its newline leave "abc"
        // and set truncated.
        if (length < size - 1) {
            buffer[length++] = static_cast<char>(c);
        } else {
            truncated = true;
        }
        if (c == '\n') break;
    }
    buffer[length] = '\0';
    return 1;
}

int InputWaiting() {
    // Standard input is unbuffered, so nothing can wait in the runtime's buffer unseen by poll().
    pollfd input{0, POLLIN, 0};
    int ready = poll(&input, 1, 0);
    if (ready < 0) return 1;  // let the caller read and meet the error as end of input
    if (ready == 0) return 0;
    return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 ? 1 : 0;
}

std::uint32_t TickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps after about 497 days; unsigned subtraction still gives the right difference across one
    // wrap.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 10);
}
