#!/bin/bash
# Makes the seed corpus of one fuzz target from fixture files.
# Usage: cut_seeds.sh <seed folder> <bytes> <fixture folder> <file>...
# Each <file> (a name or glob inside the fixture folder) becomes one seed cut
# to its first <bytes>; "a+b" is the two files one after the other, each cut.
set -euo pipefail

out=${1:?usage: $0 <seed folder> <bytes> <fixture folder> <file>...}
bytes=$2
from=$3
shift 3
mkdir -p "$out"
rm -f "$out"/*
shopt -s nullglob
for pattern in "$@"; do
    if [[ "$pattern" == *+* ]]; then
        name=$(echo "$pattern" | tr '/+' '__')
        : > "$out/$name"
        IFS=+ read -ra parts <<< "$pattern"
        for part in "${parts[@]}"; do
            head -c "$bytes" "$from/$part" >> "$out/$name"
        done
        continue
    fi
    for file in "$from"/$pattern; do
        head -c "$bytes" "$file" > "$out/$(basename "$file")"
    done
done
