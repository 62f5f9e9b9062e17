#!/usr/bin/python3
"""Prints the fields of a disk image's 565-byte trailer, one "name=value" a line.

Written from the published layout, independent of the program's own reader.
Usage: read_trailer.py IMAGE
"""
import struct
import sys

LAYOUT = "<QI128s306sBI64sBQQQIIBQB7s"

with open(sys.argv[1], "rb") as image:
    image.seek(0, 2)
    length = image.tell()
    if length < 565:
        sys.exit("shorter than a trailer")
    image.seek(length - 565)
    raw = image.read(565)

assert struct.calcsize(LAYOUT) == 565
(count, media, name, signature, fs_code, sector_size, date, order,
 apfs_a, apfs_b, apfs_used, apfs_oid, apfs_id, apfs_encrypted, apfs_super,
 hardware, reserved) = struct.unpack(LAYOUT, raw)
if order != 1:
    count = struct.unpack(">Q", raw[0:8])[0]
    media = struct.unpack(">I", raw[8:12])[0]

print("body=%d" % (length - 565))
print("count=%d" % count)
print("media=%d" % media)
print("signature=%s" % signature[:42].decode("ascii"))
print("signature_rest_zero=%d" % (signature[42:] == bytes(264)))
print("fs=%d" % fs_code)
print("sector_size=%d" % sector_size)
print("date=%s" % date.decode("utf-16-le").split("\0")[0])
print("order=%d" % order)
print("hardware=%d" % hardware)
print("reserved_zero=%d" % (reserved == bytes(7)))
