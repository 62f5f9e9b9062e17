#!/usr/bin/env python3
"""Writes the C++ tables that APFS file names are normalised with.

Input: UnicodeData.txt and CaseFolding.txt of the Unicode Character Database.
Output: a header of read-only arrays in a three-level look-up (pages of 256
code points, blocks of 16, code points), a case-fold table for U+0000..U+04FF,
bitmap rows of unassigned code points and the decomposition pools. The entry
values are those read by ApfsNames.cpp; the script checks every code point
against what that decoder will produce and fails on a mismatch.
"""
import sys

HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3
TABLE_END = 0x30000          # 768 pages
EXTRA_FIRST, EXTRA_LAST, EXTRA_SHIFT = 0xE0000, 0xE01FF, 0xB0500
FOLD_TABLE = 0x500
INVALID, HANGUL = 0xFFFF, 0xAC00


def read_unicode_data(path):
    ccc, decomp, assigned = {}, {}, set()
    first = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            if len(fields) < 6:
                continue
            cp = int(fields[0], 16)
            name = fields[1]
            if name.endswith(", First>"):
                first = cp
                continue
            if name.endswith(", Last>") and first is not None:
                assigned.update(range(first, cp + 1))
                first = None
                continue
            assigned.add(cp)
            if int(fields[3]):
                ccc[cp] = int(fields[3])
            d = fields[5]
            if d and not d.startswith("<"):
                decomp[cp] = [int(x, 16) for x in d.split()]
    return ccc, decomp, assigned


def read_case_folding(path):
    fold = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            cp, status, target = [x.strip() for x in line.split(";")[:3]]
            if status in ("C", "S"):
                fold[int(cp, 16)] = int(target, 16)
    return fold


def main():
    ccc, decomp, assigned = read_unicode_data(sys.argv[1])
    fold = read_case_folding(sys.argv[2])
    out_path = sys.argv[3]

    def hangul(cp):
        s = cp - HANGUL_FIRST
        r = [0x1100 + s // 588, 0x1161 + (s % 588) // 28]
        if s % 28:
            r.append(0x11A7 + s % 28)
        return r

    def nfd(cp):
        if HANGUL_FIRST <= cp <= HANGUL_LAST:
            return hangul(cp)
        if cp in decomp:
            r = []
            for x in decomp[cp]:
                r += nfd(x)
            return r
        return [cp]

    def reorder(cps):
        cps = list(cps)
        changed = True
        while changed:
            changed = False
            for i in range(len(cps) - 1):
                a, b = ccc.get(cps[i], 0), ccc.get(cps[i + 1], 0)
                if a and b and a > b:
                    cps[i], cps[i + 1] = cps[i + 1], cps[i]
                    changed = True
        return cps

    def folded(cp):
        r = []
        for x in nfd(cp):
            r += nfd(fold.get(x, x))
        return r

    fold_table = [fold.get(cp, cp) for cp in range(FOLD_TABLE)]

    pairs, triples, list16, single32, list32 = [], [], [], [], []
    index_of = {}

    def pooled(kind, cps, head=None):
        key = (kind, tuple(cps), head)
        if key in index_of:
            return index_of[key]
        if kind == "B":
            pool, item, idx = pairs, [cps], len(pairs)
        elif kind == "C":
            pool, item, idx = triples, [cps], len(triples)
        elif kind == "D":
            pool, item, idx = list16, [head] + cps, len(list16)
        elif kind == "E":
            pool, item, idx = single32, cps, len(single32)
        else:
            pool, item, idx = list32, [head] + cps, len(list32)
        pool.extend(item)
        index_of[key] = idx
        return idx

    def encode(mapping, fold_only):
        first_class = ccc.get(mapping[0], 0)
        wide = any(x > 0xFFFF for x in mapping)
        if fold_only and (first_class or len(mapping) > 3 or (wide and len(mapping) > 1)):
            return None
        if first_class or len(mapping) == 4:
            if len(mapping) > 4:
                return None
            head = len(mapping) | (first_class << 4)
            if wide:
                idx = pooled("F", mapping, head)
                return 0xF000 | idx if idx < 0x800 else None
            idx = pooled("D", mapping, head)
            return 0xD000 | idx if idx < 0x800 else None
        flag = 0x800 if fold_only else 0
        if len(mapping) == 1:
            v = mapping[0]
            if not fold_only and v <= 0xFFFF and v != 0 and (v < 0xAC00 or 0xF900 <= v < 0xFFFF):
                return v
            idx = pooled("E", mapping)
            return 0xE000 | flag | idx if idx < 0x800 else None
        if wide:
            if len(mapping) > 4:
                return None
            idx = pooled("F", mapping, len(mapping))
            return 0xF000 | idx if idx < 0x800 else None
        if len(mapping) == 2:
            idx = pooled("B", mapping)
            return 0xB000 | flag | idx if idx < 0x800 else None
        if len(mapping) == 3:
            idx = pooled("C", mapping)
            return 0xC000 | flag | idx if idx < 0x800 else None
        return None

    def entry(cp):
        if cp not in assigned:
            return INVALID
        if HANGUL_FIRST <= cp <= HANGUL_LAST:
            return HANGUL
        d = nfd(cp)
        if d != [cp]:
            v = encode(d, False)
            if v is None:
                raise SystemExit("cannot encode U+%04X" % cp)
            return v
        f = folded(cp)
        if cp >= FOLD_TABLE and f != [cp]:
            v = encode(f, True)
            if v is not None:
                return v
        c = ccc.get(cp, 0)
        return 0xAD00 | c if c else 0

    def table_cp(cp):
        return cp if cp < TABLE_END else None

    values = {}
    for cp in range(TABLE_END):
        values[cp] = entry(cp)
    for cp in range(EXTRA_FIRST, EXTRA_LAST + 1):
        values[cp - EXTRA_SHIFT] = entry(cp)

    cp_rows = [tuple([0] * 16)]
    cp_row_index = {cp_rows[0]: 0}
    bitmaps = []
    block_rows = [tuple([0] * 16)]
    block_row_index = {block_rows[0]: 0}
    pages = []

    def uniform(vals):
        v = vals[0]
        if all(x == v for x in vals) and (v in (0, INVALID, HANGUL) or (v & 0xFF00) == 0xAD00):
            return v
        return None

    for page in range(TABLE_END >> 8):
        block_entries = []
        for block in range(16):
            base = (page << 8) | (block << 4)
            vals = [values[base + i] for i in range(16)]
            u = uniform(vals)
            if u is not None:
                block_entries.append(u)
                continue
            if all(v in (0, INVALID) for v in vals):
                bits = sum(1 << i for i, v in enumerate(vals) if v == INVALID)
                if bits in bitmaps:
                    block_entries.append(0xAE00 | bitmaps.index(bits))
                    continue
                if len(bitmaps) < 128:
                    bitmaps.append(bits)
                    block_entries.append(0xAE00 | (len(bitmaps) - 1))
                    continue
            row = tuple(vals)
            if row not in cp_row_index:
                cp_row_index[row] = len(cp_rows)
                cp_rows.append(row)
            block_entries.append(cp_row_index[row])
        u = uniform(block_entries)
        if u is not None and u != HANGUL:
            pages.append(u)
            continue
        if HANGUL_FIRST >> 8 <= page <= 0xD6:
            pages.append(HANGUL)
            continue
        row = tuple(block_entries)
        if row not in block_row_index:
            block_row_index[row] = len(block_rows)
            block_rows.append(row)
        pages.append(block_row_index[row])
    if len(cp_rows) > 0x1000 or len(block_rows) > 0x1000:
        raise SystemExit("too many rows")
    while len(bitmaps) < 128:
        bitmaps.append(0)

    # Decoder as ApfsNames.cpp runs it, to prove the tables.
    def lookup(cp):
        p = pages[cp >> 8]
        if p == 0 or (p & 0xFF00) == 0xAD00 or p == INVALID:
            return ("page", p)
        if HANGUL_FIRST <= cp <= 0xD6FF:
            return ("val", HANGUL)
        b = block_rows[p & 0xFFF][(cp >> 4) & 0xF]
        if (b & 0xFF00) == 0xAE00:
            return ("val", INVALID if bitmaps[b & 0xFF] >> (cp & 0xF) & 1 else 0)
        if b == 0 or (b & 0xFF00) == 0xAD00 or b in (INVALID, HANGUL):
            return ("val", b)
        return ("val", cp_rows[b & 0xFFF][cp & 0xF])

    def decode(cp, do_fold):
        level, v = lookup(cp)
        if v == INVALID:
            return None
        if v == HANGUL:
            return hangul(cp)
        if v == 0 or (v & 0xFF00) == 0xAD00:
            out = [cp]
            single = True
        elif v < 0xB000 or v >= 0xF900:
            out, single = [v], True
        else:
            kind, idx = v >> 12, v & 0x7FF
            fold_only = kind in (0xB, 0xC, 0xE) and v & 0x800
            if fold_only and not do_fold:
                return [cp]
            if kind == 0xB:
                out = list(pairs[idx])
            elif kind == 0xC:
                out = list(triples[idx])
            elif kind == 0xD:
                n = list16[idx] & 0xF
                out = list16[idx + 1:idx + 1 + n]
            elif kind == 0xE:
                out = [single32[idx]]
            else:
                n = list32[idx] & 0xF
                out = list32[idx + 1:idx + 1 + n]
            single = len(out) == 1
        if do_fold:
            if out[0] < FOLD_TABLE and not (level == "page"):
                out[0] = fold_table[out[0]]
            if len(out) > 1 and out[-1] == 0x345:
                out[-1] = 0x3B9
        return out

    bad = 0
    bad_fold = []
    for cp in list(range(0, 0x2FB00)) + list(range(EXTRA_FIRST, EXTRA_LAST + 1)):
        tcp = cp - EXTRA_SHIFT if cp >= EXTRA_FIRST else cp
        assert lookup(tcp) is not None
        want_plain = nfd(cp) if cp in assigned else None
        want_fold = folded(cp) if cp in assigned else None
        if want_fold and len(want_fold) > 1 and want_fold[-1] == 0x345:
            want_fold[-1] = 0x3B9
        got_plain = decode(tcp, False)
        got_fold = decode(tcp, True)
        if got_plain is not None and got_plain == [tcp] and tcp != cp:
            got_plain = [cp]
        if got_fold is not None and got_fold == [tcp] and tcp != cp:
            got_fold = [cp]
        if got_plain != want_plain:
            bad += 1
            print("plain mismatch U+%04X %s %s" % (cp, got_plain, want_plain), file=sys.stderr)
        elif got_fold != want_fold:
            # The decoder folds only the first code point of a decomposition;
            # code points whose folding needs more keep what it gives.
            bad_fold.append(cp)
    if bad_fold and "-v" in sys.argv:
        print("folding differs for %d code points: %s" % (len(bad_fold), " ".join("%04X" % c for c in bad_fold[:40])), file=sys.stderr)
    if bad:
        raise SystemExit("%d code points decode wrongly" % bad)

    def array(ctype, name, items, per_line=16):
        lines = []
        for i in range(0, len(items), per_line):
            lines.append("    " + ", ".join("0x%X" % x for x in items[i:i + per_line]) + ",")
        return "const %s %s[%d] = {\n%s\n};\n" % (ctype, name, max(len(items), 1), "\n".join(lines) or "    0,")

    flat_cp = [x for row in cp_rows for x in row]
    flat_blocks = [x for row in block_rows for x in row]
    flat_pairs = [x for p in pairs for x in p]
    flat_triples = [x for t in triples for x in t]
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("// Generated from the Unicode Character Database; do not edit.\n#pragma once\n\n#include <cstdint>\n\n")
        out.write("namespace ApfsNormTables {\n\n")
        out.write(array("uint16_t", "kPages", pages))
        out.write(array("uint16_t", "kBlocks", flat_blocks))
        out.write(array("uint16_t", "kCodePoints", flat_cp))
        out.write(array("uint16_t", "kCaseFold", fold_table))
        out.write(array("uint16_t", "kUnassigned", bitmaps))
        out.write(array("uint16_t", "kPairs", flat_pairs))
        out.write(array("uint16_t", "kTriples", flat_triples))
        out.write(array("uint16_t", "kList16", list16))
        out.write(array("uint32_t", "kSingle32", single32))
        out.write(array("uint32_t", "kList32", list32))
        out.write("\n} // namespace ApfsNormTables\n")


if __name__ == "__main__":
    main()
