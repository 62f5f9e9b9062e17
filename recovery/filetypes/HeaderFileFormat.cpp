#include "recovery/filetypes/HeaderFileFormat.h"

#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace HeaderFileFormat {

namespace {

uint32_t Read32(const void* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Write32(void* p, uint32_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// A 16-bit big-endian value in the first two bytes becomes a host 32-bit value.
void Convert16(void* field)
{
    const auto* b = static_cast<const unsigned char*>(field);
    Write32(field, static_cast<uint32_t>(b[0]) << 8 | b[1]);
}

void Convert32(void* field)
{
    Write32(field, qbswap(Read32(field)));
}

QString TextOf(const char* field, int width)
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, static_cast<size_t>(width))));
}

}  // namespace

void SwapFileFields(tagAppendHdrFile* record)
{
    auto* base = reinterpret_cast<unsigned char*>(record);
    Convert16(base + offsetof(tagAppendHdrFile, dwFileTypeLen));
    Convert16(base + offsetof(tagAppendHdrFile, dwExtensionLen));
    Convert32(base + offsetof(tagAppendHdrFile, dwSignatureOffset));
    Convert32(base + offsetof(tagAppendHdrFile, dwMaxSizeKB));
}

QByteArray ToFileBytes(const tagAppendHdrFile& record)
{
    tagAppendHdrFile copy = record;
    copy.pNext = nullptr;
    copy.pPrev = nullptr;
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        SwapFileFields(&copy);
    return QByteArray(reinterpret_cast<const char*>(&copy), kRecordSize);
}

tagAppendHdrFile FromFileBytes(const char* bytes)
{
    tagAppendHdrFile record;
    std::memcpy(&record, bytes, sizeof record);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        SwapFileFields(&record);
    record.pNext = nullptr;
    record.pPrev = nullptr;
    return record;
}

bool ParseTableLine(const QString& line, tagAppendHdrFile* record, QString* error)
{
    error->clear();
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return false;
    const QStringList cells = line.split(QLatin1Char('|'));
    if (cells.size() != 8) {
        *error = QStringLiteral("expected 8 cells, found %1").arg(cells.size());
        return false;
    }
    bool ok[5] = {};
    const uint typeId = cells[0].trimmed().toUInt(&ok[0]);
    const uint group = cells[1].trimmed().toUInt(&ok[1]);
    const uint offset = cells[2].trimmed().toUInt(&ok[2]);
    const uint maxKB = cells[4].trimmed().toUInt(&ok[3]);
    const uint listed = cells[5].trimmed().toUInt(&ok[4]);
    for (bool b : ok)
        if (!b) {
            *error = QStringLiteral("a number cell is not a number");
            return false;
        }
    if (typeId > 255 || group < 1 || group > 8) {
        *error = QStringLiteral("type id or group out of range");
        return false;
    }
    const QStringList hex = cells[3].simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (hex.isEmpty() || hex.size() > 15) {
        *error = QStringLiteral("a signature has 1 to 15 bytes");
        return false;
    }
    const QByteArray extension = cells[6].trimmed().toUtf8();
    const QByteArray name = cells[7].trimmed().toUtf8();
    if (extension.size() > 16 || name.isEmpty() || name.size() > 259) {
        *error = QStringLiteral("extension longer than 16 bytes or bad file-type name");
        return false;
    }

    std::memset(record, 0, sizeof *record);
    for (int i = 0; i < hex.size(); ++i) {
        bool hexOk = false;
        const uint byte = hex[i].toUInt(&hexOk, 16);
        if (!hexOk || byte > 255 || hex[i].size() != 2) {
            *error = QStringLiteral("bad signature byte '%1'").arg(hex[i]);
            return false;
        }
        record->bySignature[i] = static_cast<uint8_t>(byte);
    }
    record->bySignatureLen = static_cast<uint8_t>(hex.size());
    std::memcpy(record->szFileType, name.constData(), static_cast<size_t>(name.size()));
    record->dwFileTypeLen = static_cast<uint32_t>(QString::fromUtf8(name).size());
    std::memcpy(record->szExtension, extension.constData(), static_cast<size_t>(extension.size()));
    record->dwExtensionLen = static_cast<uint32_t>(extension.size());
    record->dwSignatureOffset = offset;
    record->bSelected = 1;
    record->byReserved = 1;
    record->byTypeId = static_cast<uint8_t>(typeId);
    record->dwMaxSizeKB = maxKB;
    record->bBuiltIn = 1;
    record->byGroup = static_cast<uint8_t>(group);
    record->dwListed = listed;
    return true;
}

QString ToTableLine(const tagAppendHdrFile& record)
{
    QStringList hex;
    for (int i = 0; i < record.bySignatureLen && i < 15; ++i)
        hex << QStringLiteral("%1").arg(record.bySignature[i], 2, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8")
        .arg(record.byTypeId)
        .arg(record.byGroup)
        .arg(record.dwSignatureOffset)
        .arg(hex.join(QLatin1Char(' ')))
        .arg(record.dwMaxSizeKB)
        .arg(record.dwListed)
        .arg(TextOf(record.szExtension, 16), TextOf(record.szFileType, 260));
}

bool ParseTable(const QString& text, QList<tagAppendHdrFile>* records, QString* error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        tagAppendHdrFile record;
        QString lineError;
        if (ParseTableLine(lines[i], &record, &lineError)) {
            records->append(record);
        } else if (!lineError.isEmpty()) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(lineError);
            return false;
        }
    }
    return true;
}

int AllocateUserTypeId(const tagAppendHdrFile* head)
{
    bool used[256] = {};
    int highestShipped = -1;
    const tagAppendHdrFile* lastUser = nullptr;
    for (const tagAppendHdrFile* r = head; r; r = r->pNext) {
        used[r->byTypeId] = true;
        if (r->bBuiltIn)
            highestShipped = qMax(highestShipped, static_cast<int>(r->byTypeId));
        else
            lastUser = r;
    }
    if (lastUser) {
        const int next = lastUser->byTypeId + 1;
        if (next <= 255 && next > highestShipped && !used[next])
            return next;
    }
    for (int id = qMax(highestShipped + 1, 1); id <= 255; ++id)
        if (!used[id])
            return id;
    return -1;
}

}  // namespace HeaderFileFormat
