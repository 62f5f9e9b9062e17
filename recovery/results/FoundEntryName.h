#pragma once

#include <QChar>
#include <QString>

// Names of found entries: UTF-16, zero-terminated, at most 255 units, in a
// block of 2 x length + 2 bytes, so the terminator is whole (a heap block of
// its own here; the records of the list take theirs from FoundEntryBlocks).

// Units before the first zero, at most 255 (0 for a null name).
int GetUnicodeFileNameLen(const QChar* name);

namespace FoundEntryName {

constexpr int kMaxUnits = 255;

// The stored text of a name; an empty name becomes the decimal id when asked.
QString Text(const QChar* name, unsigned long long id, bool idWhenEmpty = true);

// The stored text of a name held in a string (an empty one stays empty): the
// string itself, shared rather than copied, when it is that text already.
QString Text(const QString& name);

// A zero-filled block holding the text and its terminator (null when out of memory).
char16_t* NewBlock(const QString& text);

}  // namespace FoundEntryName
