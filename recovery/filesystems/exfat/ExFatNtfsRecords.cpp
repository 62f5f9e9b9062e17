#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/tagNTDIR.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kRecordBytes = 1024;
constexpr unsigned long kNtfsRoot = 5;
constexpr unsigned long kNtfsFoldersId = 0xFFFFFE;
constexpr unsigned int kMaxVotes = 25;

// Entry flags of a record: its data's kind, and deleted when not in use.
uint8_t RecordFlags(const unsigned char* record, const tagRoffset& r)
{
    uint8_t flags = r.bCompression == 1 ? EntryFlag::RunListState : r.bCompression == 2 ? EntryFlag::Encrypted : 0;
    if (!(record[0x16] & 0x01))
        flags |= EntryFlag::Deleted;
    return flags;
}

// The record's long name, else its short one; empty for none or ".".
QString RecordName(NTFileSys& ntfs, unsigned char* record)
{
    QChar* name = ntfs.GetLFN(record);
    if (!name)
        name = ntfs.GetShortFileName(record);
    if (!name)
        return QString();
    const QString text(name, static_cast<int>(NTFileSys::GetQCharLen(name)));
    std::free(name);
    return text == QLatin1String(".") ? QString() : text;
}

}  // namespace

void CexFAT::TakeNtfsRecords(long long sector, unsigned char* data, size_t available)
{
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    NTFileSys& ntfs = *pApp.m_pNTFileSys;
    if (m_nNtfsRecordCount == 0 && m_ntfsRecords.empty()) {
        // The record parsers bound sizes by the volume they belong to.
        ntfs.m_nSectorMultiplier = m_nSectorMultiplier;
        ntfs.m_nVolumeSectors = m_nTotalSectors;
    }
    const unsigned int slotCount = m_nSectorMultiplier / 2 ? m_nSectorMultiplier / 2 : 1;
    const unsigned long long volumeBytes = static_cast<unsigned long long>(std::max<long long>(m_nTotalSectors, 0))
                                           * SectorBytes();
    for (unsigned int slot = 0; slot < slotCount && (slot + 1) * kRecordBytes <= available; ++slot) {
        // The parsers repair the record in place: they work on a copy.
        unsigned char record[kRecordBytes];
        std::memcpy(record, data + slot * kRecordBytes, kRecordBytes);
        const unsigned long own = LoadLE32(record + 0x2C);
        unsigned long parent = 0;
        ntfs.GetParentId(record, &parent);
        const bool folder = (record[0x16] & ~0x01) == 2;
        const unsigned long long id = m_nNextId++;
        NtfsRecordRef ref{};
        ref.Sector = static_cast<uint64_t>(sector);
        ref.Offset = static_cast<uint16_t>(slot * kRecordBytes);
        ref.Id = static_cast<uint32_t>(id);
        ref.ParentRecord = static_cast<uint32_t>(parent);
        ref.OwnRecord = own;
        ref.NotFolder = folder ? 0 : 1;
        ref.Handled = parent == 0 || folder ? 1 : 0;
        unsigned long dates[4] = {};
        ntfs.FindDateTimeBytes(record, &dates[0], &dates[1], &dates[2], &dates[3]);
        tagRoffset r{};

        if (folder && own != kNtfsRoot && parent != 0) {
            if (m_tree.FindInNewDirList(own, 2))
                continue;
            QString name = ntfs.CalculateRoffsetOfDir(record, &r) ? RecordName(ntfs, record) : QString::number(id);
            if (name.isEmpty())
                continue;
            if (name.size() > 259)
                name = QString::number(id);
            const FolderDates folderDates{dates[0], dates[1], dates[2], dates[3]};
            m_tree.AddFolder(NewFolderRecord(id, own, parent == kNtfsRoot ? kNtfsFoldersId : parent, folderDates,
                                             RecordFlags(record, r), name, 2));
            m_ntfsRecords.push_back(ref);
            continue;
        }
        if (!ntfs.CalculateRoffset(record, &r)) {
            if (own != kNtfsRoot && !folder)
                m_ntfsRecords.push_back(ref);
            continue;
        }
        long long size = 0;
        if (r.bResident == 1 && r.wPosition + 0x14u <= kRecordBytes)
            size = LoadLE32(record + r.wPosition + 0x10);
        else
            ntfs.GetSizeOfDeletedMetaData(record, &size, 0);
        if (size == 0 && r.wPosition != 0 && r.bResident != 1)
            ntfs.GetSizeFromRunInfo(record, &size, &r);
        QString name = RecordName(ntfs, record);
        if (size < 0 || static_cast<unsigned long long>(size) > volumeBytes || name.isEmpty())
            continue;
        if (name.size() > 259)
            name = QString::number(id);
        tagNTDIR e;
        std::memset(&e, 0, sizeof e);
        e.qwEntryId = id;
        e.qwParentId = parent;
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
        if (m_nNtfsVotes < kMaxVotes && size != 0 && r.bResident != 1) {
            unsigned long firstCluster = 0;
            const unsigned long long n = ntfs.GetNumberOfClustersInMFT(record, &r, &firstCluster)
                                         * static_cast<unsigned long long>(SectorBytes());
            for (unsigned int k = 0; k < 9 && n; ++k)
                if (static_cast<unsigned long long>(size) == n << k) {
                    ++m_nNtfsClusterVotes[k];
                    m_nNtfsSectorsPerCluster = static_cast<unsigned short>(1u << k);
                    ++m_nNtfsVotes;
                    break;
                }
        }
        AddFilesEntry(&e, name.data());
        if (own != kNtfsRoot && !folder)
            m_ntfsRecords.push_back(ref);
    }
    m_nNtfsRecordCount = m_ntfsRecords.size();
}

void CexFAT::FindNTFSSpc()
{
    unsigned long long best = 0;
    m_nNtfsSectorsPerCluster = 1;
    for (unsigned int k = 0; k < 8; ++k)
        if (m_nNtfsClusterVotes[k] > best) {
            best = m_nNtfsClusterVotes[k];
            m_nNtfsSectorsPerCluster = static_cast<unsigned short>(1u << k);
        }
    if (m_nNtfsClusterVotes[8] > best)
        m_nNtfsSectorsPerCluster = 256;
}
