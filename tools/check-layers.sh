#!/usr/bin/env bash
# Lists every include that reaches up to a higher floor of src.
cd "$(dirname "$0")/.."
floor() { case "$1" in base) echo 0;; board) echo 1;; eval|egtb) echo 2;; search) echo 3;; records|book) echo 4;; shell) echo 5;; *) echo -1;; esac; }
status=0
for file in src/*/*.h src/*/*.cpp; do
  own=$(floor "$(basename "$(dirname "$file")")")
  while IFS= read -r inc; do
    dir=${inc%%/*}
    f=$(floor "$dir")
    if [ "$f" -gt "$own" ]; then echo "$file includes $inc"; status=1; fi
  done < <(sed -nE 's/^\s*#\s*include\s+"([^"]+)".*/\1/p' "$file")
done
exit $status
