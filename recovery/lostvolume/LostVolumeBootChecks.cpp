// The boot-record checks of the lost-volume search: a boot sector alone
// proves little, so each check looks for a second trace of the same volume
// (a backup boot sector, the master file table, the FAT) before it adds a
// lost-volume record.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/BootSectorVolumes.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <vector>

// A sector that cannot be read counts as having no signature; the bytes are tested after a
// successful read.
bool QSearchVolumeThread::HasFatSignatureAt(long long sector)
{
    std::vector<unsigned char> bytes(m_nMultiplier * 512u, 0);
    return ReadOneSector(sector, bytes.data()) && IsFatSignature(bytes.data());
}

// The buffer must hold a whole sector, m_nMultiplier * 512 bytes.
bool QSearchVolumeThread::ReadOneSector(long long sector, unsigned char* buffer) const
{
    return Read(sector, buffer, m_nMultiplier * 512u) > 0;
}

bool QSearchVolumeThread::IsMftRecordAt(long long sector)
{
    // A 1024-byte record spans two sectors of 512 bytes; with larger sectors, one sector is read.
    const unsigned int bytes = m_nMultiplier < 2 ? 1024 : m_nMultiplier * 512;
    // The name parser is given no length, so the buffer is at least as large as its record limit,
    // with zeros behind the bytes read.
    std::vector<unsigned char> record(std::max<unsigned int>(bytes, m_pNtfs ? m_pNtfs->RecordLimit() : 1024), 0);
    // A negative sector is how CheckDriveValidity_NTFS passes on a cluster number that cannot be
    // on the disk.
    if (sector < 0 || Read(sector, record.data(), bytes) <= 0)
        return false;
    // The byte after "FILE" is the low byte of the update sequence offset: 0x30 reads as '0' and
    // 0x2A as '*'.
    if (std::memcmp(record.data(), "FILE", 4) != 0 || (record[4] != '0' && record[4] != '*') || !m_pNtfs)
        return false;
    // The name is heap memory handed to the caller, so it is compared first and then freed.
    QChar* name = m_pNtfs->GetShortFileName(record.data());
    const bool mft = name && QString(name) == QLatin1String("$MFT");
    std::free(name);
    return mft;
}

// Looks for a second trace in two steps: an identical boot sector T sectors further on, then a
// $MFT record where the boot sector places the table or its mirror. The second step also allows b
// to be the backup itself, and then the volume starts T sectors earlier.
bool QSearchVolumeThread::CheckDriveValidity_NTFS(unsigned char* b, long long a)
{
    const unsigned long long T = LoadLE64(b + 40);
    const unsigned long long spc = b[13];
    const unsigned long long M = LoadLE64(b + 48);
    const unsigned long long R = LoadLE64(b + 56);
    long long start = -1;
    if (T != 0 && T < static_cast<unsigned long long>(m_nDiskSectors)) {
        // NTFS counts its sectors without the backup boot sector, so the backup lies exactly T
        // sectors behind the first one.
        std::vector<unsigned char> backup(m_nMultiplier * 512u, 0);
        if (Read(a + static_cast<long long>(T), backup.data(), static_cast<unsigned int>(backup.size())) > 0
            && std::memcmp(backup.data(), b, 512) == 0 && !CheckIfAlreadyIn(7, a))
            start = a;
    }
    if (start < 0) {
        // A cluster number too large for the disk names no record of it.
        const auto place = [&](long long volume, unsigned long long cluster) -> long long {
            // Dividing the disk size keeps the product below from overflowing. On 1000000 sectors
            // with 8 per cluster, a cluster above 125000 gives -1, which IsMftRecordAt refuses.
            if (spc == 0 || cluster > static_cast<unsigned long long>(m_nDiskSectors) / spc)
                return -1;
            return volume + static_cast<long long>(spc * cluster);
        };
        // The mirror begins with a copy of the table's first record, so either place shows the
        // name $MFT. For a backup at sector 102048 with T = 100000, the last two tries assume a
        // volume starting at 2048.
        if (IsMftRecordAt(place(a, M)) || IsMftRecordAt(place(a, R)))
            start = a;
        // The backup boot sector of a volume that begins at the disk's first
        // sector lies exactly T sectors in.
        else if (T <= static_cast<unsigned long long>(a)
                 && (IsMftRecordAt(place(a - static_cast<long long>(T), M))
                     || IsMftRecordAt(place(a - static_cast<long long>(T), R))))
            start = a - static_cast<long long>(T);
        else
            return false;
        // Asked again because start may now be T sectors before a.
        if (CheckIfAlreadyIn(7, start))
            return false;
    }
    // Capping at 2^62 first keeps a huge unsigned count from turning negative in the cast; the
    // disk size then limits it.
    const long long count = std::min<long long>(static_cast<long long>(std::min<unsigned long long>(T, 1ull << 62)),
                                                m_nDiskSectors);
    if (IsHiddenAsSmall(start, count))
        return false;
    tagDriveInfo* record = AddLostRecord(LostNtfsName(b, start), "NTFS", 4, static_cast<unsigned long long>(start),
                                         count, count);
    if (!record)
        return false;
    record->bPartitionType = 7;
    record->wSectorsPerCluster = static_cast<uint16_t>(spc);
    // Both table positions count from the volume's first sector, not from the disk's.
    record->llMFTSector = spc * M;
    record->llMFTMirrorSector = spc * R;
    return true;
}

bool QSearchVolumeThread::CheckDriveValidity_EXFAT(unsigned char* b, long long a)
{
    const auto read = [this](long long sector, unsigned char* buffer) { return ReadOneSector(sector, buffer); };
    const std::optional<ExFatBootVolume> volume = ExFatVolumeOfBootSector(b, a, m_nMultiplier * 512u, read);
    if (!volume || CheckIfAlreadyIn(3, volume->start))
        return false;
    // The start comes from the volume found, not from a, which may be the sector of a backup.
    const long long start = volume->start;
    const unsigned long long L = volume->length;
    // The sectors per cluster are derived by integer division: 8000000 sectors over 62400 clusters
    // give 128, and the 12800 sectors outside the clusters vanish in the rounding. This holds
    // while those are fewer than the clusters.
    const unsigned long long P = L / volume->clusterCount;
    if (IsHiddenAsSmall(start, static_cast<long long>(std::min<unsigned long long>(L, 1ull << 62))))
        return false;
    const long long count = std::min<long long>(static_cast<long long>(std::min<unsigned long long>(L, 1ull << 62)),
                                                m_nDiskSectors);
    tagDriveInfo* record =
        AddLostRecord(LostExFatName(b, start), "ExFAT", 3, static_cast<unsigned long long>(start), count,
                      static_cast<long long>(static_cast<unsigned long long>(volume->clusterCount) * P));
    if (!record)
        return false;
    record->bPartitionType = 3;
    record->bSectorsPerCluster = static_cast<uint8_t>(P);
    record->llFATSectors = volume->fatLength;
    record->dwFATStart = volume->fatOffset;
    record->wRootEntries = 0;
    record->llRootCluster = volume->rootCluster;
    return true;
}

bool QSearchVolumeThread::CheckDriveValidity_FAT(unsigned char* b, long long a)
{
    const auto read = [this](long long sector, unsigned char* buffer) { return ReadOneSector(sector, buffer); };
    const std::optional<FatBootVolume> volume = FatVolumeOfBootSector(b, a, m_nMultiplier * 512u, read);
    if (!volume || CheckIfAlreadyIn(volume->kind, volume->start))
        return false;
    const long long start = volume->start;
    // What the FAT can address may run past the volume (or fall short of it
    // by the system area): the boot sector's own count is where it ends.
    const long long count = std::min<long long>(static_cast<long long>(std::min(volume->Sectors(), 1ull << 62)),
                                                m_nDiskSectors - start);
    if (IsHiddenAsSmall(start, count))
        return false;
    tagDriveInfo* record = AddLostRecord(LostFatName(b), volume->kind == 2 ? "FAT32" : "FAT", 2,
                                         static_cast<unsigned long long>(start), count, count);
    if (!record)
        return false;
    record->bPartitionType = volume->kind;
    record->bSectorsPerCluster = volume->sectorsPerCluster;
    record->llFATSectors = volume->fatSectors;
    // The FAT follows the reserved sectors directly, so their count is its offset within the
    // volume.
    record->dwFATStart = volume->reservedSectors;
    // This field receives the root directory's size in sectors, so readers must not take it for a
    // number of entries.
    record->wRootEntries = volume->rootDirSectors;
    record->llRootCluster = volume->rootCluster;
    return true;
}
