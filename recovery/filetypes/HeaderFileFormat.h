#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "recovery/filetypes/tagAppendHdrFile.h"

// HeaderFile.cfg: 336-byte signature records one after the other, the two
// name lengths as big-endian 16-bit values and the signature offset and size
// limit as big-endian 32-bit values. The shipped file is generated from a
// readable table, one record per line:
//   type id | group | offset | signature bytes in hex | max KiB | listed | extension | file-type name
namespace HeaderFileFormat {

constexpr int kRecordSize = static_cast<int>(sizeof(tagAppendHdrFile));

// Switches the four multi-byte fields between file order and host order on
// a little-endian host; applying it twice gives the record back.
void SwapFileFields(tagAppendHdrFile* record);

// The 336 file bytes of a host-order record (list pointers written as zero).
QByteArray ToFileBytes(const tagAppendHdrFile& record);

// A host-order record from 336 file bytes.
tagAppendHdrFile FromFileBytes(const char* bytes);

// One table line as a shipped record; false with a message for a bad line.
// Blank lines and lines starting with '#' give false with an empty message.
bool ParseTableLine(const QString& line, tagAppendHdrFile* record, QString* error);

// The table line of a record (the inverse of ParseTableLine).
QString ToTableLine(const tagAppendHdrFile& record);

// Every record of a table text; false with a message naming the bad line.
bool ParseTable(const QString& text, QList<tagAppendHdrFile>* records, QString* error);

// Type id for a record the user adds: one above the last user record when that
// id is free, else the lowest id above every shipped record that no record
// uses; -1 when none is left (ids never wrap into the shipped detectors' ids).
int AllocateUserTypeId(const tagAppendHdrFile* head);

}  // namespace HeaderFileFormat
