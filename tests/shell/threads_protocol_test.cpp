// The engine binary with more than one search thread, driven as an interface drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "shell/uci_session.h"
#include "temp_directory.h"

namespace {

// Every search of these tests has two threads: the main one and a helper.
void StartUci(EngineProcess& engine, int threads = 2) {
    engine.Send("uci");
    engine.Send("setoption name Threads value " + std::to_string(threads));
    engine.Send("isready");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
}

// On the clock a proven mate ends the search, whatever depth it was given.
TEST(ThreadsProtocol, MatesAreFoundWithTheirDistance) {
    struct MateCase {
        const char* fen;
        const char* score;
    };
    const MateCase cases[] = {
        {"2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - -", "mate 2"},
        {"k7/8/2K5/8/8/8/8/7R w - -", "mate 2"},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -", "mate 3"},
        {"r3k2r/ppp2Npp/1b5n/4p2b/2B1P2q/BQP2P2/P5PP/RN5K w kq -", "mate 3"},
        {"8/8/k7/8/1K6/8/8/4Q3 w - -", "mate 4"},
        {"2q1nk1r/4Rp2/1ppp1P2/6Pp/3p1B2/3P3P/PPP1Q3/6K1 w - -", "mate 5"},
    };
    TempDirectory directory;  // no tablebases there: the search alone finds the mates
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    StartUci(engine);
    for (const MateCase& c : cases) {
        engine.Send(std::string("position fen ") + c.fen);
        engine.Send("go depth 14 wtime 60000 btime 60000");
        std::vector<std::string> infos;
        const std::string answer = ReadBestmove(engine, &infos);
        ASSERT_TRUE(IsLegalAnswerIn(c.fen, answer)) << c.fen << ": " << answer;
        const std::string last = LastScoreLine(infos);
        EXPECT_EQ(WordAfter(last, "score"), c.score) << c.fen << ": " << last;
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// An interface stops analyses at any moment: every stop gets a legal bestmove at once, and the
// next search starts cleanly whatever state the threads were left in.
TEST(ThreadsProtocol, SearchesStoppedAtRandomMomentsAnswerWithALegalMove) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "2r5/1P4k1/8/8/8/8/6K1/1R6 w - -",
    };
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    StartUci(engine);
    std::mt19937 random(20261216);
    long longestStopMs = 0;
    for (int search = 0; search < 100; ++search) {
        const std::string fen = fens[search % std::size(fens)];
        engine.Send("position fen " + fen);
        engine.Send("go infinite");
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        const auto stop = std::chrono::steady_clock::now();
        engine.Send("stop");
        const std::string answer = ReadBestmove(engine);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - stop);
        longestStopMs = std::max(longestStopMs, static_cast<long>(waited.count()));
        ASSERT_TRUE(IsLegalAnswerIn(fen, answer)) << "search " << search << ": " << answer;
    }
    // Generous: on a machine kept busy by other programs the engine's threads get a third of a
    // core, and one stop in a hundred took 2.2 s; the point is that no stop waits for a
    // helper's whole search, which takes minutes.
    EXPECT_LT(longestStopMs, 5000);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// Pondering, the thread count changed between searches, and quit in the middle of a search:
// the helpers follow the main thread through all of them.
TEST(ThreadsProtocol, PonderThreadChangesAndQuitDuringASearch) {
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    StartUci(engine, 3);
    engine.Send("position startpos");
    engine.Send("go ponder wtime 2000 btime 2000");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.Send("ponderhit");
    EXPECT_TRUE(IsLegalAnswerIn(start, ReadBestmove(engine)));

    // One thread is exactly the single-threaded search: the same nodes twice.
    engine.Send("setoption name Threads value 1");
    std::string nodes[2];
    for (std::string& count : nodes) {
        engine.Send("setoption name Clear Hash");
        engine.Send("ucinewgame");
        engine.Send("position startpos moves e2e4");
        engine.Send("go depth 7");
        std::vector<std::string> infos;
        ReadBestmove(engine, &infos);
        ASSERT_FALSE(infos.empty());
        count = WordAfter(infos.back(), "nodes");
    }
    EXPECT_FALSE(nodes[0].empty());
    EXPECT_EQ(nodes[0], nodes[1]);

    engine.Send("setoption name Threads value 2");
    engine.Send("position startpos");
    engine.Send("go infinite");
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(ThreadsProtocol, XboardCoresSetsTheThreads) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {"xb"}, directory.Path());
    for (const char* line : {"xboard", "protover 2", "new", "cores 2", "sd 8", "go", "ping 1"})
        engine.Send(line);
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntil("pong 1", &lines, 30000));
    bool moved = false;
    for (const std::string& l : lines) moved = moved || l.rfind("move ", 0) == 0;
    EXPECT_TRUE(moved);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "feature smp=1"), lines.end());
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace

namespace {

// Options sent while a search runs leave that search as it started and hold from the next one:
// MultiPV shows it (a single line during the search, three after), and the threads and hash
// size are in force by the next search without a crash or a hang in between.
TEST(ThreadsProtocol, OptionsSentDuringASearchHoldFromTheNextOne) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    StartUci(engine, 1);
    engine.Send("position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -");
    engine.Send("go infinite");
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line));
    for (const char* option : {"MultiPV value 3", "Threads value 3", "Hash value 16"})
        engine.Send(std::string("setoption name ") + option);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.Send("stop");
    std::vector<std::string> during;
    ASSERT_FALSE(ReadBestmove(engine, &during).empty());
    engine.Send("go depth 6");
    std::vector<std::string> after;
    ASSERT_FALSE(ReadBestmove(engine, &after).empty());
    const auto lineNumbers = [](const std::vector<std::string>& infos) {
        std::vector<std::string> numbers;
        for (const std::string& info : infos) {
            const std::string number = WordAfter(info, "multipv");
            if (!number.empty() &&
                std::find(numbers.begin(), numbers.end(), number) == numbers.end())
                numbers.push_back(number);
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    EXPECT_EQ(lineNumbers(during), std::vector<std::string>{"1"});
    EXPECT_EQ(lineNumbers(after), (std::vector<std::string>{"1", "2", "3"}));
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

// Far more threads than processors: the main thread still sees its clock, so that a fixed move
// time and a short clock are kept. The bounds leave a loaded machine room; an engine whose main
// thread waits its turn among the helpers takes seconds.
TEST(ThreadsProtocol, ThreadsBeyondTheProcessorsKeepTheLimits) {
    TempDirectory directory;
    EngineProcess engine(VARNOK_BINARY, {}, directory.Path());
    StartUci(engine, 64);
    engine.Send("position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -");
    const struct {
        const char* go;
        int withinMs;
    } cases[] = {{"go movetime 400", 1500}, {"go wtime 300 btime 300", 1000}};
    for (const auto& c : cases) {
        // The move does not wait for helpers beyond the processors, which a machine kept busy
        // by other programs may schedule only a second later; the next command does. isready
        // keeps that wait out of the measured search.
        engine.Send("isready");
        ASSERT_TRUE(engine.ReadUntil("readyok"));
        const auto start = std::chrono::steady_clock::now();
        engine.Send(c.go);
        EXPECT_FALSE(ReadBestmove(engine).empty()) << c.go;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // A sanitizer's build runs many times slower: there the searches are run for their
        // races, the clock is the release build's to keep.
        EXPECT_LT(took.count(), c.withinMs) << c.go;
#else
        static_cast<void>(took);
#endif
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
