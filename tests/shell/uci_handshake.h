// tests/shell/uci_handshake.h: what the engine answers to "uci", written out once for the tests
// that pin it.
#pragma once
#include <string>
#include <vector>

// The lines from the start-up's empty line to the last option, in order; "uciok" follows.
inline std::vector<std::string> UciHandshakeLines() {
    return {
        "",  // the empty line of the start-up
        "id name Varnok_3.05",
        "id author the Varnok developers",
        "option name Ponder type check default true",
        "option name UseBook type check default false",
        "option name UseLearnBook type check default false",
        "option name LearningMode type check default false",
        "option name NalimovPath type string default tb",
        "option name NalimovCache type spin default 1 min 1 max 64",
        "option name Hash type spin default 8 min 4 max 512",
        "option name DrawScore type spin default 0 min 0 max 900",
        "option name PlayStyle type combo default Normal var Solid var Normal var Active",
        "option name UCI_Chess960 type check default false",
    };
}
