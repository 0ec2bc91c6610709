// tests/shell/uci_session.h: reading a UCI engine's answers in the protocol tests.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/rules.h"
#include "engine_process.h"

inline std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Reads up to the bestmove line and returns it ("" when none comes); the lines before it go to
// before.
inline std::string ReadBestmove(EngineProcess& engine, std::vector<std::string>* before = nullptr,
                                int timeoutMs = 30000) {
    std::string line;
    while (engine.ReadLine(line, timeoutMs)) {
        if (line.rfind("bestmove", 0) == 0) return line;
        if (before != nullptr) before->push_back(line);
    }
    return "";
}

// The word after key in line ("cp 20" or "mate 3" after score), or "".
inline std::string WordAfter(const std::string& line, const std::string& key) {
    const std::vector<std::string> words = Words(line);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] != key) continue;
        if (key == "score" && i + 2 < words.size()) return words[i + 1] + " " + words[i + 2];
        return words[i + 1];
    }
    return "";
}

// Whether a principal-variation line is a bound's (a fail high or low), not a line's value.
inline bool IsBoundLine(const std::string& line) {
    return line.find(" lowerbound ") != std::string::npos ||
           line.find(" upperbound ") != std::string::npos;
}

// The last line with a score that is no bound, or "".
inline std::string LastScoreLine(const std::vector<std::string>& lines) {
    std::string last;
    for (const std::string& line : lines)
        if (!WordAfter(line, "score").empty() && !IsBoundLine(line)) last = line;
    return last;
}

// Whether the bestmove line names a legal move of the position (and a legal ponder move after
// it), written as the engine writes moves.
inline bool IsLegalAnswerIn(const std::string& fen, const std::string& answer) {
    std::istringstream words(answer);
    std::string keyword, move, ponderKeyword, ponder;
    words >> keyword >> move >> ponderKeyword >> ponder;
    if (keyword != "bestmove") return false;
    Position* pos = NewPositionFromFen(fen.c_str(), false);
    if (pos == nullptr) return false;
    bool legal = true;
    for (const std::string& text : {move, ponder}) {
        if (text.empty()) break;
        const Move m = ParseCoordinateMove(*pos, text.c_str());
        legal = m != 0 && IsMoveLegal(*pos, m) && text == MoveToText(*pos, m);
        if (!legal) break;
        MakeMove(*pos, m);
    }
    FreePosition(pos);
    return legal;
}
