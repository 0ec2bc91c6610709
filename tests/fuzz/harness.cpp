/*
 * Looks up fuzz targets by name and gives them a process whose standard streams and working
 * directory are redirected. Two in-memory files stand in for standard input and output; they and
 * one scratch directory are created on first use and shared by every EngineIo. The constructor
 * empties both files, loads the input and swaps the descriptors, and the destructor puts the saved
 * ones back. Because the files are shared, two EngineIo objects must not be alive at once.
 */
#include "fuzz/harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "board/movegen.h"

const FuzzHarness fuzzHarnesses[] = {
    {"position", FuzzPosition},
    {"movetext", FuzzMoveText},
    {"config", FuzzConfig},
    {"uci-session", FuzzUciSession},
    {"xboard-session", FuzzXboardSession},
    {"pgn", FuzzPgn},
    {"book", FuzzBook},
    {"prefbook", FuzzPreferredLines},
    {"polyglot", FuzzPolyglotBook},
    {nullptr, nullptr},
};

namespace {

// Created once per process and reused: a fuzzer runs millions of inputs.
int InputFile() {
    static const int fd = memfd_create("varnok-fuzz-input", 0);
    return fd;
}

int OutputFile() {
    static const int fd = memfd_create("varnok-fuzz-output", 0);
    return fd;
}

// A plain buffer: the clean-up at exit runs after the destructors of function statics.
char scratchPath[] = "/tmp/varnok-fuzz-XXXXXX";

void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchPath, ignored);
}

const char* ScratchDirectory() {
    // The static initialiser runs once per process, so the directory is made and its removal
    // registered a single time. mkdtemp replaces the X characters in scratchPath itself, which is
    // why later calls can return that buffer.
    static const bool made = [] {
        if (mkdtemp(scratchPath) == nullptr) FuzzFailure("no scratch directory");
        std::atexit(RemoveScratch);
        return true;
    }();
    (void)made;
    return scratchPath;
}

void Rewind(int fd) {
    // Truncating leaves the file offset where it was, so without the seek the next write would
    // leave a gap of zero bytes at the front.
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) FuzzFailure("rewinding a memfd");
}

}  // namespace

bool IsLegal(Position& pos, Move move) {
    Move moves[MAX_MOVES];
    const int count = GenerateLegalMoves(pos, moves);
    for (int i = 0; i < count; ++i) {
        if (moves[i] == move) return true;
    }
    return false;
}

const FuzzHarness* FindFuzzHarness(const char* name) {
    for (const FuzzHarness* harness = fuzzHarnesses; harness->name != nullptr; ++harness) {
        if (std::strcmp(harness->name, name) == 0) return harness;
    }
    return nullptr;
}

void FuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

EngineIo::EngineIo(const std::string& input) {
    // Text still buffered from before must reach the real output, or it would land in the captured
    // file.
    std::fflush(stdout);
    const int in = InputFile();
    const int out = OutputFile();
    if (in < 0 || out < 0) FuzzFailure("no memfd");
    Rewind(in);
    Rewind(out);
    // write may accept only part of the data, so the loop continues from the bytes already stored.
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t n = write(in, input.data() + done, input.size() - done);
        if (n <= 0) FuzzFailure("writing the input");
        done += static_cast<std::size_t>(n);
    }
    if (lseek(in, 0, SEEK_SET) != 0) FuzzFailure("rewinding the input");
    savedInput_ = dup(0);
    savedOutput_ = dup(1);
    dup2(in, 0);
    dup2(out, 1);
    std::clearerr(stdin);
    // Unbuffered as in the engine: polling must see every byte that has not been read.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    char directory[4096];
    if (getcwd(directory, sizeof directory) != nullptr) savedDirectory_ = directory;
    if (chdir(ScratchDirectory()) != 0) FuzzFailure("entering the scratch directory");
}

EngineIo::~EngineIo() {
    // Flushed while descriptor 1 still points at the captured file, so the engine's last output
    // does not leak to the real one.
    std::fflush(stdout);
    dup2(savedInput_, 0);
    dup2(savedOutput_, 1);
    close(savedInput_);
    close(savedOutput_);
    std::clearerr(stdin);
    std::clearerr(stdout);
    if (!savedDirectory_.empty() && chdir(savedDirectory_.c_str()) != 0) {
        FuzzFailure("leaving the scratch directory");
    }
}

std::string EngineIo::TakeOutput() {
    std::fflush(stdout);
    const int out = OutputFile();
    std::string text;
    char buffer[4096];
    // pread leaves alone the offset that descriptor 1 shares with this file. With 5000 bytes
    // captured, the reads give 4096, then 904, then 0, which ends the loop.
    for (off_t at = 0;;) {
        const ssize_t n = pread(out, buffer, sizeof buffer, at);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    Rewind(out);
    return text;
}

std::string EngineIo::ScratchPath(const char* name) {
    return std::string(ScratchDirectory()) + "/" + name;
}

void EngineIo::WriteScratchFile(const char* name, const std::string& bytes) {
    std::ofstream out(ScratchPath(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) FuzzFailure("cannot write a scratch file");
}

std::string EngineIo::ReadScratchFile(const char* name) {
    std::ifstream in(ScratchPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void EngineIo::RemoveScratchFile(const char* name) {
    // Taking an error code keeps remove from throwing, so a file that does not exist is no
    // failure.
    std::error_code ignored;
    std::filesystem::remove(ScratchPath(name), ignored);
}
