// varnok-tool: developer utilities kept out of the engine's protocol (perft, divide, bench).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/settings.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "search/hash.h"
#include "search/searchstate.h"
#include "search/startup.h"
#include "search/think.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: varnok-tool perft DEPTH [FEN]\n"
                 "       varnok-tool divide DEPTH [FEN]\n"
                 "       varnok-tool perftsuite FILE [MAXNODES]\n"
                 "       varnok-tool bench [DEPTH [THREADS]]\n"
                 "       varnok-tool randomgames GAMES PLIES SEED FILE\n");
    return 2;
}

// A FEN of Fischer random chess reads as one: its castling field names rooks that standard chess
// would refuse or drop (other files, a king off the e-file). The position keeps the variant read,
// for the texts of its moves.
Position* NewToolPosition(const char* fen) {
    Position* standard = NewPositionFromFen(fen, false);
    Position* fischer = NewPositionFromFen(fen, true);
    const bool chess960 =
        fischer != nullptr && (standard == nullptr || fischer->castling != standard->castling);
    FreePosition(chess960 ? standard : fischer);
    return chess960 ? fischer : standard;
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
    Position* pos = NewToolPosition(fen.c_str());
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
            std::printf("%s %llu\n", MoveToText(*pos, list[i]),
                        static_cast<unsigned long long>(count));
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
        Position* pos = NewToolPosition(line);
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

// Openings, middlegames, tactical shots and endgames. The node total over them at a fixed depth
// is the signature of the search's behaviour: change a position and the signature changes too.
constexpr const char* benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq -",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - -",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq -",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - -",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - -",
    "rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R w KQkq -",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - -",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - -",
    "6k1/4pp1p/3p2p1/P1pPb3/R7/1r2P1PP/3B1P2/6K1 w - -",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
    "2kr3r/pp1q1ppp/2n1b3/2bpP3/8/2N2N2/PPPQ1PPP/R3KB1R w KQ -",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/8/1p6/8/3k4/8/2K3P1/8 w - -",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b - -",
    "8/5pk1/6p1/8/2q5/8/4Q1PK/8 w - -",
    "4k3/8/8/8/8/8/4P3/4K3 w - -",
    "8/8/8/3k4/8/8/8/KBN5 w - -",
    "5k2/8/8/8/8/8/1R6/4K3 w - -",
    "2r5/1P4k1/8/8/8/8/6K1/1R6 w - -",
};

// Standard input becomes a pipe that never delivers, so that the search's polling finds no
// command and nothing but the depth ends a search.
void SilenceInput() {
    int ends[2];
    if (pipe(ends) == 0) dup2(ends[0], STDIN_FILENO);
}

int RunBench(int argc, char** argv) {
    const int depth = argc > 2 ? std::atoi(argv[2]) : 9;
    if (depth < 1 || depth > MAX_PLY) return Usage();
    // More than one thread measures the parallel search; its node count varies from run to run
    // and is no signature.
    const int threads = argc > 3 ? std::atoi(argv[3]) : 1;
    if (threads < 1 || threads > MAX_THREADS) return Usage();
    settings.threads = threads;
    SilenceInput();
    protocol.outputLevel = 0;
    SizeHashTables(16);
    AllocateHashTables();
    std::int64_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    int index = 0;
    for (const char* fen : benchPositions) {
        Position* pos = NewPositionFromFen(fen, false);
        if (!pos) {
            std::fprintf(stderr, "illegal bench position: %s\n", fen);
            return 1;
        }
        ClearHashTables();  // zero-filled tables for every position, as if fresh
        searchControl.searchMode = ModeAnalyse;
        searchLimits.depthLimit = depth;
        searchResult.lastScore = 0;
        const Move best = Think(*pos);
        const std::int64_t count = searchResult.nodeCount;
        total += count;
        std::printf("%2d %-8s %12lld  %s\n", ++index, best ? MoveToText(*pos, best) : "none",
                    static_cast<long long>(count), fen);
        FreePosition(pos);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const auto perSecond = [total](double s) {
        return s > 0 ? static_cast<double>(total) / s : 0.0;
    };
    // On a busy machine the processor time is the fairer measure; the last line stays the
    // signature.
    std::printf("Time: %.3f s\n", seconds);
    std::printf("CPU time: %.3f s\n", cpuSeconds);
    std::printf("NPS: %.0f\n", perSecond(seconds));
    std::printf("CPU NPS: %.0f\n", perSecond(cpuSeconds));
    std::printf("Nodes: %lld\n", static_cast<long long>(total));
    return 0;
}

// A PGN file of random legal games, the same for the same seed: the hard case for the book
// builder, where nearly every position is new. Results cycle through the three decisive and drawn
// ones; some moves carry "!" or "?", and every tenth game repeats an earlier one, so that counters
// accumulate and later occurrences set the learn values again.
int RunRandomGames(int argc, char** argv) {
    if (argc != 6) return Usage();
    const int games = std::atoi(argv[2]);
    const int plies = std::atoi(argv[3]);
    std::uint64_t state = std::strtoull(argv[4], nullptr, 10) * 2 + 1;
    if (games < 0 || plies < 0 || plies >= HISTORY_SIZE - 1) return Usage();
    std::FILE* file = std::fopen(argv[5], "w");
    if (file == nullptr) {
        std::perror(argv[5]);
        return 1;
    }
    auto next = [&state](std::uint32_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((state >> 33) % bound);
    };
    constexpr const char* results[] = {"1-0", "0-1", "1/2-1/2"};
    std::vector<std::string> played;
    for (int game = 0; game < games; ++game) {
        const char* result = results[game % 3];
        std::fprintf(file, "[Event \"random %d\"]\n[Result \"%s\"]\n\n", game + 1, result);
        std::string text;
        if (game % 10 == 9 && !played.empty()) {
            text = played[next(static_cast<std::uint32_t>(played.size()))];
        } else {
            Position* pos = NewGamePosition(false);
            for (int ply = 0; ply < plies; ++ply) {
                Move list[MAX_MOVES];
                const int count = GenerateLegalMoves(*pos, list);
                if (count == 0) break;
                const Move move = list[next(static_cast<std::uint32_t>(count))];
                if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
                text += MoveToSan(*pos, move);
                const std::uint32_t mark = next(40);
                if (mark == 0) text += '!';
                if (mark == 1) text += '?';
                text += ply % 8 == 7 ? '\n' : ' ';
                MakeMove(*pos, move);
            }
            FreePosition(pos);
            played.push_back(text);
        }
        std::fprintf(file, "%s%s\n\n", text.c_str(), result);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    InitEngineTables();
    SetDefaultSettings();
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "perft") == 0) return RunPerft(argc, argv, false);
    if (std::strcmp(argv[1], "divide") == 0) return RunPerft(argc, argv, true);
    if (std::strcmp(argv[1], "perftsuite") == 0) return RunPerftSuite(argc, argv);
    if (std::strcmp(argv[1], "bench") == 0) return RunBench(argc, argv);
    if (std::strcmp(argv[1], "randomgames") == 0) return RunRandomGames(argc, argv);
    return Usage();
}
