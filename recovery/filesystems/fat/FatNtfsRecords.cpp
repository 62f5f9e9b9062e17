/*
 * Lists the files and folders of NTFS records met on a FAT volume. TakeNtfsSector copies out each
 * 1024-byte record and passes the ones that prove to be FILE records to TakeNtfsRecord, which
 * parses them with the NTFileSys object held by pApp. Folders go into m_tree and files through
 * AddFilesEntry. Along the way the records are noted in a growing table, possible MFT starts are
 * collected, and file sizes vote for the NTFS cluster size that the handover of files relies on.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned int kRecordBytes = 1024;
constexpr unsigned long kNtfsRoot = 5;
constexpr unsigned long kNtfsFolders = 0xFFFFFE;
constexpr int kMaxVotes = 25;
constexpr size_t kMaxMftStarts = 16;
constexpr unsigned long long kTableStart = 10ull << 20;
constexpr unsigned long long kTableGrowth = 2ull << 20;

// Entry flags of a record from its data's compression: 0x02 compressed, 0x08 encrypted.
uint8_t CompressionFlags(uint8_t compression)
{
    return compression == 1 ? 0x02 : compression == 2 ? 0x08 : 0x00;
}

// Takes over `name`: the characters are copied, at most 255 of them, and the buffer is released
// with std::free, so the caller must not use it again. Null gives an empty string.
QString Text(QChar* name)
{
    QString text;
    if (name) {
        text = QString(name, static_cast<int>(NTFileSys::GetQCharLen(name))).left(255);
        std::free(name);
    }
    return text;
}

}  // namespace

NTFileSys& CDosPartition::NtfsParser()
{
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    NTFileSys& ntfs = *pApp.m_pNTFileSys;
    // The geometry is written once per volume, not for each record.
    if (!m_bNtfsParserSet) {
        // The records are 1024 bytes, read on this volume's geometry.
        ntfs.m_nSectorMultiplier = m_nSectorMultiplier;
        ntfs.m_nVolumeSectors = m_nTotalSectors;
        ntfs.m_nRecordBytes = kRecordBytes;
        ntfs.m_bHasAttributeList = 0;
        m_bNtfsParserSet = true;
    }
    return ntfs;
}

void CDosPartition::AppendNtfsRecordRef(long long sector, unsigned int offset, unsigned long id, unsigned long parent,
                                        unsigned long own, bool notFolder)
{
    const unsigned long long used = m_nNtfsRecordCount * sizeof(NtfsRecordRef);
    // Room for two refs is demanded although one is written, so a zeroed ref stays behind the last
    // one.
    if (!m_pNtfsRecordTable || used + 2 * sizeof(NtfsRecordRef) > m_nNtfsTableBytes) {
        // One record per 512 bytes of the volume at most.
        const unsigned long long bound = (static_cast<unsigned long long>(m_nTotalSectors) * SectorBytes() / 512 + 2)
                                         * sizeof(NtfsRecordRef);
        const unsigned long long grown = m_pNtfsRecordTable ? m_nNtfsTableBytes + kTableGrowth : kTableStart;
        const unsigned long long size = grown < bound ? grown : bound;
        // A table already at its bound stays as it is and the record goes unnoted. A volume of
        // 1000 sectors of 512 bytes is bounded at 1002 refs.
        if (size <= m_nNtfsTableBytes)
            return;
        // The old table is freed only after its refs are copied, so a failed allocation costs just
        // this one ref.
        auto* bigger = static_cast<NtfsRecordRef*>(std::calloc(1, size));
        if (!bigger)
            return;
        if (m_pNtfsRecordTable)
            std::memcpy(bigger, m_pNtfsRecordTable, used);
        std::free(m_pNtfsRecordTable);
        m_pNtfsRecordTable = bigger;
        m_nNtfsTableBytes = size;
    }
    NtfsRecordRef& ref = m_pNtfsRecordTable[m_nNtfsRecordCount++];
    ref.Sector = static_cast<uint64_t>(sector);
    ref.Offset = static_cast<uint16_t>(offset);
    ref.Id = static_cast<uint32_t>(id);
    ref.ParentRecord = static_cast<uint32_t>(parent);
    ref.OwnRecord = static_cast<uint32_t>(own);
    ref.NotFolder = notFolder ? 1 : 0;
}

void CDosPartition::TakeNtfsRecord(long long sector, unsigned int slot, unsigned char* record)
{
    NTFileSys& ntfs = NtfsParser();
    // The header holds the record's own MFT number at byte 44.
    const unsigned long own = LoadLE32(record + 44);
    unsigned long parent = 0;
    ntfs.GetParentId(record, &parent);
    const auto id = static_cast<unsigned long>(m_nNextId++);
    const uint8_t flags = record[22];
    // Bit 0x01 means in use and 0x02 a directory: flags 3 is a live folder, 2 a deleted one, 1 a
    // live file, 0 a deleted one.
    const bool folder = (flags & ~0x01) == 2;
    const bool inUse = (flags & ~0x02) != 0;
    // `parent` keeps its 0 when no parent is found. The id is already spent by then, so ids can
    // have gaps.
    if (parent == 0)
        return;
    // Records 0 and 1 are $MFT and $MFTMirr, so the first cluster of their data tells where an MFT
    // or its mirror begins. Each pair of record and cluster is kept once.
    if ((own == 0 || own == 1) && m_ntfsMftStarts.size() < kMaxMftStarts) {
        const unsigned long cluster = ntfs.DataClusterOfRecord(record);
        const NtfsMftStart start{static_cast<uint32_t>(own), cluster};
        if (cluster != 0
            && std::none_of(m_ntfsMftStarts.begin(), m_ntfsMftStarts.end(), [&](const NtfsMftStart& s) {
                   return s.ownRecord == start.ownRecord && s.cluster == start.cluster;
               }))
            m_ntfsMftStarts.push_back(start);
    }
    unsigned long createHi = 0, createLo = 0, modHi = 0, modLo = 0;
    ntfs.FindDateTimeBytes(record, &createHi, &createLo, &modHi, &modLo);

    if (folder) {
        // Kind 2 keeps MFT record numbers apart from FAT start clusters, which are looked up as
        // kind 1. A folder record met a second time is dropped here.
        if (_FindInNewDirList(own, 2))
            return;
        tagRoffset r{};
        QString name;
        uint8_t entryFlags = 0;
        if (ntfs.CalculateRoffsetOfDir(record, &r)) {
            name = Text(ntfs.GetLFN(record));
            if (name.isEmpty())
                name = Text(ntfs.GetShortFileName(record));
            entryFlags = CompressionFlags(r.bCompression);
        }
        // The old root ("."): its folders and files go straight into
        // "NTFS Folders".
        if (name == QLatin1String("."))
            return;
        // A folder without a usable name is named by its id.
        if (name.isEmpty())
            name = QString::number(id);
        if (!inUse)
            entryFlags |= 0x01;
        const FolderDates dates{createHi, createLo, modHi, modLo};
        // Children of the root, record 5, hang under the "NTFS Folders" id. Any other parent is an
        // MFT record number, not an id given out here; the ref appended next ties this folder's id
        // to its own record number.
        m_tree.AddFolder(NewFolderRecord(id, own, parent == kNtfsRoot ? kNtfsFolders : parent, dates, entryFlags, name, 2));
        AppendNtfsRecordRef(sector, slot * kRecordBytes, id, parent, own, false);
        return;
    }

    tagRoffset r{};
    // A record without usable data is not listed as a file, but its ref is kept, except for the
    // root's.
    if (!ntfs.CalculateRoffset(record, &r)) {
        if (own != kNtfsRoot)
            AppendNtfsRecordRef(sector, slot * kRecordBytes, id, parent, own, true);
        return;
    }
    tagNTDIR entry;
    std::memset(&entry, 0, sizeof entry);
    entry.bEntryFlags = CompressionFlags(r.bCompression) | (inUse ? 0 : 0x01);
    entry.bAttributes = 0x20;
    long long size = 0;
    // A resident attribute has its 16-bit length at byte 16. The check allows positions up to
    // 1006, whose length lies in bytes 1022 and 1023, the last of the record.
    if (r.bResident && r.wPosition && r.wPosition + 18u <= kRecordBytes) {
        size = LoadLE16(record + r.wPosition + 16);
    } else {
        size = ntfs.DataAttributeLength(record);
        if (size == 0 && r.wPosition) {
            // The walk gets a copy because `r` is needed unchanged for the cluster vote below.
            tagRoffset walk = r;
            ntfs.GetSizeFromRunInfo(record, &size, &walk);
        }
    }
    // A size below zero or beyond the whole volume marks a damaged record, which is dropped
    // without a ref.
    if (size < 0 || static_cast<unsigned long long>(size) > static_cast<unsigned long long>(m_nTotalSectors) * SectorBytes())
        return;
    QString name = Text(ntfs.GetLFN(record));
    if (name.isEmpty())
        name = Text(ntfs.GetShortFileName(record));
    // Unlike a folder, a file without a name is dropped, not named by its id.
    if (name.isEmpty() || name == QLatin1String("."))
        return;
    entry.qwEntryId = id;
    entry.qwParentId = parent == kNtfsRoot ? kNtfsFolders : parent;
    entry.bRecordSlot = static_cast<uint8_t>(slot);
    // This is the sector of the FILE record, not of the file's data; together with the slot it
    // locates the record again.
    entry.qwStartLocation = static_cast<uint64_t>(sector);
    entry.bFileSystem = 2;
    entry.qwDataAreaStart = kNtfsFolders;
    entry.llFileSize = size;
    entry.qwCreateDate = createHi;
    entry.qwCreateTime = createLo;
    entry.qwModifyDate = modHi;
    entry.qwModifyTime = modLo;

    // The file's allocated clusters against its size vote for the NTFS cluster size.
    if (size != 0 && m_nNtfsVotes < kMaxVotes) {
        tagRoffset walk = r;
        unsigned long first = 0;
        const unsigned long clusters = ntfs.GetNumberOfClustersInMFT(record, &walk, &first);
        for (int k = 0; k <= 8; ++k) {
            // Only a size that fills its clusters exactly can vote. With 512-byte sectors, 8192
            // bytes in 2 clusters match at k = 3, which gives 8 sectors per cluster.
            if (static_cast<unsigned long long>(size)
                == static_cast<unsigned long long>(clusters) * SectorBytes() * (1ull << k)) {
                ++m_nSizeVotes[k];
                m_nNtfsSectorsPerCluster = static_cast<unsigned short>(1u << k);
                ++m_nNtfsVotes;
                break;
            }
        }
    }
    // The vote comes first so that the handover already sees a cluster size this file has settled.
    // A record listed before is not handed over again, yet its ref is still noted.
    if (FirstListingOfRecord(m_nNtfsMirroredListed, own))
        AddFilesEntry(&entry, name.data());
    if (own != kNtfsRoot)
        AppendNtfsRecordRef(sector, slot * kRecordBytes, id, parent, own, true);
}

// Returns how many sectors the caller may step over: 2 when a record spans two 512-byte sectors,
// otherwise 1.
unsigned int CDosPartition::TakeNtfsSector(long long sector, const unsigned char* data, const unsigned char* end,
                                           int descriptor)
{
    const unsigned int sectorBytes = SectorBytes();
    // Larger sectors hold several records: a multiplier of 8, for 4096 bytes, gives 4 slots.
    const unsigned int records = m_nSectorMultiplier < 2 ? 1 : m_nSectorMultiplier / 2;
    std::vector<unsigned char> record(kRecordBytes);
    for (unsigned int r = 0; r < records && !pApp.m_bStopProcess; ++r) {
        const unsigned char* at = data + static_cast<size_t>(r) * kRecordBytes;
        // `data` is read-only here, so each record is parsed in a buffer of its own.
        if (at + kRecordBytes <= end) {
            std::memcpy(record.data(), at, kRecordBytes);
        } else {
            // A record running past the cluster buffer: both its sectors are read.
            std::fill(record.begin(), record.end(), 0);
            if (!ReadChunk(descriptor, sector, record.data(), kRecordBytes / sectorBytes))
                continue;
        }
        if (NtfsRecord::IsFileRecord(record.data()))
            TakeNtfsRecord(sector, r, record.data());
    }
    // A 1024-byte record covers two 512-byte sectors.
    return m_nSectorMultiplier < 2 ? 2 : 1;
}
