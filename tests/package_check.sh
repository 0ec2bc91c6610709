#!/bin/sh
# Builds the Debian package as `make deb` does, into a scratch folder, and checks it without
# touching the system: its name and control fields, its file list, the engine unpacked from it
# (dpkg-deb -x) answering uci, isready and a short search, and lintian's verdict when lintian is
# installed. Skipped (77) without cpack, dpkg-deb or dpkg-shlibdeps, or when the build has no
# package configuration (gzip missing).
# Usage: package_check.sh CPACK BUILD_DIR VERSION WITH_GAVIOTA
cpack=$1
build=$2
version=$3
gaviota=$4
for tool in "$cpack" dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$build/CPackConfig.cmake" ] || { echo "skipped: no package configuration"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; echo "cpack failed"; exit 1; }
architecture=$(dpkg --print-architecture)
package="$scratch/varnok_${version}_${architecture}.deb"
[ -f "$package" ] || { ls "$scratch"; echo "missing: varnok_${version}_${architecture}.deb"; exit 1; }

# The control fields. Depends comes from the libraries the engine links.
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = varnok ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ "$(field Suggests)" = "gaviotatb, xboard | polyglot, gnuchess-book" ] ||
    fail "Suggests: $(field Suggests)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
case $depends in *libc6*libstdc++6*) ;; *) fail "Depends: $depends" ;; esac
if [ "$gaviota" = 1 ]; then
    case $depends in *libgaviotatb1*) ;; *) fail "Depends lacks the Gaviota library: $depends" ;; esac
fi

# Exactly these files, owned by root, the engine executable and the rest only readable.
expected="-rw-r--r-- root/root ./usr/share/doc/varnok/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/varnok/copyright
-rw-r--r-- root/root ./usr/share/doc/varnok/varnok.cfg
-rw-r--r-- root/root ./usr/share/man/man6/varnok.6.gz
-rwxr-xr-x root/root ./usr/games/varnok"
files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort)
[ "$files" = "$(echo "$expected" | sort)" ] || fail "files:
$files"

# The engine as it comes out of the package, in a working folder of its own.
dpkg-deb -x "$package" "$scratch/root" || fail "dpkg-deb -x failed"
mkdir "$scratch/work"
answer=$(cd "$scratch/work" &&
    printf 'uci\nisready\nposition startpos moves e2e4\ngo depth 3\n' | "$scratch/root/usr/games/varnok")
for line in uciok readyok "info depth" bestmove; do
    case $answer in *"$line"*) ;; *) fail "the unpacked engine printed no $line: $answer" ;; esac
done
gzip -t "$scratch/root/usr/share/man/man6/varnok.6.gz" || fail "the manual page is no gzip file"
if command -v man >/dev/null; then
    man -l "$scratch/root/usr/share/man/man6/varnok.6.gz" 2>/dev/null | grep -q "VARNOK(6)" ||
        fail "the manual page does not render"
fi

if command -v lintian >/dev/null; then
    lintian --fail-on error "$package" 2>/dev/null || fail "lintian reports errors"
else
    echo "lintian is not installed: its check is left out"
fi
exit $status
