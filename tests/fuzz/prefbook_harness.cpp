// The file of preferred lines that prefbook reads: the input is that file, applied to a real
// book built once from the openings of a few games. Marking may change only the learn values of
// the book's records, and only to the preferred or the doubtful value.
#include <string>

#include "book/bookfile.h"
#include "book/learn.h"
#include "book/makebook.h"
#include "fuzz/harness.h"

namespace {

constexpr const char* LINES_NAME = "fuzz.lines";
constexpr const char* GAMES_NAME = "book.pgn";

// The first twenty plies of games between two engines.
constexpr const char* BOOK_GAMES = R"([Result "1/2-1/2"]

1. e4 d6 2. Nf3 Nc6 3. Nc3 e5 4. d4 exd4 5. Nxd4 Be7 6. Be3 Nf6 7. f3 O-O 8. Nxc6 bxc6
9. Bc4 a5 10. Qd2 Nd7 1/2-1/2

[Result "1-0"]

1. g3 c5 2. c4 Nc6 3. Nc3 e5 4. Rb1 g6 5. a3 a5 6. Bg2 Bg7 7. Nf3 Nge7 8. d3 d6
9. Bg5 f6 10. Be3 Be6 1-0

[Result "0-1"]

1. e4 c5 2. Nc3 d6 3. d4 cxd4 4. Qxd4 Nc6 5. Bb5 Bd7 6. Bxc6 Bxc6 7. Be3 Nf6
8. O-O-O e6 9. Nf3 Be7 10. e5 dxe5 0-1

[Result "1-0"]

1. d4 d5 2. c4 Nf6 3. Nf3 c5 4. e3 cxd4 5. exd4 Bg4 6. cxd5 Nxd5 7. Nc3 Nc6 8. Qb3 Bxf3
9. gxf3 e6 10. Qxb7 Nxd4 1-0

[Result "1/2-1/2"]

1. d4 c6 2. Nd2 d5 3. e4 dxe4 4. Nxe4 Nf6 5. Nxf6+ exf6 6. Bc4 Bd6 7. Qe2+ Qe7 8. Bd3 Be6
9. Nf3 Na6 10. c3 O-O 1/2-1/2

[Result "0-1"]

1. e4 e5 2. Nf3 Nc6 3. d4 exd4 4. Nxd4 Nf6 5. Nxc6 bxc6 6. Bd3 g6 7. Bg5 d6 8. Nd2 Bg7
9. O-O h6 10. Bh4 g5 0-1
)";

// Built in the scratch directory at the first call, then written afresh for every input.
const std::string& Book() {
    static const std::string book = [] {
        EngineIo::WriteScratchFile(GAMES_NAME, BOOK_GAMES);
        MakeBook(EngineIo::ScratchPath(GAMES_NAME).c_str());
        std::string bytes = EngineIo::ReadScratchFile(BOOK_FILE_NAME);
        EngineIo::RemoveScratchFile(GAMES_NAME);
        if (bytes.size() < 100 * BOOK_RECORD_SIZE) FuzzFailure("the harness's book is not built");
        return bytes;
    }();
    return book;
}

}  // namespace

void FuzzPreferredLines(const std::uint8_t* data, std::size_t size) {
    EngineIo io("");
    const std::string& book = Book();
    EngineIo::WriteScratchFile(BOOK_FILE_NAME, book);
    EngineIo::WriteScratchFile(LINES_NAME, std::string(reinterpret_cast<const char*>(data), size));
    PreferBookLines(EngineIo::ScratchPath(LINES_NAME).c_str());
    const std::string marked = EngineIo::ReadScratchFile(BOOK_FILE_NAME);
    if (marked.size() != book.size()) FuzzFailure("marking changed the book's size");
    for (std::size_t i = 0; i < book.size(); ++i) {
        if (marked[i] == book[i]) continue;
        if (i % BOOK_RECORD_SIZE != 8) FuzzFailure("marking wrote outside a learn value");
        const unsigned char learn = static_cast<unsigned char>(marked[i]);
        if (learn != LEARN_PREFERRED && learn != LEARN_DOUBTFUL) {
            FuzzFailure("marking wrote a learn value out of range");
        }
    }
    EngineIo::RemoveScratchFile(BOOK_FILE_NAME);
    EngineIo::RemoveScratchFile(LINES_NAME);
}
