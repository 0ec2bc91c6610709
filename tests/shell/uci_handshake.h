// tests/shell/uci_handshake.h: what the engine answers to "uci", written out once for the tests
// that pin it.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "egtb/tablebase.h"

// The lines from the first to the last option, in order; "uciok" follows. Nothing comes before
// the id: an interface reads the first line as the answer to its uci. The thread count is the
// one the engines the tests start are configured with (by `make tsan-test`), else 1; the
// tablebase path the one the engine will use, the system's tables where there are some.
inline std::vector<std::string> UciHandshakeLines() {
    const char* threads = std::getenv("VARNOK_TEST_THREADS");
    return {
        "id name Varnok_3.05",
        "id author the Varnok developers",
        "option name Ponder type check default true",
        "option name UseBook type check default false",
        "option name UseLearnBook type check default false",
        "option name LearningMode type check default false",
        "option name BookFile type string default <empty>",
        "option name BookBestMove type check default false",
        "option name NalimovPath type string default " + std::string(TbPathInForce("EGTB", true)),
        "option name NalimovCache type spin default 1 min 1 max 64",
        "option name Hash type spin default 8 min 4 max 65536",
        "option name Threads type spin default " + std::string(threads ? threads : "1") +
            " min 1 max 256",
        "option name MultiPV type spin default 1 min 1 max 256",
        "option name Move Overhead type spin default 10 min 0 max 5000",
        "option name Clear Hash type button",
        "option name DrawScore type spin default 0 min -900 max 900",
        "option name PlayStyle type combo default Normal var Solid var Normal var Active",
        "option name UCI_Chess960 type check default false",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 2000 min 1350 max 2800",
    };
}

// The info string of the first isready (or go) under UCI: the memory the hash tables of the
// default Hash 8 use.
inline const std::string HASH_INFO_LINE =
    "info string Hash 8192 KB: transposition table 4096 KB, pawn hash 2048 KB, evaluation cache "
    "2048 KB";
