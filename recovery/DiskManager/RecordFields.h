#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QString>

// Text fields of the fixed-size records: a longer text is cut to the field,
// and the byte length written beside a UTF-16 field is what was stored.

// Clears the field and copies at most `units` UTF-16 code units; returns the
// stored byte length.
uint32_t PutUtf16(char16_t* field, int units, const QString& text);
// Clears the field and copies at most `bytes` Latin-1 bytes (zero-terminated
// when shorter).
void PutLatin1(char* field, int bytes, const QString& text);

QString Utf16Text(const char16_t* field, uint32_t lengthBytes, int units);
// Up to the first zero byte, at most `bytes`.
QString Latin1Text(const char* field, int bytes);

// The record's device path ("/dev/rdisk2") and its BSD name ("disk2").
QString DevicePathText(const tagDriveInfo* record);
QString BsdNameOfRecord(const tagDriveInfo* record);

// Copies at most a field's worth of a zero-terminated text, for the 24-byte
// side-list fields.
template <int N>
void PutName(char (&field)[N], const QString& text)
{
    PutLatin1(field, N - 1, text);
    field[N - 1] = 0;
}
