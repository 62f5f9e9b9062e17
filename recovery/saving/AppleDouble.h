#pragma once

#include <QByteArray>

#include <cstdint>

// An AppleDouble file ("._name" beside the saved file) that carries the
// Finder information of a Mac file: type (bytes 0-3) and creator (4-7); a
// type or creator is cut at its first zero byte, the rest is zero. With a
// non-zero `resourceLength` it also names a resource fork of that many bytes,
// which the writer appends right after the returned bytes.
QByteArray AppleDoubleFinderInfo(const unsigned char* finderInfo, uint32_t resourceLength = 0);

// Whether the type and creator of `finderInfo` (bytes 0-7) tell something of
// the file: false for the codes a program stamps that knows nothing of it.
bool KnownTypeAndCreator(const unsigned char* finderInfo);
