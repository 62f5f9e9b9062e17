// NTFS FILE records met by another engine's deep scan in its free space.
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FolderRecords.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"
#include "recovery/results/tagNTDIR.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace {

// Also the record length assumed when the update-sequence array gives none.
constexpr size_t kSmallestRecordBytes = 1024;
// Sets the size of the stack copy each record is parsed in, so a record length must not exceed it.
constexpr size_t kLargestRecordBytes = 4096;
constexpr unsigned long kNtfsRoot = 5;
// Parent id given to whatever lay directly in the old root, in place of record number 5.
constexpr unsigned long kNtfsFoldersId = 0xFFFFFE;
constexpr unsigned int kMaxVotes = 25;

// Entry flags of a record: its data's kind, and deleted when not in use.
uint8_t RecordFlags(const unsigned char* record, const tagRoffset& r)
{
    // With `r` still zeroed, as when its parser failed, neither kind is set.
    uint8_t flags = r.bCompression == 1 ? EntryFlag::RunListState : r.bCompression == 2 ? EntryFlag::Encrypted : 0;
    // Bit 0 of the flags at 0x16 is set while the record is in use.
    if (!(record[0x16] & 0x01))
        flags |= EntryFlag::Deleted;
    return flags;
}

// The record's long name, else its short one; empty for none or ".".
QString ListedName(NTFileSys& ntfs, unsigned char* record)
{
    QString text;
    if (!ntfs.RecordName(record, &text))
        return QString();
    // "." is the name the root directory gives itself.
    return text == QLatin1String(".") ? QString() : text;
}

}  // namespace

// Turns each record slot of one scanned sector into a folder in the target's tree or a file entry,
// and keeps a ref to the record in `state.records`. Cluster-size votes and the numbers already
// listed also gather in `state`, so the same one has to be passed for the whole scan.
void NTFileSys::TakeForeignRecords(ForeignNtfsRecords& state, ForeignNtfsTarget& target, long long sector,
                                   unsigned char* data, size_t available)
{
    if (!pApp.m_pNTFileSys)
        return;
    // The global engine is used for its parsers; the geometry set on it here stays set after the
    // call.
    NTFileSys& ntfs = *pApp.m_pNTFileSys;
    // A record is as long as its update-sequence array says: 1024 bytes, or
    // the 2048- or 4096-byte sector of a volume of such sectors.
    const size_t recordBytes = NtfsRecord::RecordBytesOf(data) ? NtfsRecord::RecordBytesOf(data) : kSmallestRecordBytes;
    // The record parsers bound sizes by the volume they lie on.
    ntfs.m_nSectorMultiplier = state.sectorMultiplier;
    ntfs.m_nVolumeSectors = state.volumeSectors;
    ntfs.m_nRecordBytes = static_cast<unsigned int>(recordBytes);
    const size_t sectorBytes = static_cast<size_t>(state.sectorMultiplier ? state.sectorMultiplier : 1) * 512;
    // A 4096-byte sector holds four 1024-byte records; a 512-byte one gives 0, raised to 1, and
    // the record then runs on into the next sector, which `available` must cover.
    const size_t slotCount = std::max<size_t>(sectorBytes / recordBytes, 1);
    const unsigned long long volumeBytes = static_cast<unsigned long long>(std::max<long long>(state.volumeSectors, 0))
                                           * state.sectorMultiplier * 512;
    for (size_t slot = 0; slot < slotCount && (slot + 1) * recordBytes <= available; ++slot) {
        // The parsers repair the record in place: they work on a copy.
        unsigned char record[kLargestRecordBytes];
        std::memcpy(record, data + slot * recordBytes, recordBytes);
        const unsigned long own = LoadLE32(record + 0x2C);
        unsigned long parent = 0;
        ntfs.GetParentId(record, &parent);
        // With the in-use bit masked off, 3 (live) and 2 (deleted) both give 2, a folder; 1 gives
        // 0, a file.
        const bool folder = (record[0x16] & ~0x01) == 2;
        const unsigned long long id = target.NextId();
        NtfsRecordRef ref{};
        ref.Sector = static_cast<uint64_t>(sector);
        ref.Offset = static_cast<uint16_t>(slot * recordBytes);
        ref.Id = static_cast<uint32_t>(id);
        ref.ParentRecord = static_cast<uint32_t>(parent);
        ref.OwnRecord = own;
        ref.NotFolder = folder ? 0 : 1;
        ref.Handled = parent == 0 || folder ? 1 : 0;
        unsigned long dates[4] = {};
        ntfs.FindDateTimeBytes(record, &dates[0], &dates[1], &dates[2], &dates[3]);
        tagRoffset r{};

        if (folder && own != kNtfsRoot && parent != 0) {
            // The first record met for a folder number stays; later ones add neither a folder nor
            // a ref.
            if (target.Tree().FindInNewDirList(own, 2))
                continue;
            // The call also fills `r`, which RecordFlags reads below, so it has to come first.
            QString name = ntfs.CalculateRoffsetOfDir(record, &r) ? ListedName(ntfs, record) : QString::number(id);
            if (name.isEmpty())
                continue;
            if (name.size() > 259)
                name = QString::number(id);
            const FolderDates folderDates{dates[0], dates[1], dates[2], dates[3]};
            target.Tree().AddFolder(NewFolderRecord(id, own, parent == kNtfsRoot ? kNtfsFoldersId : parent,
                                                    folderDates, RecordFlags(record, r), name, 2));
            state.records.push_back(ref);
            continue;
        }
        // Without a usable data attribute no entry is listed, but a file's ref is still kept.
        if (!ntfs.CalculateRoffset(record, &r)) {
            if (own != kNtfsRoot && !folder)
                state.records.push_back(ref);
            continue;
        }
        long long size = 0;
        // The content length is the four bytes at 0x10 of the attribute, so 0x14 bytes must lie
        // inside the record.
        if (r.bResident == 1 && r.wPosition + 0x14u <= recordBytes)
            size = LoadLE32(record + r.wPosition + 0x10);
        else
            size = ntfs.DataAttributeLength(record);
        if (size == 0 && r.wPosition != 0 && r.bResident != 1)
            ntfs.GetSizeFromRunInfo(record, &size, &r);
        QString name = ListedName(ntfs, record);
        // A size beyond the whole volume marks a damaged record: it gets neither entry nor ref.
        if (size < 0 || static_cast<unsigned long long>(size) > volumeBytes || name.isEmpty())
            continue;
        if (name.size() > 259)
            name = QString::number(id);
        tagNTDIR e;
        std::memset(&e, 0, sizeof e);
        e.qwEntryId = id;
        // The old root's files stand beside its folders.
        e.qwParentId = parent == kNtfsRoot ? kNtfsFoldersId : parent;
        // Sector and slot together lead back to the record.
        e.qwStartLocation = static_cast<uint64_t>(sector);
        e.bRecordSlot = static_cast<uint8_t>(slot);
        e.bFileSystem = 2;
        e.qwDataAreaStart = kNtfsRecordFromOtherEngine;
        e.qwCreateDate = dates[0];
        e.qwCreateTime = dates[1];
        e.qwModifyDate = dates[2];
        e.qwModifyTime = dates[3];
        e.bAttributes = 0x20;
        e.bEntryFlags = RecordFlags(record, r);
        e.llFileSize = size;
        // A file's allocated clusters against its size vote for the former
        // volume's cluster size.
        if (state.votes < kMaxVotes && size != 0 && r.bResident != 1) {
            unsigned long firstCluster = 0;
            // `n` is the allocation if a cluster were one sector. With 512-byte sectors, 10
            // clusters give 5120; a size of 40960 equals 5120 << 3, a vote for 8 sectors per
            // cluster. Only files that fill their clusters exactly can vote.
            const unsigned long long n = ntfs.GetNumberOfClustersInMFT(record, &r, &firstCluster)
                                         * static_cast<unsigned long long>(state.sectorMultiplier) * 512;
            for (unsigned int k = 0; k < 9 && n; ++k)
                if (static_cast<unsigned long long>(size) == n << k) {
                    ++state.clusterVotes[k];
                    ++state.votes;
                    break;
                }
        }
        // A record number listed before adds no second entry, though its ref is still kept below.
        if (FirstListingOfRecord(state.mirroredListed, own))
            target.AddFilesEntry(&e, name.data());
        if (own != kNtfsRoot && !folder)
            state.records.push_back(ref);
    }
}
