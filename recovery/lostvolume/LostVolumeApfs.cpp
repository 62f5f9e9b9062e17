/*
 * Turns the APFS superblocks met on a disk into lost-volume records, one container at a time.
 * Container superblocks gather in m_containers and volume superblocks in m_volumeFinds until a
 * container superblock with an unfamiliar uuid arrives, which first has the gathered container
 * placed. Placing works out the container's first sector, from a verified block 0 or from the
 * spacing of checkpoint copies, and keeps the volumes whose object map lies where that start
 * predicts. The last container gathered has no successor to trigger this, so it needs a call to
 * ProcessforAPFSLostVolume of its own.
 */
#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsVolumeEntry.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Block addresses are turned into sectors with this size: a block is 8 sectors of 512 bytes, or 1
// sector of 4096.
constexpr long long kApfsBlock = 4096;

} // namespace

void QSearchVolumeThread::CreateAPFSNXSBList(long long sector, long long blockCount, const unsigned char* uuid,
                                             bool blockZero)
{
    ContainerFind find{};
    find.sector = static_cast<unsigned long long>(sector);
    find.blockCount = static_cast<unsigned long long>(blockCount);
    find.blockZero = blockZero;
    // The uuid is copied because the pointer leads into the caller's block buffer.
    std::memcpy(find.uuid, uuid, sizeof find.uuid);
    m_containers.push_back(find);
}

void QSearchVolumeThread::ApfsContainerSuperblock(const unsigned char* p, long long s)
{
    const unsigned char* uuid = p + 72;
    const long long blockCount = static_cast<long long>(LoadLE64(p + 40));
    // An empty list counts as the same container, so the first superblock met triggers no placing.
    const bool sameContainer = m_containers.empty()
                               || std::any_of(m_containers.begin(), m_containers.end(), [uuid](const ContainerFind& find) {
                                      return std::memcmp(find.uuid, uuid, sizeof find.uuid) == 0;
                                  });
    // This has to come before the new superblock is added: placing reads and then clears
    // m_containers, and the newcomer belongs to the next container.
    if (!sameContainer)
        ProcessforAPFSLostVolume();
    CreateAPFSNXSBList(s, blockCount, uuid, IsBlockZeroSuperblock(p, s));
}

// Block 0 of a container holds a copy of the newest checkpoint's superblock;
// the superblock a sound block 0 names in its checkpoint area is the same
// transaction's. A copy in the checkpoint area names a block past itself
// instead, so a container with a single checkpoint is placed by this alone.
bool QSearchVolumeThread::IsBlockZeroSuperblock(const unsigned char* p, long long s)
{
    // A container superblock has the fixed object id 1.
    if (!VerifyBlock(p, kApfsBlock) || LoadLE64(p + 8) != 1)
        return false;
    const uint32_t descBlocks = LoadLE32(p + 104);
    const uint64_t descBase = LoadLE64(p + 112);
    const uint32_t descIndex = LoadLE32(p + 136);
    const uint32_t descLength = LoadLE32(p + 140);
    // A checkpoint area kept in a tree (top bit of the base) is not followed.
    if (descBlocks == 0 || descLength == 0 || (descBase >> 63) != 0)
        return false;
    // The checkpoint area is a ring, so the newest checkpoint may wrap round its end. With base 1,
    // 8 blocks, index 6 and length 4, the last block is 1 + (6 + 4 - 1) % 8 = 2.
    const uint64_t last = descBase + (static_cast<uint64_t>(descIndex) + descLength - 1) % descBlocks;
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    const long long perBlock = std::max<long long>(1, kApfsBlock / sectorSize);
    // The named block must lie between this one and the disk's end; block 0 would be the
    // superblock itself.
    if (last == 0 || last >= static_cast<uint64_t>((m_nDiskSectors - s) / perBlock))
        return false;
    std::vector<unsigned char> block(static_cast<size_t>(std::max(kApfsBlock, sectorSize)));
    if (Read(s + static_cast<long long>(last) * perBlock, block.data(), static_cast<unsigned int>(kApfsBlock)) <= 0)
        return false;
    // Magic, checksum, transaction id and container uuid must all agree, so a stale superblock
    // left by an older transaction or another container does not confirm block 0.
    return std::memcmp(block.data() + 32, "NXSB", 4) == 0 && VerifyBlock(block.data(), kApfsBlock)
           && LoadLE64(block.data() + 16) == LoadLE64(p + 16) && std::memcmp(block.data() + 72, p + 72, 16) == 0;
}

void QSearchVolumeThread::ApfsVolumeSuperblock(const unsigned char* p, long long s)
{
    const uint64_t oid = LoadLE64(p + 8);
    const uint64_t xid = LoadLE64(p + 16);
    const uint32_t index = LoadLE32(p + 36);
    const unsigned char* uuid = p + 240;
    // Every transaction writes the volume superblock anew, and the older
    // copies stay in blocks the walk meets first: only the newest names
    // the object map that places the volume's present trees.
    auto known = std::find_if(m_volumeFinds.begin(), m_volumeFinds.end(), [&](const VolumeFind& find) {
        return find.oid == oid && find.entry.dwVolumeIndex == index && std::memcmp(find.uuid, uuid, sizeof find.uuid) == 0;
    });
    // An equal or newer find stays: with transaction 120 known, 118 is skipped. A newer one must
    // also verify before it may replace a good find.
    if (known != m_volumeFinds.end() && (known->xid >= xid || !VerifyBlock(p, kApfsBlock)))
        return;
    // The walk's buffer holds the whole block past any sector of a chunk.
    const QByteArray block(reinterpret_cast<const char*>(p), static_cast<int>(kApfsBlock));
    _APFSVolumeEntry* entry = EntryFromVolumeSuperblock(block, 0, kApfsBlock);
    if (!entry)
        return;
    VolumeFind find{};
    // The entry is heap memory owned here, so its bytes are copied and it is freed at once; pNext
    // is cleared because the copy belongs to no list.
    std::memcpy(&find.entry, entry, sizeof find.entry);
    std::free(entry);
    find.entry.pNext = nullptr;
    find.sector = static_cast<unsigned long long>(s);
    find.oid = oid;
    find.xid = xid;
    std::memcpy(find.uuid, uuid, sizeof find.uuid);
    // The iterator is still valid because nothing has changed m_volumeFinds since the search.
    if (known != m_volumeFinds.end())
        *known = find;
    else
        m_volumeFinds.push_back(find);
}

void QSearchVolumeThread::ProcessforAPFSLostVolume()
{
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    const long long perBlock = std::max<long long>(1, kApfsBlock / sectorSize);
    std::vector<unsigned char> block(static_cast<size_t>(std::max(kApfsBlock, sectorSize)));
    long long C = 0;
    unsigned long long blockCount = 0;
    // A confirmed block 0 gives the container's start directly, so it is preferred to the estimate
    // from checkpoint copies.
    const auto zero = std::find_if(m_containers.begin(), m_containers.end(),
                                   [](const ContainerFind& find) { return find.blockZero; });
    if (zero != m_containers.end()) {
        C = static_cast<long long>(zero->sector);
        blockCount = zero->blockCount;
    } else {
        // The checkpoint area holds superblock copies two blocks apart; the
        // third such pair is taken to be in it.
        const ContainerFind* e = nullptr;
        int pairs = 0;
        for (size_t i = 0; i + 1 < m_containers.size(); ++i) {
            // Neighbours in the order found are compared. With 8 sectors to a block and
            // superblocks at 1000, 1016, 1032 and 1048, the third pair starts at 1032.
            if (m_containers[i + 1].sector - m_containers[i].sector == static_cast<unsigned long long>(2 * perBlock)
                && ++pairs == 3) {
                e = &m_containers[i];
                break;
            }
        }
        if (!e)
            return;
        // The block after it is a checkpoint object whose id is its block
        // address in the container.
        const long long next = static_cast<long long>(e->sector) + perBlock;
        if (Read(next, block.data(), static_cast<unsigned int>(kApfsBlock)) <= 0)
            return;
        const uint64_t oid = LoadLE64(block.data() + 8);
        // The id cannot exceed the block's own address on the disk, or the container would begin
        // before sector 0.
        if (oid == 0 || oid >= static_cast<uint64_t>(next / perBlock) + 1)
            return;
        // Continuing the example, the block at 1040 with id 6 puts the start at 1040 - 6 * 8 =
        // 992.
        C = next - static_cast<long long>(oid) * perBlock;
        if (C <= 0)
            return;
        blockCount = e->blockCount;
    }
    const long long total = m_nDiskSectors;
    // The block count comes from the disk, so it is compared before it is multiplied; a huge value
    // becomes the disk's size instead of overflowing.
    const long long K = blockCount > static_cast<unsigned long long>(total / perBlock)
                            ? total
                            : static_cast<long long>(blockCount) * perBlock;
    // Both the block 0 find and the checkpoint find point into this list, so it is cleared after
    // their values have been taken.
    m_containers.clear();

    for (VolumeFind& find : m_volumeFinds) {
        _APFSVolumeEntry& entry = find.entry;
        const uint64_t omap = entry.qwOmapOid;
        if (omap == 0 || omap >= static_cast<uint64_t>(total / perBlock))
            continue;
        // The object map is a physical object, whose id equals its block address. Finding that id
        // at the predicted place confirms both the start and that the volume belongs to this
        // container; a volume that fails is dropped with the list below.
        if (Read(C + static_cast<long long>(omap) * perBlock, block.data(), static_cast<unsigned int>(kApfsBlock)) <= 0
            || LoadLE64(block.data() + 8) != omap)
            continue;
        // The sector found becomes a block number within the container: sector 1792 with start 992
        // gives block 100.
        if (find.sector >= static_cast<unsigned long long>(C))
            entry.qwVolumeSuperBlock = (find.sector - static_cast<unsigned long long>(C)) / static_cast<unsigned long long>(perBlock);
        AddApfsLostVolume(entry, C, std::min(K, total));
    }
    // Raised after the loop, so the volumes of one container share a container number.
    ++pApp.m_apfsVol.m_nContainerCounter;
    m_volumeFinds.clear();
}

void QSearchVolumeThread::AddApfsLostVolume(const _APFSVolumeEntry& entry, long long containerStart,
                                            long long containerSectors)
{
    // The name may fill its field without a terminating zero, hence the bounded length.
    const QString volumeName = QString::fromUtf8(entry.szVolumeName, static_cast<int>(strnlen(entry.szVolumeName, sizeof entry.szVolumeName)));
    const bool chip = m_nDiskHardwareEncryption == 16 || m_nDiskHardwareEncryption == 32;
    QString name = volumeName;
    if (!chip && name.isEmpty())
        name = VolumeName("Lost Volume");
    // For the two hardware encryption values tested above, the record covers the whole disk from
    // sector 0 instead of the container's own range.
    const long long start = chip ? 0 : containerStart;
    const long long count = chip ? m_nDiskSectors : containerSectors;
    tagDriveInfo* record = AddLostRecord(name, "APFS", chip ? 7 : 6, static_cast<unsigned long long>(start), count, count);
    if (!record)
        return;
    if (chip) {
        record->bHardwareEncryption = m_nDiskHardwareEncryption;
        const QString mount = LostApfsMountPath(volumeName, pApp.m_nBootMode == 32);
        record->dwMountPointLength = PutUtf16(record->wszMountPoint, 260, mount);
    }
    const uint32_t container = pApp.m_apfsVol.m_nContainerCounter;
    record->bAPFSVolume = 1;
    record->dwAPFSVolume = entry.dwVolumeIndex;
    record->dwAPFSContainer = container;
    std::memcpy(&record->APFSVolumeEntry, &entry, sizeof entry);
    // Set after the copy, which would otherwise overwrite it with the entry's own value.
    record->APFSVolumeEntry.dwContainerId = container;
    ++m_nVolumeNumber;
    if (!m_pFirstLost)
        m_pFirstLost = record;
    emit ShowSearchVolume(pApp.m_nLostVolumeCount);
}

// Gives the path where macOS mounts a volume of this name. The names in the table match without
// regard to case, so "data" gives /System/Volumes/Data, while "Photos" gives /Volumes/Photos. In a
// recovery boot the table is passed over and "Data" becomes /Volumes/Data.
QString QSearchVolumeThread::LostApfsMountPath(const QString& name, bool recoveryBoot)
{
    if (!recoveryBoot) {
        static const struct
        {
            const char* name;
            const char* path;
        } system[] = {
            {"Data", "/System/Volumes/Data"},       {"VM", "/System/Volumes/VM"},
            {"xART", "/System/Volumes/xarts"},      {"Update", "/System/Volumes/Update"},
            {"Recovery", "/System/Volumes/Recovery"}, {"iSCPreboot", "/System/Volumes/iSCPreboot"},
            {"Preboot", "/System/Volumes/Preboot"}, {"Hardware", "/System/Volumes/Hardware"},
            {"Macintosh HD", "/System/Volumes/Data"},
        };
        for (const auto& row : system) {
            if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
                return QLatin1String(row.path);
        }
    }
    return QStringLiteral("/Volumes/") + name;
}
