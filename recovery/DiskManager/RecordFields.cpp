/*
 * Moves text between QString and fixed-size record fields, bounding each copy by the field's
 * capacity. UTF-16 text is read back by its stored byte length, Latin-1 text up to a zero byte.
 */
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/UnitText.h"

#include <algorithm>
#include <cstring>

uint32_t PutUtf16(char16_t* field, int units, const QString& text)
{
    memset(field, 0, size_t(units) * sizeof(char16_t));
    const int count = std::min(units, int(text.size()));
    memcpy(field, text.utf16(), size_t(count) * sizeof(char16_t));
    // Bytes, not units: 200 characters put in a 128-unit field return 256, which Utf16Text halves
    // again.
    return uint32_t(count) * 2;
}

void PutLatin1(char* field, int bytes, const QString& text)
{
    memset(field, 0, size_t(bytes));
    const QByteArray latin = text.toLatin1();
    memcpy(field, latin.constData(), size_t(std::min(bytes, int(latin.size()))));
}

QString Utf16Text(const char16_t* field, uint32_t lengthBytes, int units)
{
    const int count = std::min(units, int(lengthBytes / 2));
    return UnitText(field, count);
}

QString Latin1Text(const char* field, int bytes)
{
    // A full field has no terminator, so the scan must stop at `bytes`.
    return QString::fromLatin1(field, int(strnlen(field, size_t(bytes))));
}

QString DevicePathText(const tagDriveInfo* record)
{
    return Utf16Text(record->wszDevicePath, record->dwDevicePathLength, 64);
}

QString BsdNameOfRecord(const tagDriveInfo* record)
{
    return DevicePathText(record).remove(QStringLiteral("/dev/r"));
}
