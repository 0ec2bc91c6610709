// varnok-tool: developer utilities kept out of the engine's protocol (perft, divide).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/geometry.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "records/setup.h"

namespace {

std::uint64_t Perft(Position& pos, int depth) {
    Move list[MAX_MOVES];
    if (depth <= 0) return 1;
    const int n = GenerateLegalMoves(pos, list);
    if (depth == 1) return static_cast<std::uint64_t>(n);
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        MakeMove(pos, list[i]);
        total += Perft(pos, depth - 1);
        UnmakeMove(pos, list[i]);
    }
    return total;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: varnok-tool perft DEPTH [FEN]\n"
                 "       varnok-tool divide DEPTH [FEN]\n"
                 "       varnok-tool perftsuite FILE [MAXNODES]\n");
    return 2;
}

std::string JoinFen(int argc, char** argv, int first) {
    if (first >= argc) return START_FEN;
    std::string fen;
    for (int i = first; i < argc; ++i) {
        if (!fen.empty()) fen += ' ';
        fen += argv[i];
    }
    return fen;
}

int RunPerft(int argc, char** argv, bool divide) {
    if (argc < 3) return Usage();
    const int depth = std::atoi(argv[2]);
    if (depth < 0 || depth > 12) return Usage();
    const std::string fen = JoinFen(argc, argv, 3);
    Position* pos = NewPositionFromFen(fen.c_str());
    if (!pos) {
        std::fprintf(stderr, "illegal position: %s\n", fen.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t total = 0;
    if (divide && depth > 0) {
        Move list[MAX_MOVES];
        const int n = GenerateLegalMoves(*pos, list);
        for (int i = 0; i < n; ++i) {
            MakeMove(*pos, list[i]);
            const std::uint64_t count = Perft(*pos, depth - 1);
            UnmakeMove(*pos, list[i]);
            std::printf("%s %llu\n", XboardMoveText(list[i]), static_cast<unsigned long long>(count));
            total += count;
        }
    } else {
        total = Perft(*pos, depth);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Time: %.3f s\n", seconds);
    std::printf("NPS: %.0f\n", seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    std::printf("Nodes: %llu\n", static_cast<unsigned long long>(total));
    FreePosition(pos);
    return 0;
}

// Checks every "FEN ;D1 n ;D2 n ..." line of an EPD file, up to counts of MAXNODES leaves.
int RunPerftSuite(int argc, char** argv) {
    if (argc < 3) return Usage();
    FILE* file = std::fopen(argv[2], "r");
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    const unsigned long long maxNodes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : ~0ULL;
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t total = 0;
    int failures = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        char* semi = std::strchr(line, ';');
        if (!semi) continue;
        *semi = '\0';
        Position* pos = NewPositionFromFen(line);
        if (!pos) {
            std::printf("FAIL illegal position: %s\n", line);
            ++failures;
            continue;
        }
        for (char* p = std::strstr(semi + 1, "D"); p; p = std::strstr(p + 1, ";D")) {
            if (*p == ';') ++p;
            char* end = nullptr;
            const int depth = static_cast<int>(std::strtol(p + 1, &end, 10));
            const unsigned long long want = std::strtoull(end, nullptr, 10);
            if (want > maxNodes || depth < 1 || depth > 12) break;
            const std::uint64_t got = Perft(*pos, depth);
            total += got;
            const bool ok = got == want;
            failures += ok ? 0 : 1;
            std::printf("%s depth %d %llu%s\n", ok ? "ok  " : "FAIL", depth,
                        static_cast<unsigned long long>(got), ok ? "" : " (expected differs)");
            if (!ok) std::printf("     %s expected %llu\n", line, want);
            std::fflush(stdout);
        }
        FreePosition(pos);
    }
    std::fclose(file);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Failures: %d\nTime: %.3f s\nNodes: %llu\n", failures, seconds,
                static_cast<unsigned long long>(total));
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    InitGeometry();
    InitHashKeys();
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "perft") == 0) return RunPerft(argc, argv, false);
    if (std::strcmp(argv[1], "divide") == 0) return RunPerft(argc, argv, true);
    if (std::strcmp(argv[1], "perftsuite") == 0) return RunPerftSuite(argc, argv);
    return Usage();
}
