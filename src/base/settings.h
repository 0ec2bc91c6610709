// base/settings.h: the engine's settings and the protocol it speaks, one instance each, read by
// every floor and written by the shell.
#pragma once

// The most search threads a setting can ask for, and the most principal variations.
constexpr int MAX_THREADS = 256;
constexpr int MAX_MULTI_PV = 256;
constexpr int MAX_MOVE_OVERHEAD = 5000;  // milliseconds
// The ratings a playing level can be asked for (UCI_Elo), on the scale of the rating lists that
// interfaces and other engines' levels use; a rating outside is brought to the nearest end.
constexpr int LEVEL_ELO_MIN = 1350;
constexpr int LEVEL_ELO_MAX = 2800;

// The play styles, in the order of their option words.
enum PlayStyle : int { StyleSolid = 0, StyleNormal = 1, StyleActive = 2 };

// The ranges of the hash and tablebase cache sizes that the interfaces are told and held to, in
// megabytes. Beyond the hash maximum (a size of terabytes) the engine would stop working; the
// configuration file may still ask for more.
constexpr int HASH_MAX_MB = 65536;
constexpr int TB_CACHE_MIN_MB = 1;
constexpr int TB_CACHE_MAX_MB = 64;

// The user's settings. Written by the command line, the configuration file and the protocol
// handlers; the floors below the shell only read them, or are handed the values they need.
struct Settings {
    int hashMb = 8;  // the hash tables' memory in megabytes, HASH_MIN_MB (shell) to HASH_MAX_MB
    char tbPath[1024] = "EGTB";
    // Set by TBPATH, NalimovPath and egtpath. A path nobody chose that holds no tables gives way
    // to the system's own tables; a chosen one is used as it is.
    bool tbPathChosen = false;
    int tbCache = 1;    // megabytes
    int drawScore = 0;  // 1/1000 pawn
    int playStyle = StyleNormal;
    int resignThreshold = 9000;  // 1/1000 pawn: a lost score at least this deep may resign
    bool ponder = true;          // think on the opponent's time (xboard; under UCI go ponder asks)
    bool log = false;            // the log file varnok.log is open
    bool useBook = false;
    bool useLearnBook = false;
    bool learningMode = false;
    int threads = 1;            // search threads, 1 to MAX_THREADS; read when a search starts
    int multiPv = 1;            // principal variations searched and shown, 1 to MAX_MULTI_PV
    int moveOverhead = 10;      // milliseconds kept back from every clock for the move's transfer
    char bookFile[1024] = "";   // a Polyglot book played from in place of "opening.dat"; "" none
    bool bookBestMove = false;  // from that book, always the move of the highest weight
    bool chess960 = false;      // the variant every game starts in: Fischer random chess when set
    // A playing level for people: when set, every search plays at the strength of uciElo (see
    // search/strength.h), on one thread and without tablebases.
    bool limitStrength = false;
    int uciElo = 2000;  // LEVEL_ELO_MIN to LEVEL_ELO_MAX
};

// The protocol of the console. Written by the command line, the configuration file and the
// protocol commands; the thinking output and the move announcements follow it.
struct Protocol {
    bool uciMode = true;
    bool xboardMode = false;
    bool post = false;  // xboard thinking lines
    // The variant of the positions set up from now on (UCI_Chess960, xboard's variant
    // fischerandom): Fischer random chess reads castling rooks of any file. Each position keeps
    // the variant it was set up in, and its castling is written by that (the king taking its rook
    // under UCI, O-O and O-O-O under xboard), whatever this says later.
    bool chess960 = false;
    // The console verbosity: a message of level L reaches the console only when L is below it.
    // Set to its default by SetDefaultSettings, changed by the configuration file.
    int outputLevel = 1;
};

extern Settings settings;
extern Protocol protocol;

// The built-in defaults of every setting, including the output level of the console. The
// protocol keeps its own.
void SetDefaultSettings();
