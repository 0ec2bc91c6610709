#!/usr/bin/env bash
# Installs what a build target needs, and nothing when it is all there (so it is quiet on every
# run after the first). Used by the Makefile and by .ci/run.
#
#   tools/install-deps.sh run    compiler, CMake and make: enough to build and play; and the
#                                Gaviota tablebase library with its 3-man tables, optional
#   tools/install-deps.sh deb    what run needs, and the tools that build a Debian package
#   tools/install-deps.sh test   what run needs, GoogleTest, and what the optional tests use
#   tools/install-deps.sh slow   what test needs, and Stockfish for the slow suite's matches
#   tools/install-deps.sh ci     the above, and the fuzzing and formatting tools
#
# Debian and Ubuntu get the packages through apt-get, as root or through sudo. Elsewhere, or
# without the rights, it prints the command that would install them. A missing required package
# stops the build; a missing optional one only skips the tests that need it.
set -euo pipefail

target="${1:-run}"
case "$target" in
run | deb | test | slow | ci) ;;
*)
    echo "usage: $0 run|deb|test|slow|ci" >&2
    exit 2
    ;;
esac

required=()
optional=()

has_command() { command -v "$1" >/dev/null 2>&1; }
has_file() { compgen -G "$1" >/dev/null; }

# need KIND PACKAGE TEST...: the package is missing when the test fails.
need() {
    local kind="$1" package="$2"
    shift 2
    if ! "$@"; then
        if [ "$kind" = required ]; then required+=("$package"); else optional+=("$package"); fi
    fi
}

need required g++ has_command g++
need required cmake has_command cmake
need required make has_command make
# Endgame tablebases: the probing library and Debian's 3-man tables (about 300 KB). The engine
# finds the tables there by itself; without the library it builds without tablebases.
need optional libgaviotatb-dev has_file /usr/include/gtb-probe.h
need optional gaviotatb has_file '/usr/share/gaviotatb/gtb4/*'
# The package's dependencies are computed from the engine by dpkg-shlibdeps.
if [ "$target" = deb ]; then
    need required dpkg-dev has_command dpkg-shlibdeps
    need required gzip has_command gzip
fi
if [ "$target" = test ] || [ "$target" = slow ] || [ "$target" = ci ]; then
    need required libgtest-dev has_file /usr/include/gtest/gtest.h
    need optional libbenchmark-dev has_file /usr/include/benchmark/benchmark.h
    # The matches through real interfaces: XBoard needs an X display even without its window.
    need optional xboard has_file /usr/games/xboard
    need optional fairymax has_file /usr/games/fairymax
    need optional polyglot has_file /usr/games/polyglot
    need optional xvfb has_command xvfb-run
    need optional xauth has_command xauth
    # Seeing the engine's writes one by one (a move and its result go out together).
    need optional strace has_command strace
    # The Debian package, built and checked unpacked; lintian judges it.
    need optional dpkg-dev has_command dpkg-shlibdeps
    need optional lintian has_command lintian
fi
# The Fischer random matches of the slow suite play against Stockfish through polyglot.
if [ "$target" = slow ] || [ "$target" = ci ]; then
    need optional stockfish has_file /usr/games/stockfish
fi
if [ "$target" = ci ]; then
    need required clang has_command clang++
    need required libclang-rt-dev has_file '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
    need required clang-format has_command clang-format
fi

missing=("${required[@]}" "${optional[@]}")
[ ${#missing[@]} -eq 0 ] && exit 0

command_line="apt-get install -y ${missing[*]}"
installer=()
if has_command apt-get; then
    if [ "$(id -u)" -eq 0 ]; then
        installer=(env)
    elif has_command sudo; then
        # Without a terminal nobody can type a password, so sudo must not ask for one.
        if [ -t 0 ]; then installer=(sudo); else installer=(sudo -n); fi
        command_line="sudo $command_line"
    fi
    [ "$(id -u)" -eq 0 ] || has_command sudo || command_line="$command_line (as root)"
fi

if [ ${#installer[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if "${installer[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        "${installer[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; then
        exit 0
    fi
    echo "Installing failed." >&2
fi

if [ ${#required[@]} -gt 0 ]; then
    echo "Missing what '$target' needs: ${required[*]}" >&2
    if has_command apt-get; then
        echo "Install it with: $command_line" >&2
    else
        echo "Install a C++20 compiler (g++ 11 or later), CMake 3.20 or later, make and GoogleTest" \
            "with your system's package manager." >&2
    fi
    exit 1
fi
if [ "$target" = run ] || [ "$target" = deb ]; then
    echo "Optional packages are missing, so the engine plays without tablebases: ${optional[*]}" >&2
else
    echo "Optional packages are missing, so the tests and features that use them are skipped:" \
        "${optional[*]}" >&2
fi
if has_command apt-get; then echo "Install them with: $command_line" >&2; fi
exit 0
