// Checks the games a real interface saved from a match against Varnok: every move must parse, in
// order from the start position (or the FEN tag's, of Fischer random chess when the Variant tag
// says so), with the engine's own reader of algebraic notation, and every game must have ended
// normally. The test judges Varnok, not its opponent: a game the opponent spoiled (it lost on
// time, moved illegally, claimed falsely, crashed) tells nothing about Varnok and is to be played
// again, while the same end by Varnok is a fault. Varnok is the player whose tag names it and, in
// XBoard's messages, the first engine; when it plays itself every end is its own.
// Usage: varnok-pgn-check FILE GAMES. One line per game on standard output and, indented below
// it, one per fault; then "replay: N..." with the games to play again. Exit status 0 when all is
// well, 3 when the only faults are the opponent's (and the games it left unplayed), 1 otherwise.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"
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

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// How a game ended, as far as the test is concerned: well, by a fault of Varnok's, or by one of
// its opponent's, which only costs a replay.
struct Verdict {
    std::vector<std::string> faults;  // Varnok's
    std::string opponentFault;        // the reason the game is played again
};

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

// Whose fault an abnormal end is, from XBoard's words for it. Time losses, illegal moves (XBoard's
// forfeit, polyglot's resignation for its engine) and false claims lose the game for the side at
// fault; a program that exits is named as the first or second engine; a match the test cut at its
// time limit ("xboard exit") stalled on the side to move, which may be an opponent that died
// unnoticed: XBoard does not always see an engine go. Any other abnormal end is Varnok's, so that
// nothing slips through as the opponent's.
void JudgeEnd(const Game& game, const std::string& result, const std::string& comment,
              int sideToMove, Verdict& verdict) {
    const std::string reason = Lower(comment);
    static constexpr const char* abnormal[] = {"forfeit", "illegal", "time",       "flag",
                                               "crash",   "exit",    "disconnect", "abort",
                                               "false",   "error",   "killed"};
    bool isAbnormal = result == "*";
    for (const char* word : abnormal) isAbnormal = isAbnormal || Contains(reason, word);
    if (!isAbnormal) return;

    const bool whiteIsVarnok = Contains(game.white, "Varnok");
    const bool blackIsVarnok = Contains(game.black, "Varnok");
    bool opponentAtFault = false;
    if (whiteIsVarnok != blackIsVarnok) {
        const bool loserKnown = result == "1-0" || result == "0-1";
        const bool varnokLost =
            (result == "1-0" && blackIsVarnok) || (result == "0-1" && whiteIsVarnok);
        const bool varnokToMove = (sideToMove == WHITE) == whiteIsVarnok;
        if (reason.rfind("xboard exit", 0) == 0) {
            opponentAtFault = !varnokToMove;
        } else if (Contains(reason, "exit")) {
            // "Error: second chess program (...) exited unexpectedly", "second program exits
            // in draw position (...)": the program's own command line follows in brackets.
            opponentAtFault = reason.rfind("error: second chess program", 0) == 0 ||
                              reason.rfind("second program exits", 0) == 0;
        } else if (Contains(reason, "wins on time") || Contains(reason, "forfeit") ||
                   Contains(reason, "false") || Contains(reason, "illegal")) {
            opponentAtFault = loserKnown && !varnokLost;
        }
    }
    if (opponentAtFault) {
        verdict.opponentFault = "{" + comment + "}";
    } else if (result == "*") {
        verdict.faults.push_back("unfinished game {" + comment + "}");
    } else {
        verdict.faults.push_back("abnormal end: {" + comment + "}");
    }
}

// Plays one game on a new position and judges how it ended.
Verdict CheckGame(const Game& game, int& moves) {
    Verdict verdict;
    std::vector<std::string>& faults = verdict.faults;
    Position* pos = game.fen.empty() ? NewGamePosition(false)
                                     : NewPositionFromFen(game.fen.c_str(), game.chess960);
    if (pos == nullptr) {
        faults.push_back("the FEN tag is no position: " + game.fen);
        return verdict;
    }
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
        if ((game.white + game.black).find("Varnok") == std::string::npos)
            faults.push_back("Varnok did not play");
        JudgeEnd(game, result, lastComment, static_cast<int>(pos->side), verdict);
        // The opponent may spoil a game before any move; otherwise a game needs its moves.
        if (moves == 0 && verdict.opponentFault.empty()) faults.push_back("no move played");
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
    return verdict;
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
    const int saved = static_cast<int>(games.size());
    bool ours = saved > wanted;
    if (saved != wanted) std::printf("%d games saved, %d expected\n", saved, wanted);
    std::vector<int> replay;
    bool lastSpoiled = false;
    for (int g = 0; g < saved; ++g) {
        int moves = 0;
        const Verdict verdict = CheckGame(games[g], moves);
        std::printf("game %d: %s - %s %s, %d plies\n", g + 1, games[g].white.c_str(),
                    games[g].black.c_str(), games[g].resultTag.c_str(), moves);
        for (const std::string& fault : verdict.faults) std::printf("  %s\n", fault.c_str());
        lastSpoiled = verdict.faults.empty() && !verdict.opponentFault.empty();
        if (lastSpoiled) {
            std::printf("  the opponent's fault, to be played again: %s\n",
                        verdict.opponentFault.c_str());
            replay.push_back(g + 1);
        }
        ours = ours || !verdict.faults.empty();
    }
    // XBoard may give up a match whose opponent died: the games it left are the opponent's doing.
    // Games missing after a well-ended one mean the match was cut, which is a fault.
    if (saved < wanted) {
        if (!lastSpoiled) ours = true;
        for (int g = saved; g < wanted; ++g) replay.push_back(g + 1);
    }
    if (ours) return 1;
    if (replay.empty()) return 0;
    std::printf("replay:");
    for (const int g : replay) std::printf(" %d", g);
    std::printf("\n");
    return 3;
}
