/*
 * Reads volume labels, and the NTFS record size, straight from raw on-disk bytes the caller has
 * already loaded. The functions keep no state and do no reading from a device themselves. The NTFS
 * and exFAT searches are held to the size they are given, while the boot sector functions take no
 * size and rely on the caller for a buffer that is long enough. An empty text stands both for an
 * empty label and for none found.
 */
#include "recovery/DiskManager/VolumeLabels.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <QtGlobal>

#include <cstring>

namespace {

constexpr uint32_t kVolumeNameAttribute = 0x60;
constexpr unsigned char kExFatLabelEntry = 0x83;

} // namespace

// Needs at least 87 readable bytes, for the "FAT32" text at 82 is compared first; it decides
// whether the 11-byte label lies at 71 or at 43. Blank padding is trimmed before the comparison,
// so "NO NAME    " counts as no label.
QString FatBootSectorLabel(const unsigned char* boot)
{
    const unsigned char* label = memcmp(boot + 82, "FAT32", 5) == 0 ? boot + 71 : boot + 43;
    int length = 0;
    while (length < 11 && label[length] != 0)
        ++length;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(label), length).trimmed();
    return text == QLatin1String("NO NAME") ? QString() : text;
}

// Walks the record's attributes from the offset stored at byte 20, each length leading to the next
// one.
QString NtfsVolumeNameIn(const unsigned char* bytes, int size)
{
    if (size < 24)
        return QString();
    const auto got = static_cast<uint64_t>(size);
    // 64 bits: an attribute length near 2^32 must not wrap the offset back into the record.
    uint64_t offset = LoadLE16(bytes + 20);
    for (int step = 0; step < size; ++step) {
        if (offset + 8 > got)
            break;
        const uint32_t type = LoadLE32(bytes + offset);
        const uint32_t length = LoadLE32(bytes + offset + 4);
        if (type == kVolumeNameAttribute) {
            if (length <= 24)
                return QString();
            // A resident value of (length - 24) bytes, held to the record read.
            uint64_t nameBytes = qMin<uint32_t>(length - 24, 128);
            // The comparison before the subtraction keeps it from wrapping below zero: with 1024
            // bytes read and the attribute at 1000, no byte of the value is left and the name is
            // empty.
            if (offset + 24 + nameBytes > got)
                nameBytes = got > offset + 24 ? got - offset - 24 : 0;
            // The attribute is padded to 8 bytes: a name of an odd number of
            // units ends in a zero unit that is no part of it.
            QString name;
            for (uint64_t i = 0; i + 1 < nameBytes; i += 2) {
                const uint16_t unit = LoadLE16(bytes + offset + 24 + i);
                if (unit == 0)
                    break;
                name.append(QChar(unit));
            }
            return name;
        }
        // The type of all ones ends the attribute list; a length of 0 would keep the walk on the
        // same attribute.
        if (type == 0xFFFFFFFF || length == 0)
            break;
        offset += length;
    }
    return QString();
}

unsigned int NtfsRecordBytes(const unsigned char* boot, unsigned int sectorBytes)
{
    const auto perRecord = static_cast<int8_t>(boot[64]);
    // A negative value is a power of two in bytes: 0xF6 is -10 and gives 1024. The lower bound
    // keeps the shift below the 32 bits of the type.
    if (perRecord < 0 && perRecord > -32)
        return 1u << (-perRecord);
    const unsigned long long bytes = static_cast<unsigned long long>(perRecord) * Ntfs::BootClusterSectors(boot[13]) * sectorBytes;
    // A positive value counts clusters; a product outside this range, such as the 0 from a zero
    // byte, is replaced by 1024.
    return bytes >= 512 && bytes <= 65536 ? static_cast<unsigned int>(bytes) : 1024;
}

QString ExFatLabelIn(const unsigned char* root, int size)
{
    for (int at = 0; at + 32 <= size; at += 32) {
        const unsigned char* entry = root + at;
        if (entry[0] == 0x00)
            break;
        if (entry[0] != kExFatLabelEntry)
            continue;
        // Eleven units end at byte 24 of the 32-byte entry, so a larger count on disk cannot lead
        // past it.
        const int units = qMin<int>(entry[1], 11);
        QString label;
        for (int i = 0; i < units; ++i)
            label.append(QChar(LoadLE16(entry + 2 + 2 * i)));
        return label;
    }
    return QString();
}
