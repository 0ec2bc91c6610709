#!/bin/sh
# The bench node total is the search's signature: a change that should not alter behaviour
# must leave it as recorded; one that does records the new total in the same commit.
tool="$1"
expected=$(cat "$2")
actual=$("$tool" bench | sed -n 's/^Nodes: //p')
if [ "$actual" != "$expected" ]; then
    echo "bench signature $actual, recorded $expected" >&2
    exit 1
fi
echo "bench signature $actual"
