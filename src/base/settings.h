// base/settings.h: the engine's settings and the protocol it speaks, one instance each, read by
// every floor and written by the shell.
#pragma once

// The play styles, in the order of their option words.
enum PlayStyle : int { StyleSolid = 0, StyleNormal = 1, StyleActive = 2 };

// The user's settings. Written by the command line, the configuration file and the protocol
// handlers; the floors below the shell only read them, or are handed the values they need.
struct Settings {
    char hashSize[32] = "8";  // megabytes, as text; longer values are cut to fit
    char tbPath[1024] = "EGTB";
    int tbCache = 0;    // megabytes; 0 keeps the tablebase interface's own default
    int drawScore = 0;  // 1/1000 pawn
    int playStyle = StyleNormal;
    int resignThreshold = 9000;  // 1/1000 pawn: a lost score at least this deep may resign
    bool useBook = false;
    bool useLearnBook = false;
    bool learningMode = false;
    bool chess960 = false;  // the variant every game starts in: Fischer random chess when set
};

// The protocol of the console. Written by the command line, the configuration file and the
// protocol commands; the thinking output and the move announcements follow it.
struct Protocol {
    bool uciMode = true;
    bool xboardMode = false;
    bool post = false;  // xboard thinking lines
    // The game is Fischer random chess (UCI_Chess960, xboard's variant fischerandom): positions
    // are read with castling rooks of any file, and castling is written as the protocol writes
    // it there (the king taking its rook under UCI, O-O and O-O-O under xboard).
    bool chess960 = false;
};

// Sets style from SOLID, NORMAL or ACTIVE (in capitals); false, leaving it, for any other word.
bool ReadPlayStyle(const char* upper, int& style);

extern Settings settings;
extern Protocol protocol;

// The built-in defaults of every setting, including the output level of the console. The
// protocol keeps its own.
void SetDefaultSettings();
