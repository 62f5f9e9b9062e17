#include "recovery/DiskManager/MbrWalk.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/PartitionContents.h"
#include "recovery/DiskManager/ReadDisk.h"

#include <QByteArray>
#include <QSet>
#include <QString>


uint64_t dwSectorNo = 0;
uint64_t dwFirstExtendedOffset = 0;
unsigned char myExtended = 0;
uint32_t DriveCounter = 1;

namespace {

// Boot records read by the current walk: a chain that links back to one of
// them would otherwise be followed for ever.
QSet<uint64_t>& VisitedBootRecords()
{
    static QSet<uint64_t> visited;
    return visited;
}

bool IsFatType(uint8_t type)
{
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C || type == 0x0E;
}

bool IsNtfsType(uint8_t type)
{
    return type == 0x07 || type == 0x42 || type == 0x86 || type == 0x87;
}

bool IsExtendedType(uint8_t type)
{
    return type == 0x05 || type == 0x0F;
}

unsigned int SectorBytes(unsigned int multiplier)
{
    return (multiplier == 0 ? 1u : multiplier) * 512u;
}

tagFoundVolume* AppendMbrVolume(const unsigned char* entry, uint8_t type)
{
    tagFoundVolume* volume = AppendFoundVolume();
    if (!volume)
        return nullptr;
    volume->dwStartSector = dwSectorNo + LoadLE32(entry + 8);
    volume->dwEndSector = volume->dwStartSector + LoadLE32(entry + 12);
    volume->bMapKind = 3;
    volume->bPartitionType = type;
    SetFoundVolumeName(volume, QStringLiteral("Drive ") + QString::number(DriveCounter));
    ++DriveCounter;
    return volume;
}

// NTFS and exFAT share the type bytes; the boot sector tells them apart,
// and tells a volume of another file system under them. NTFS where it tells
// nothing this program reads.
void TakeNtfsTypeContents(unsigned int multiplier, QChar* path, tagFoundVolume* volume)
{
    if (!TakePartitionContents(multiplier, path, volume)) {
        QByteArray sector(static_cast<int>(SectorBytes(multiplier)), '\0');
        auto* bytes = reinterpret_cast<unsigned char*>(sector.data());
        _ReadDisk(multiplier, path, static_cast<long long>(volume->dwStartSector), bytes, SectorBytes(multiplier));
        TakeNtfsBootSector(volume, bytes);
    }
    if (volume->bFsKind == static_cast<uint8_t>(FoundFsKind::ExFat))
        volume->bPartitionType = 3;
}

// An Apple_HFS entry is HFS+ unless it holds no volume header and another
// file system this program reads.
void TakeHfsTypeContents(unsigned int multiplier, QChar* path, tagFoundVolume* volume)
{
    bool hfsx = false;
    volume->bPartitionType = 0;
    volume->bFsKind = static_cast<uint8_t>(FoundFsKind::HfsPlus);
    if (!HfsHeaderAt(multiplier, path, volume->dwStartSector, &hfsx) && TakePartitionContents(multiplier, path, volume)
        && volume->bFsKind == static_cast<uint8_t>(FoundFsKind::ExFat))
        volume->bPartitionType = 3;
    else if (hfsx)
        volume->bFsKind = static_cast<uint8_t>(FoundFsKind::Hfsx);
}

// An entry whose type byte names nothing this walk knows (fdisk's default
// 0x83 over a FAT volume, a type another system gave it) is listed as what
// its first sectors hold, when it has a start and a size and they hold a
// file system this program reads.
bool TakeUnnamedEntry(unsigned int multiplier, QChar* path, const unsigned char* entry, uint8_t type)
{
    if (type == 0 || LoadLE32(entry + 8) == 0 || LoadLE32(entry + 12) == 0)
        return false;
    tagFoundVolume probe{};
    probe.dwStartSector = dwSectorNo + LoadLE32(entry + 8);
    probe.bPartitionType = type;
    if (!TakePartitionContents(multiplier, path, &probe))
        return false;
    tagFoundVolume* volume = AppendMbrVolume(entry, type);
    if (!volume)
        return true;
    volume->bFsKind = probe.bFsKind;
    volume->bPartitionType = probe.bFsKind == static_cast<uint8_t>(FoundFsKind::ExFat) ? 3 : probe.bPartitionType;
    volume->bApfsContainer = probe.bApfsContainer;
    volume->bSectorsPerCluster = probe.bSectorsPerCluster;
    volume->dwMftSector = probe.dwMftSector;
    return true;
}

void FollowExtended(unsigned int multiplier, QChar* path, uint64_t first)
{
    uint64_t next;
    if (dwFirstExtendedOffset == 0) {
        dwFirstExtendedOffset = first;
        next = dwSectorNo + first;
    } else {
        next = dwFirstExtendedOffset + first;
    }
    if (myExtended >= kMaxExtendedDepth || VisitedBootRecords().contains(next))
        return;
    const uint64_t saved = dwSectorNo;
    ++myExtended;
    dwSectorNo = next;
    ReturnLogicalDrivesInfo(multiplier, path, static_cast<unsigned long>(next));
    --myExtended;
    dwSectorNo = saved;
}

} // namespace

bool ReturnLogicalDrivesInfo(unsigned int multiplier, QChar* path, unsigned long sector)
{
    if (myExtended == 0)
        VisitedBootRecords().clear();
    VisitedBootRecords().insert(sector);

    const unsigned int size = SectorBytes(multiplier);
    QByteArray record(static_cast<int>(size), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(record.data());
    if (_ReadDisk(multiplier, path, static_cast<long long>(sector), bytes, size) <= 0)
        return false;

    bool recognised = false;
    for (int i = 0; i < 4; ++i) {
        const unsigned char* entry = bytes + 446 + i * 16;
        const uint8_t type = entry[4];
        if (IsFatType(type)) {
            if (tagFoundVolume* volume = AppendMbrVolume(entry, type))
                volume->bFsKind = static_cast<uint8_t>(FoundFsKind::Fat);
            recognised = true;
        } else if (IsNtfsType(type)) {
            if (tagFoundVolume* volume = AppendMbrVolume(entry, type))
                TakeNtfsTypeContents(multiplier, path, volume);
            recognised = true;
        } else if (type == 0xAF) {
            if (tagFoundVolume* volume = AppendMbrVolume(entry, type))
                TakeHfsTypeContents(multiplier, path, volume);
            recognised = true;
        } else if (IsExtendedType(type)) {
            FollowExtended(multiplier, path, LoadLE32(entry + 8));
            recognised = true;
        } else if (TakeUnnamedEntry(multiplier, path, entry, type)) {
            recognised = true;
        }
    }
    return recognised;
}
