#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/PartitionContents.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"


#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Type GUIDs as GPT stores them (the first three groups little-endian).
constexpr unsigned char kEfiSystem[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                          0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
constexpr unsigned char kAppleSiliconBoot[16] = {0x61, 0x69, 0x64, 0x69, 0x00, 0x67, 0xAA, 0x11,
                                                 0xAA, 0x11, 0x00, 0x30, 0x65, 0x43, 0xEC, 0xAC};
constexpr unsigned char kBasicData[8] = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44};
constexpr unsigned char kHfsPlus[8] = {0x00, 0x53, 0x46, 0x48, 0x00, 0x00, 0xAA, 0x11};
constexpr unsigned char kMicrosoftReserved[16] = {0x16, 0xE3, 0xC9, 0xE3, 0x5C, 0x0B, 0xB8, 0x4D,
                                                  0x81, 0x7D, 0xF9, 0x2D, 0xF0, 0x02, 0x15, 0xAE};
constexpr unsigned char kApfs[8] = {0xEF, 0x57, 0x34, 0x7C, 0x00, 0x00, 0xAA, 0x11};
constexpr unsigned char kApfsRecovery[8] = {0x72, 0x76, 0x63, 0x52, 0x00, 0x79, 0xAA, 0x11};

// The entry size and count every partitioning tool writes; the header may
// give others.
constexpr long long kEntryBytes = 128;
constexpr long long kEntryCount = 128;

bool Is(const unsigned char* type, const unsigned char* guid, size_t bytes)
{
    return memcmp(type, guid, bytes) == 0;
}

// Whether the first sectors of a listed volume can be read to tell its file
// system: a damaged entry can start past the disk, or so far that the byte
// offset of the read does not fit. Such a volume is dropped when the list is
// converted; reading there would find nothing.
bool StartReadable(const tagDriveInfo* disk, uint64_t start, unsigned int unit)
{
    if (start >= static_cast<uint64_t>(std::numeric_limits<long long>::max() / unit) - kHfsHeaderOffset)
        return false;
    return disk->llDiskSize <= 0 || start < static_cast<uint64_t>(disk->llDiskSize) / unit;
}

bool NamedBooter(const unsigned char* entry)
{
    // The first units of the UTF-16 name as Latin-1.
    static const char booter[] = "Booter";
    for (int i = 0; i < 6; ++i) {
        if (LoadLE16(entry + 56 + i * 2) != static_cast<unsigned char>(booter[i]))
            return false;
    }
    return true;
}

// A slot no partition uses: its type GUID is all zero. Deleting a partition
// empties its slot and leaves the others where they are, so used slots can
// follow unused ones anywhere in the table.
bool Unused(const unsigned char* entry)
{
    static const unsigned char zero[16] = {};
    return Is(entry, zero, 16);
}

struct EntryArray
{
    long long first = 0;     // byte offset of entry 0 in the area
    long long stride = 0;    // bytes from one entry to the next
    long long count = 0;     // entries that lie whole in the area
};

// The entry array the header at sector 1 describes, as far as the area
// holds it: its entry count and entry size (a multiple of 8, at least 128
// bytes, and no larger than the area can hold one of; a header that says
// otherwise is read as the usual 128 entries of 128 bytes, so a damaged
// field hides no partition). The array itself is taken at sector 2, where
// every partitioning tool puts it.
EntryArray EntriesInArea(const unsigned char* area, long long areaBytes, unsigned int unit)
{
    EntryArray array;
    array.first = 2LL * unit;
    const unsigned char* header = area + unit;
    const uint32_t size = LoadLE32(header + 84);
    const uint32_t count = LoadLE32(header + 80);
    const bool sane = size >= kEntryBytes && size % 8 == 0 && array.first + size <= areaBytes && count != 0;
    array.stride = sane ? size : kEntryBytes;
    const long long room = areaBytes > array.first ? (areaBytes - array.first) / array.stride : 0;
    array.count = std::min<long long>(sane ? count : kEntryCount, room);
    return array;
}

} // namespace

bool GetVol::SearchGuidPartitionTable(tagDriveInfo* disk, const unsigned char* area, long long areaBytes)
{
    const unsigned int unit = SectorUnit(disk);
    if (areaBytes < 2LL * unit)
        return false;
    const EntryArray array = EntriesInArea(area, areaBytes, unit);
    const auto entryAt = [&](long long index) { return area + array.first + index * array.stride; };

    // The walk is chosen by the first used entry: an EFI system partition
    // or Apple-silicon boot container there is not listed itself.
    long long firstUsed = 0;
    while (firstUsed < array.count && Unused(entryAt(firstUsed)))
        ++firstUsed;
    if (firstUsed == array.count)
        return false;
    const unsigned char* lead = entryAt(firstUsed);
    const int walk = Is(lead, kEfiSystem, 16) || Is(lead, kAppleSiliconBoot, 16) ? 1 : 2;
    // Any other first partition (Microsoft basic data or reserved, HFS+, an
    // APFS container partitioned without an EFI system partition, a Linux
    // one) leaves every entry to be listed from it.
    long long index = walk == 1 ? firstUsed + 1 : firstUsed;

    QString path = DevicePathOf(disk);
    for (; index < array.count; ++index) {
        const unsigned char* entry = entryAt(index);
        if (Unused(entry))
            continue;
        const bool apfs = Is(entry, kApfs, 8);
        if (walk == 2 && Is(entry, kMicrosoftReserved, 16))
            continue;
        bool listed;
        if (walk == 1)
            listed = (!NamedBooter(entry) && !Is(entry, kApfsRecovery, 8)) || apfs;
        else
            listed = !NamedBooter(entry) || apfs;
        if (!listed)
            continue;

        tagFoundVolume* volume = AppendFoundVolume();
        if (!volume)
            break;
        volume->dwStartSector = LoadLE64(entry + 32);
        volume->dwEndSector = LoadLE64(entry + 40);
        memcpy(volume->szName, entry + 56, sizeof(volume->szName));
        volume->bMapKind = 2;

        const bool readable = StartReadable(disk, volume->dwStartSector, unit);
        if (Is(entry, kHfsPlus, 8)) {
            bool hfsx = false;
            volume->bFsKind = static_cast<uint8_t>(
                readable && HfsHeaderAt(disk->dwSectorMultiplier, path.data(), volume->dwStartSector, &hfsx) && hfsx
                    ? FoundFsKind::Hfsx
                    : FoundFsKind::HfsPlus);
        } else if (apfs) {
            volume->bApfsContainer = 1;
            volume->bApfsEntry = 1;
        } else if (!readable || !TakePartitionContents(disk->dwSectorMultiplier, path.data(), volume)) {
            // Basic data is FAT unless its first sectors say otherwise; any
            // other type holds whatever they show, or nothing this program
            // can name.
            volume->bFsKind = static_cast<uint8_t>(Is(entry, kBasicData, 8) ? FoundFsKind::Fat : FoundFsKind::None);
        }
    }
    // A table that chose a walk is the disk's map even when it lists nothing;
    // a disk whose map yields no volume is then offered whole by its caller.
    return true;
}
