#!/usr/bin/python3
"""Decodes a scan-information file on its own, from the published layout:
header, drive record, details block, engine lists, tree nodes. Prints one
JSON object with the identity texts, engine code, counts and every node."""
import json
import struct
import sys

HEADER, DRIVE, DETAILS = 2560, 2531, 1024
NODE_RECORD = 151


def cstr(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1")


def u8(h, at):
    return h[at]


def u16(h, at):
    return struct.unpack_from("<H", h, at)[0] if at + 2 <= len(h) else 0


def u32(h, at):
    return struct.unpack_from("<I", h, at)[0]


def u64(h, at):
    return struct.unpack_from("<Q", h, at)[0]


def utf16(raw):
    text = raw.decode("utf-16-le", errors="replace")
    return text.split("\0", 1)[0]


def engine_lists(h, data, pos):
    """Returns the position after the engine lists and their sizes."""
    code = h[84]
    sizes = {}

    def take(name, nbytes):
        nonlocal pos
        if pos + nbytes > len(data):
            raise ValueError("list %s runs past the end" % name)
        sizes[name] = nbytes
        pos += nbytes

    if code == 0:
        take("extents", u32(h, 273) * 20)
        take("catalog", u32(h, 277) * 20)
        take("deep29", u32(h, 281) * 29)
        take("deep32", u32(h, 285) * 32)
        take("records24", u32(h, 20) * 24)
    elif code in (2, 3):
        take("deep29", u32(h, 281) * 29)
        take("deep32", u32(h, 285) * 32)
        if h[89] != 2:
            take("fat", u32(h, 0) * 512)
        if u32(h, 8):
            take("clustermap", u32(h, 8) if code == 2 else (u32(h, 8) + 511) // 512 * 512)
        take("records24", u32(h, 20) * 24)
    elif code == 4:
        take("deep29", u32(h, 281) * 29)
        take("deep32", u32(h, 285) * 32)
        if h[90] == 1:
            take("records18", u32(h, 16))
        else:
            take("records24", u32(h, 20) * 24)
    elif code in (6, 7):
        count = u32(h, 289 if code == 6 else 293)
        start = pos
        entries = []
        for _ in range(count):
            if pos + 12 > len(data):
                raise ValueError("extent entry runs past the end")
            entry_id, n = struct.unpack_from("<IQ", data, pos)
            if pos + 12 + 17 * n > len(data):
                raise ValueError("extents run past the end")
            extents = [list(struct.unpack_from("<QQB", data, pos + 12 + 17 * k)) for k in range(n)]
            entries.append({"id": entry_id, "extents": extents})
            pos += 12 + 17 * n
        sizes["extententries"] = pos - start
        sizes["extententrycount"] = count
        sizes["extentlist"] = entries
        # The compression attributes of compressed files, counted at 24.
        count = u32(h, 24)
        start = pos
        attributes = []
        for _ in range(count):
            if pos + 8 > len(data):
                raise ValueError("compression entry runs past the end")
            entry_id, length = struct.unpack_from("<II", data, pos)
            if pos + 8 + length > len(data):
                raise ValueError("compression attribute runs past the end")
            attributes.append({"id": entry_id, "attribute": data[pos + 8:pos + 8 + length].hex()})
            pos += 8 + length
        sizes["compressionentries"] = pos - start
        sizes["compressionlist"] = attributes
        # What is kept beside the files, counted at 28: link targets (1),
        # attributes in their record (2) and in a stream (3).
        count = u32(h, 28)
        start = pos
        kept = []
        for _ in range(count):
            entry_id, kind = struct.unpack_from("<IB", data, pos)
            pos += 5
            record = {"id": entry_id, "kind": kind}
            if kind in (2, 3):
                (name_bytes,) = struct.unpack_from("<H", data, pos)
                record["name"] = data[pos + 2:pos + 2 + name_bytes].decode("utf-8", errors="replace")
                pos += 2 + name_bytes
            if kind in (1, 2):
                (length,) = struct.unpack_from("<I", data, pos)
                record["value"] = data[pos + 4:pos + 4 + length].hex()
                pos += 4 + length
            elif kind == 3:
                stream_size, n = struct.unpack_from("<QQ", data, pos)
                record["streamsize"] = stream_size
                record["extents"] = [list(struct.unpack_from("<QQB", data, pos + 16 + 17 * k)) for k in range(n)]
                pos += 16 + 17 * n
            else:
                raise ValueError("kept record of unknown kind")
            if pos > len(data):
                raise ValueError("kept record runs past the end")
            kept.append(record)
        sizes["keptentries"] = pos - start
        sizes["keptlist"] = kept
        sizes["blocksize"] = u16(h, 211) or u32(h, 32)
        sizes["multiplier"] = u32(h, 107)
    return pos, sizes


def nodes(data, pos):
    out = []
    while pos < len(data):
        n = data[pos]
        rec = data[pos + 1:pos + 1 + NODE_RECORD]
        if len(rec) < NODE_RECORD:
            break
        name_raw = data[pos + 1 + NODE_RECORD:pos + 1 + NODE_RECORD + 2 * n]
        if len(name_raw) < 2 * n:
            break
        pos += 1 + NODE_RECORD + 2 * n
        attributes = rec[105]
        code = rec[108]
        folder = bool(attributes & 0x10)
        if not folder and code == 5:
            pos += 168
        if not folder and (rec[109] == 8 or rec[59] & 1 or code in (1, 2)):
            pos += 16
        out.append({
            "name": name_raw.decode("utf-16-le", errors="replace"),
            "size": struct.unpack_from("<q", rec, 16)[0],
            "id": struct.unpack_from("<Q", rec, 32)[0],
            "parent": struct.unpack_from("<Q", rec, 40)[0],
            "deleted": bool(rec[59] & 1),
            "folder": folder,
            "code": code,
        })
    return out, pos


def lost_volume_file(data, h):
    """A lost-volume scan file: header, details, then the drive records,
    each lost volume followed by its attached data."""
    details = data[HEADER:HEADER + DETAILS]
    pos = HEADER + DETAILS
    records = []
    for _ in range(u16(h, 207)):
        rec = data[pos:pos + DRIVE]
        if len(rec) < DRIVE:
            raise ValueError("drive record runs past the end")
        pos += DRIVE
        parent, kind = u32(rec, 1940), u32(rec, 1944)
        attached = u64(rec, 1904) if parent and kind == 1 else 0
        if pos + attached > len(data):
            raise ValueError("attached data runs past the end")
        records.append({
            "name": utf16(rec[256:256 + min(u32(rec, 1948), 256)]),
            "filesystem": cstr(rec[1856:1872]),
            "start": u64(rec, 1880),
            "sectors": struct.unpack_from("<q", rec, 1896)[0],
            "id": u32(rec, 1936),
            "parent": parent,
            "kind": kind,
            "attached": attached,
            "attached_sum": sum(data[pos:pos + attached]),
            "key_bytes": sum(rec[2473:2505]),
        })
        pos += attached
    return {
        "identity": cstr(h[305:351]),
        "company": cstr(h[433:470]),
        "kind": u16(details, 584),
        "disk_type": details[618],
        "display_name": utf16(details[64:584]),
        "saved_at": utf16(details[0:64]),
        "records": records,
        "trailing": len(data) - pos,
    }


def main():
    data = open(sys.argv[1], "rb").read()
    h = data[:HEADER]
    scan_kind = u16(data, HEADER + DRIVE + 584) if len(data) >= HEADER + DRIVE + DETAILS else 0
    if scan_kind != 11 and u16(data, HEADER + 584) == 12:
        print(json.dumps(lost_volume_file(data, h)))
        return
    details = data[HEADER + DRIVE:HEADER + DRIVE + DETAILS]
    pos, sizes = engine_lists(h, data, HEADER + DRIVE + DETAILS)
    tree, end = nodes(data, pos)
    print(json.dumps({
        "identity": cstr(h[305:351]),
        "company": cstr(h[433:470]),
        "engine": h[84],
        "always_one": h[85],
        "scan_mode": h[97],
        "entry_count": u32(h, 36),
        "bytes_found": u64(h, 179),
        "device_path": utf16(h[1081:1081 + u32(h, 297)]),
        "display_name": utf16(h[1337:1337 + u32(h, 301)]),
        "kind": u16(details, 584),
        "saved_at": utf16(details[0:64]),
        "key_bytes": sum(data[HEADER + 2473:HEADER + 2505]),
        "lists": sizes,
        "nodes": tree,
        "trailing": len(data) - end,
    }))


if __name__ == "__main__":
    main()
