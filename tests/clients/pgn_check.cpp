// Checks the games a real interface saved from a match against Varnok: every move must parse, in
// order from the start position (or the FEN tag's, of Fischer random chess when the Variant tag
// says so), with the engine's own reader of algebraic notation, and every game must have ended
// normally. Usage: varnok-pgn-check FILE GAMES. Exit status 0 when all is
// well, 1 otherwise, with one line per game and one per fault on standard output.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "records/setup.h"
#include "search/startup.h"

namespace {

struct Game {
    std::string white;
    std::string black;
    std::string resultTag;
    std::string fen;
    bool chess960 = false;
    std::string moveText;
};

// The value of a tag line such as [White "Varnok_3.05"].
std::string TagValue(const std::string& line) {
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "";
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<Game> ReadGames(std::istream& in) {
    std::vector<Game> games;
    bool inTags = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            if (!inTags) games.emplace_back();
            inTags = true;
            if (line.rfind("[White ", 0) == 0) games.back().white = TagValue(line);
            if (line.rfind("[Black ", 0) == 0) games.back().black = TagValue(line);
            if (line.rfind("[Result ", 0) == 0) games.back().resultTag = TagValue(line);
            if (line.rfind("[FEN ", 0) == 0) games.back().fen = TagValue(line);
            if (line.rfind("[Variant ", 0) == 0) {
                const std::string variant = Lower(TagValue(line));
                games.back().chess960 = variant.find("fischer") != std::string::npos ||
                                        variant.find("960") != std::string::npos;
            }
            continue;
        }
        inTags = false;
        if (!games.empty()) games.back().moveText += line + "\n";
    }
    return games;
}

bool IsResultToken(const std::string& token) {
    return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// A move-number token: digits followed by one or three dots.
bool IsMoveNumber(const std::string& token) {
    std::size_t digits = 0;
    while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits])))
        ++digits;
    return digits > 0 && digits < token.size() &&
           token.find_first_not_of('.', digits) == std::string::npos;
}

// Plays one game on a new position; returns the faults found, empty when there are none.
std::vector<std::string> CheckGame(const Game& game, int& moves) {
    std::vector<std::string> faults;
    Position* pos = game.fen.empty() ? NewGamePosition(false)
                                     : NewPositionFromFen(game.fen.c_str(), game.chess960);
    if (pos == nullptr) return {"the FEN tag is no position: " + game.fen};
    std::string lastComment;
    std::string result;
    moves = 0;
    const std::string& text = game.moveText;
    for (std::size_t i = 0; i < text.size() && result.empty() && faults.empty();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '{') {
            const std::size_t close = text.find('}', i);
            if (close == std::string::npos) {
                faults.push_back("comment without its end");
                break;
            }
            lastComment = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   text[end] != '{') {
                ++end;
            }
            const std::string token = text.substr(i, end - i);
            i = end;
            if (IsResultToken(token)) {
                result = token;
            } else if (!IsMoveNumber(token)) {
                const Move move = ParseSanMove(*pos, token.c_str());
                if (move == 0) {
                    faults.push_back("move " + std::to_string(moves + 1) + " " + token +
                                     " does not parse");
                } else {
                    MakeMove(*pos, move);
                    ++moves;
                    lastComment.clear();
                }
            }
        }
    }
    if (faults.empty()) {
        const std::string reason = Lower(lastComment);
        if (result.empty()) faults.push_back("no result at the end of the moves");
        if (result != game.resultTag)
            faults.push_back("result tag " + game.resultTag + ", moves end with " + result);
        if (result == "*") faults.push_back("unfinished game");
        if (moves == 0) faults.push_back("no move played");
        if ((game.white + game.black).find("Varnok") == std::string::npos)
            faults.push_back("Varnok did not play");
        for (const char* word : {"forfeit", "illegal", "time", "flag", "crash", "exit",
                                 "disconnect", "abort", "false", "error", "killed"}) {
            if (reason.find(word) == std::string::npos) continue;
            faults.push_back("abnormal end: {" + lastComment + "}");
            break;
        }
        // A mate claimed or adjudicated must be a mate on the board as the engine sees it
        // ("insufficient mating material" is no claim of mate, though it holds the letters).
        std::string mateWords = reason;
        for (std::size_t at; (at = mateWords.find("material")) != std::string::npos;)
            mateWords.erase(at, 8);
        if (mateWords.find("mate") != std::string::npos) {
            const char* end = GameResultText(*pos);
            const std::string expected = result == "1/2-1/2" ? "1/2-1/2 {Draw stalemate}"
                                         : result == "1-0"   ? "1-0 {White mates}"
                                                             : "0-1 {Black mates}";
            if (end == nullptr || expected != end)
                faults.push_back("{" + lastComment + "} but the board is not " + expected);
        }
    }
    FreePosition(pos);
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: varnok-pgn-check FILE GAMES\n");
        return 1;
    }
    InitEngineTables();
    std::ifstream file(argv[1]);
    if (!file) {
        std::printf("cannot open %s\n", argv[1]);
        return 1;
    }
    const std::vector<Game> games = ReadGames(file);
    const int wanted = std::atoi(argv[2]);
    bool ok = static_cast<int>(games.size()) == wanted;
    if (!ok) std::printf("%zu games saved, %d expected\n", games.size(), wanted);
    for (std::size_t g = 0; g < games.size(); ++g) {
        int moves = 0;
        const std::vector<std::string> faults = CheckGame(games[g], moves);
        std::printf("game %zu: %s - %s %s, %d plies\n", g + 1, games[g].white.c_str(),
                    games[g].black.c_str(), games[g].resultTag.c_str(), moves);
        for (const std::string& fault : faults) std::printf("  %s\n", fault.c_str());
        ok = ok && faults.empty();
    }
    return ok ? 0 : 1;
}
