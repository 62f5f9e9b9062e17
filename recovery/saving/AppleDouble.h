#pragma once

#include <QByteArray>

// An AppleDouble file ("._name" beside the saved file) that carries the
// Finder information of a Mac file: type (bytes 0-3) and creator (4-7); a
// type or creator is cut at its first zero byte, the rest is zero.
QByteArray AppleDoubleFinderInfo(const unsigned char* finderInfo);
