// tests/book/polyglot_reader.h: a reader and writer of Polyglot books written from the format's
// description alone, to check the engine against. Entries are decoded byte by byte, keys are
// computed from FEN text with the format's random numbers (tests/data/polyglot-random64.txt),
// and a key's entries are found by a plain scan, never by the engine's code.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct ReaderEntry {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
    std::uint32_t learn;
};

// The 781 numbers, in the format's order; empty when the file is missing.
inline const std::vector<std::uint64_t>& FormatRandoms() {
    static const std::vector<std::uint64_t> numbers = [] {
        std::vector<std::uint64_t> read;
        std::ifstream in(std::string(VARNOK_TEST_DATA) + "/polyglot-random64.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) read.push_back(std::stoull(line, nullptr, 16));
        return read;
    }();
    return numbers;
}

// The pieces of a FEN placement as its letters, [rank][file] from 0; 0 for an empty square.
struct FenBoard {
    char square[8][8] = {};
};
inline FenBoard ReadFenBoard(const std::string& placement) {
    FenBoard board;
    int rank = 7, file = 0;
    for (const char c : placement) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (rank >= 0 && file < 8) {
            board.square[rank][file++] = c;
        }
    }
    return board;
}

// The format's key of a position given as FEN text (placement, side, castling, en passant).
// Pieces are numbered black pawn 0, white pawn 1, black knight 2, ... white king 11; a piece
// on file f, rank r (both from 0) draws number 64 * kind + 8 * r + f. Then 768 + 0..3 for the
// rights K, Q, k, q; 772 + file for an en-passant square that a pawn of the side to move stands
// beside to take; 780 when White is to move.
inline std::uint64_t FenKey(const std::string& fen) {
    const std::vector<std::uint64_t>& random = FormatRandoms();
    std::istringstream fields(fen);
    std::string placement, side, castling, enPassant;
    fields >> placement >> side >> castling >> enPassant;
    const std::string kinds = "pPnNbBrRqQkK";
    const FenBoard board = ReadFenBoard(placement);
    std::uint64_t key = 0;
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            if (board.square[rank][file] != 0)
                key ^= random[64 * kinds.find(board.square[rank][file]) + 8 * rank + file];
    const std::string rights = "KQkq";
    for (int i = 0; i < 4; ++i)
        if (castling.find(rights[i]) != std::string::npos) key ^= random[768 + i];
    if (enPassant.size() == 2) {
        const int epFile = enPassant[0] - 'a';
        const int pawnRank = side == "w" ? 4 : 3;
        const char ownPawn = side == "w" ? 'P' : 'p';
        if ((epFile > 0 && board.square[pawnRank][epFile - 1] == ownPawn) ||
            (epFile < 7 && board.square[pawnRank][epFile + 1] == ownPawn))
            key ^= random[772 + epFile];
    }
    if (side == "w") key ^= random[780];
    return key;
}

inline std::vector<ReaderEntry> ReadPolyglotFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ReaderEntry> entries;
    for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i]));
        };
        ReaderEntry entry{};
        for (int i = 0; i < 8; ++i) entry.key = entry.key << 8 | byte(i);
        entry.move = static_cast<std::uint16_t>(byte(8) << 8 | byte(9));
        entry.weight = static_cast<std::uint16_t>(byte(10) << 8 | byte(11));
        for (int i = 12; i < 16; ++i)
            entry.learn = entry.learn << 8 | static_cast<std::uint32_t>(byte(i));
        entries.push_back(entry);
    }
    return entries;
}

// The move word as coordinate text in the position of the FEN: to in bits 0-5, from in bits
// 6-11 (file in the low three bits of each), promotion piece in bits 12-14 (1 knight ... 4
// queen). Castling is stored as the king taking its own rook and is written here as the king's
// two-square step, as the protocols write it.
inline std::string EntryMoveText(std::uint16_t move, const std::string& fen) {
    const int fromFile = (move >> 6) & 7, fromRank = (move >> 9) & 7;
    int toFile = move & 7;
    const int toRank = (move >> 3) & 7;
    const FenBoard board = ReadFenBoard(fen.substr(0, fen.find(' ')));
    const char mover = board.square[fromRank][fromFile];
    const char target = board.square[toRank][toFile];
    if ((mover == 'K' && target == 'R') || (mover == 'k' && target == 'r'))
        toFile = toFile > fromFile ? 6 : 2;
    std::string text;
    text += static_cast<char>('a' + fromFile);
    text += static_cast<char>('1' + fromRank);
    text += static_cast<char>('a' + toFile);
    text += static_cast<char>('1' + toRank);
    const int promotion = (move >> 12) & 7;
    if (promotion != 0) text += " nbrq???"[promotion];
    return text;
}

// The bytes of a book of the entries, in the given order (a book's order is by key).
inline std::string PolyglotBytes(const std::vector<ReaderEntry>& entries) {
    std::string bytes;
    for (const ReaderEntry& e : entries) {
        for (int i = 7; i >= 0; --i) bytes += static_cast<char>(e.key >> (8 * i));
        bytes += static_cast<char>(e.move >> 8);
        bytes += static_cast<char>(e.move);
        bytes += static_cast<char>(e.weight >> 8);
        bytes += static_cast<char>(e.weight);
        for (int i = 3; i >= 0; --i) bytes += static_cast<char>(e.learn >> (8 * i));
    }
    return bytes;
}

// The move word of coordinate text such as e2e4, e1h1 or a7a8q.
inline std::uint16_t MoveWord(const std::string& text) {
    int word = (text[2] - 'a') | (text[3] - '1') << 3 | (text[0] - 'a') << 6 | (text[1] - '1') << 9;
    if (text.size() > 4) word |= static_cast<int>(std::string(" nbrq").find(text[4])) << 12;
    return static_cast<std::uint16_t>(word);
}
