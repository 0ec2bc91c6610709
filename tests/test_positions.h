// Helpers shared by the tests that set up positions.
#pragma once
#include <cctype>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/movegen.h"
#include "board/notation.h"

// A position for the length of one test, of standard chess unless chess960 is given: then a
// position of Fischer random chess, its castling field read as that variant writes it.
class Board {
  public:
    explicit Board(const char* fen) : pos_(NewPositionFromFen(fen, false)) {}
    Board(const char* fen, bool chess960) : pos_(NewPositionFromFen(fen, chess960)) {}
    explicit Board(Position* pos) : pos_(pos) {}
    ~Board() { FreePosition(pos_); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    Position& operator*() const { return *pos_; }
    Position* operator->() const { return pos_; }
    Position* get() const { return pos_; }

  private:
    Position* pos_;
};

// The protocol given (UCI or xboard) for the length of one test: the texts of castling in
// Fischer random chess differ between them.
class UnderProtocol {
  public:
    explicit UnderProtocol(bool uci) : saved_(protocol) {
        protocol.uciMode = uci;
        protocol.xboardMode = !uci;
    }
    ~UnderProtocol() { protocol = saved_; }
    UnderProtocol(const UnderProtocol&) = delete;
    UnderProtocol& operator=(const UnderProtocol&) = delete;

  private:
    Protocol saved_;
};

// The square named like "e4".
inline int Square(const char* name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

// The legal move of pos with these coordinates (and promotion letter), 0 when there is none.
inline Move LegalMove(Position& pos, const char* coordinates) {
    Move list[MAX_MOVES];
    const int count = GenerateLegalMoves(pos, list);
    for (int i = 0; i < count; ++i)
        if (coordinates == std::string(MoveToText(pos, list[i]))) return list[i];
    return 0;
}

// The same position seen from the other side: board flipped top to bottom (square ^ 56),
// colours exchanged, the other side to move, castling rights and en-passant square mirrored.
inline std::string MirrorFen(const std::string& fen) {
    const auto swapCase = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    };
    std::istringstream in(fen);
    std::string placement, side, castling, ep, rest;
    in >> placement >> side >> castling >> ep;
    std::getline(in, rest);

    std::string ranks[8];
    int rank = 0;
    for (const char c : placement) {
        if (c == '/')
            rank = rank < 7 ? rank + 1 : rank;
        else
            ranks[rank] += swapCase(c);
    }
    std::string mirrored;
    for (int r = 7; r >= 0; --r) mirrored += ranks[r] + (r > 0 ? "/" : "");

    std::string rights;
    for (const char right : {'K', 'Q', 'k', 'q'})
        if (castling.find(swapCase(right)) != std::string::npos) rights += right;
    if (rights.empty()) rights.push_back('-');

    if (ep.size() == 2) ep[1] = ep[1] == '3' ? '6' : '3';
    return mirrored + (side == "w" ? " b " : " w ") + rights + " " + ep + rest;
}
