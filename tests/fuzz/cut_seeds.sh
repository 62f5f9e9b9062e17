#!/bin/bash
# Makes the seed corpus of one fuzz target from fixture files.
# Usage: cut_seeds.sh <seed folder> <bytes> <fixture folder> <file>...
# Each <file> (a name or glob inside the fixture folder) becomes one seed cut
# to its first <bytes>; "a+b" is the two files one after the other, each cut;
# "blocks:N:<file>" is the file's non-empty blocks of N bytes as records of a
# little-endian 32-bit block number and the block (sparse-image targets), the
# records cut to <bytes> in all.
set -euo pipefail

out=${1:?usage: $0 <seed folder> <bytes> <fixture folder> <file>...}
bytes=$2
from=$3
shift 3
mkdir -p "$out"
rm -f "$out"/*
shopt -s nullglob
for pattern in "$@"; do
    if [[ "$pattern" == blocks:* ]]; then
        IFS=: read -r _ size glob <<< "$pattern"
        for file in "$from"/$glob; do
            /usr/bin/python3 - "$file" "$size" "$bytes" > "$out/$(basename "$file")" <<'PY'
import struct, sys
path, size, limit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
out = bytearray()
with open(path, "rb") as image:
    number = 0
    while len(out) + 4 + size <= limit:
        block = image.read(size)
        if len(block) < size:
            break
        if any(block):
            out += struct.pack("<I", number) + block
        number += 1
sys.stdout.buffer.write(out)
PY
        done
        continue
    fi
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
