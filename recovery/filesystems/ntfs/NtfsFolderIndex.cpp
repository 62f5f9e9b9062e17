// The quick scan reads the MFT in windows and links files to their folders
// by the parent each record names. A record that cannot be read names no
// parent, so the folder it was in is found through the folder indexes
// instead, and named at the scan's end as read in part. The deep scan reads
// the MFT by its runs as well; the records in the sectors it could not read
// are sought in the indexes the same way.
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kIndexEntryHeader = 16;
constexpr uint32_t kLastEntry = 2;
constexpr uint32_t kIndexNodeInBlock = 0x18;   // the node header in an "INDX" block

// Whether the entries of the index node whose header is at `node` (with
// `bytes` available from there) refer to one of `records`.
bool NodeListsAny(const unsigned char* node, uint32_t bytes, const QSet<unsigned long>& records)
{
    if (bytes < 8)
        return false;
    const uint32_t end = std::min(bytes, LoadLE32(node + 4));
    for (uint32_t pos = LoadLE32(node); pos + kIndexEntryHeader <= end;) {
        const unsigned char* entry = node + pos;
        if (LoadLE32(entry + 12) & kLastEntry)
            return false;
        if (records.contains(static_cast<unsigned long>(LoadLE64(entry) & 0xFFFFFFFFFFFFULL)))
            return true;
        const uint32_t length = LoadLE16(entry + 8);
        if (length < kIndexEntryHeader)
            return false;
        pos += length;
    }
    return false;
}

}  // namespace

void NTFileSys::ReadMftWindow(long long sector, unsigned long count, unsigned char* buffer,
                              unsigned long long firstRecord, unsigned long long firstRecordPos,
                              QSet<unsigned long>& unreadableRecords)
{
    const auto read = [this](long long at, unsigned long sectors, unsigned char* into) {
        return ReadSectors(at, sectors, into, m_hDevice);
    };
    std::vector<bool> unreadable;
    ReadDirectorySectorsAround(read, sector, count, SectorBytes(), buffer, unreadable);
    pApp.m_nBadSectorCount += static_cast<unsigned long long>(std::count(unreadable.begin(), unreadable.end(), true));
    const unsigned long long windowBytes = static_cast<unsigned long long>(count) * SectorBytes();
    for (unsigned long long pos = firstRecordPos, record = firstRecord; pos < windowBytes;
         pos += m_nRecordBytes, ++record) {
        const unsigned long long last = std::min(pos + m_nRecordBytes, windowBytes) - 1;
        for (unsigned long long s = pos / SectorBytes(); s <= last / SectorBytes(); ++s)
            if (unreadable[s]) {
                unreadableRecords.insert(static_cast<unsigned long>(record));
                break;
            }
    }
}

void NTFileSys::NameFoldersListing(const QSet<unsigned long>& records)
{
    if (records.isEmpty())
        return;
    // A folder's id is its record's number for the quick scan, one of the
    // deep scan's own for it: its index is in the record it was read from.
    std::vector<std::pair<unsigned long, unsigned long>> folders{{Ntfs::kRootId, Ntfs::kRootId}};
    for (const MyNTDirList* f = m_tree.m_folders.head; f; f = f->pNext)
        if (f->bKind == 2 && !(f->bDataFlags & EntryFlag::Deleted))
            folders.emplace_back(static_cast<unsigned long>(f->qwId), static_cast<unsigned long>(f->qwCluster));
    for (const auto& [folder, record] : folders)
        if (IndexListsAny(record, records))
            m_tree.m_unreadableFolders.insert(folder);
}

QSet<unsigned long> NTFileSys::RecordsOverUnreadableSectors() const
{
    QSet<unsigned long> lost;
    const std::set<long long>& unreadable = m_tree.m_unreadableSectors;
    if (unreadable.empty() || !m_pMftRunTable || m_nRecordBytes == 0)
        return lost;
    const unsigned long long sectorBytes = SectorBytes();
    const unsigned long long records = m_nMftSectors * sectorBytes / m_nRecordBytes;
    unsigned long long streamPos = 0;
    ForEachMftRun(false, [&](long long first, unsigned long long runSectors) {
        if (first >= 0) {
            for (auto it = unreadable.lower_bound(first);
                 it != unreadable.end() && *it < first + static_cast<long long>(runSectors); ++it) {
                const unsigned long long pos = streamPos + static_cast<unsigned long long>(*it - first) * sectorBytes;
                for (unsigned long long r = pos / m_nRecordBytes; r * m_nRecordBytes < pos + sectorBytes; ++r)
                    if (r >= Ntfs::kFirstUserRecord && r < records)
                        lost.insert(static_cast<unsigned long>(r));
            }
        }
        streamPos += runSectors * sectorBytes;
        return true;
    });
    return lost;
}

bool NTFileSys::IndexListsAny(unsigned long folder, const QSet<unsigned long>& records)
{
    std::vector<unsigned char> unit(UnitBytes());
    unsigned int offset = 0;
    if (!ReadRecordByNumber(folder, unit.data(), &offset))
        return false;
    unsigned char* rec = unit.data() + offset;
    if (!NtfsRecord::Fixup(rec, RecordLimit()))
        return false;
    const uint32_t limit = NtfsRecord::Limit(rec, RecordLimit());
    NtfsRecord::AttributeWalker walker(rec, limit);
    NtfsRecord::Attribute a;
    uint32_t blockBytes = 0;
    while (walker.Next(a)) {
        if (a.type == Ntfs::kIndexRoot && a.resident) {
            uint32_t length = 0;
            const unsigned char* root = NtfsRecord::ResidentContent(rec, limit, a, &length);
            if (!root || length < 16 + 16)
                continue;
            blockBytes = LoadLE32(root + 8);
            if (NodeListsAny(root + 16, length - 16, records))
                return true;
            continue;
        }
        if (a.type != Ntfs::kIndexAllocation || a.resident || blockBytes < SectorBytes()
            || blockBytes % SectorBytes() != 0 || blockBytes > (1u << 16))
            continue;
        // The index blocks, run by run.
        std::vector<unsigned char> block(blockBytes);
        const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * SectorBytes();
        // A damaged run list can claim clusters far past the volume: only
        // those on it are read.
        const unsigned long long volumeClusters =
            m_nVolumeSectors > 0 ? static_cast<unsigned long long>(m_nVolumeSectors) / m_nSectorsPerCluster : 0;
        NtfsRecord::Run run;
        int64_t start = 0;
        for (uint32_t pos = a.pos + LoadLE16(rec + a.pos + 0x20), next = 0;
             pos < a.pos + a.length && NtfsRecord::RunAt(rec, limit, pos, run, next); pos = next) {
            start = Ntfs::RunStart(start, run.field, run.width, 0);
            if (run.width == 0 || start < 0 || static_cast<unsigned long long>(start) >= volumeClusters)
                continue;
            const unsigned long long runBytes =
                std::min<unsigned long long>(run.length, volumeClusters - static_cast<unsigned long long>(start))
                * clusterBytes;
            for (unsigned long long at = 0; at + blockBytes <= runBytes; at += blockBytes) {
                const long long sector = start * m_nSectorsPerCluster + static_cast<long long>(at / SectorBytes());
                if (!ReadSectors(sector, blockBytes / SectorBytes(), block.data(), 0)
                    || std::memcmp(block.data(), "INDX", 4) != 0 || !NtfsRecord::FixupStrides(block.data(), blockBytes))
                    continue;
                if (NodeListsAny(block.data() + kIndexNodeInBlock, blockBytes - kIndexNodeInBlock, records))
                    return true;
            }
        }
    }
    return false;
}
