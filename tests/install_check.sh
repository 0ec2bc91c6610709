#!/bin/sh
# Installs the build into a scratch prefix, as `cmake --install BUILD --prefix DIR` does for a
# user, and checks that the engine, the tool, the manual page and the example configuration
# arrive, that the engine starts from there and that the manual page renders.
# Usage: install_check.sh CMAKE BUILD_DIR
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
status=0
for file in bin/varnok bin/varnok-tool share/man/man6/varnok.6 share/doc/varnok/varnok.cfg; do
    [ -f "$prefix/$file" ] || { echo "missing: $file"; status=1; }
done
for program in bin/varnok bin/varnok-tool; do
    [ -x "$prefix/$program" ] || { echo "not executable: $program"; status=1; }
done
answer=$(cd "$prefix" && printf 'uci\nquit\n' | "$prefix/bin/varnok")
case $answer in *uciok*) ;; *) echo "the installed engine does not answer uci"; status=1 ;; esac
if command -v man >/dev/null; then
    man -l "$prefix/share/man/man6/varnok.6" 2>/dev/null | grep -q "VARNOK(6)" ||
        { echo "the manual page does not render"; status=1; }
fi
exit $status
