#!/usr/bin/env bash
# Writes src/book/polyglotrandom.cpp, the table of the Polyglot book format's 781 random
# numbers, from a text file that holds them one hexadecimal number a line in the format's order
# (tests/data/polyglot-random64.txt, taken from Debian's polyglot package).
# Usage: tools/polyglot-random.sh [NUMBERS_FILE]
set -eu
cd "$(dirname "$0")/.."
numbers=${1:-tests/data/polyglot-random64.txt}
count=$(grep -c . "$numbers")
if [ "$count" -ne 781 ]; then
    echo "polyglot-random: $numbers holds $count numbers, not 781" >&2
    exit 1
fi
{
    echo "// Made by tools/polyglot-random.sh from tests/data/polyglot-random64.txt: do not edit."
    echo '#include "book/polyglotkey.h"'
    echo
    echo "const std::uint64_t polyglotRandom[POLYGLOT_RANDOM_COUNT] = {"
    grep . "$numbers" | sed 's/^/0x/; s/$/ULL,/' | paste -d' ' - - - - |
        sed 's/^/    /; s/ *$//'
    echo "};"
} >src/book/polyglotrandom.cpp
