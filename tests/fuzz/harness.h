// tests/fuzz/harness.h: the fuzz targets. Each takes one input as raw bytes and stops the run
// (abort, which libFuzzer and the test suite both report) when the engine breaks an invariant.
// The libFuzzer drivers and the regression replay of the ordinary test suite call the same
// entry points, so that a saved finding is replayed exactly as it was found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/move.h"
#include "board/position.h"

using FuzzEntry = void (*)(const std::uint8_t* data, std::size_t size);

struct FuzzHarness {
    const char* name;  // also the name of its folders under corpus/ and regressions/
    FuzzEntry entry;
};

void FuzzPosition(const std::uint8_t* data, std::size_t size);
void FuzzMoveText(const std::uint8_t* data, std::size_t size);
void FuzzConfig(const std::uint8_t* data, std::size_t size);
void FuzzUciSession(const std::uint8_t* data, std::size_t size);
void FuzzXboardSession(const std::uint8_t* data, std::size_t size);
void FuzzPgn(const std::uint8_t* data, std::size_t size);
void FuzzBook(const std::uint8_t* data, std::size_t size);
void FuzzPreferredLines(const std::uint8_t* data, std::size_t size);
void FuzzPolyglotBook(const std::uint8_t* data, std::size_t size);

// State: read-only. Every harness, ended by a row without a name.
extern const FuzzHarness fuzzHarnesses[];

// The harness of that name, or nullptr.
const FuzzHarness* FindFuzzHarness(const char* name);

// Whether the move is one of the position's legal moves (found by making them).
bool IsLegal(Position& pos, Move move);

// Reports the broken invariant on standard error and aborts.
[[noreturn]] void FuzzFailure(const char* what);

// For the lifetime of the object the engine runs as if started with the given text on standard
// input, writes its standard output where the harness can read it, and sits in a scratch
// directory, so that a log or any other file it writes stays out of the caller's way.
class EngineIo {
  public:
    explicit EngineIo(const std::string& input);
    ~EngineIo();
    EngineIo(const EngineIo&) = delete;
    EngineIo& operator=(const EngineIo&) = delete;

    // What the engine has written since the last call.
    std::string TakeOutput();
    // A file name inside the scratch directory.
    static std::string ScratchPath(const char* name);
    // Replaces the file of the scratch directory by the bytes; the whole file, or "" when there
    // is none.
    static void WriteScratchFile(const char* name, const std::string& bytes);
    static std::string ReadScratchFile(const char* name);
    static void RemoveScratchFile(const char* name);

  private:
    int savedInput_ = -1;
    int savedOutput_ = -1;
    std::string savedDirectory_;
};
