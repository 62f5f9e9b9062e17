#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Files below this size do not count towards a lost directory: they are
// passed over, whatever the volume's sector size, so that a folder of small
// files is recognised on 4 KiB-sector volumes as it is on 512-byte ones.
constexpr unsigned long kSmallFileBytes = 512;

}  // namespace

// The lost-directory heuristic: entries until the end mark, at least two
// plausible entries with a sound first cluster, no implausible entry before
// the cluster's last sector.
bool CDosPartition::ClusterIsLostDirectory(const unsigned char* cluster, unsigned long bound)
{
    const size_t sectorBytes = SectorBytes();
    const size_t clusterBytes = m_nSectorsPerCluster * sectorBytes;
    int count = 0;
    for (size_t offset = 0; offset + 32 <= clusterBytes && !pApp.m_bStopProcess; offset += 32) {
        const unsigned char* e = cluster + offset;
        if (e[0] == 0) {
            if (e[1] == 0 && e[2] == 0 && e[3] == 0)
                return false;
            break;
        }
        tagRawDirEntry raw;
        std::memcpy(&raw, e, sizeof raw);
        const unsigned char verdict = VerifyDirEntry(&raw, bound, nullptr);
        if (verdict == 2)
            continue;
        if (verdict == 0) {
            if (offset >= clusterBytes - sectorBytes)
                break;
            return false;
        }
        if (raw.size == 0 || raw.size >= kSmallFileBytes) {
            if (raw.clusterLow < 1 || raw.clusterLow > bound)
                return false;
            if (++count == 3)
                break;
        }
    }
    return count >= 2;
}

void CDosPartition::_Load32BitRoot()
{
    const unsigned long long n = ClusterCount() + 2;
    const unsigned int chunk = m_nSectorMultiplier < 2 ? 16384 : 16384 / m_nSectorMultiplier;
    const unsigned long long perChunk = m_nTotalSectors > 2999 ? qMax<unsigned int>(1, chunk / m_nSectorsPerCluster) : 1;
    emit SetMaxProgressValue(static_cast<unsigned long>(m_nSectorsPerCluster * n));
    if (!m_pClusterMap || m_nClusterMapSize == 0)
        return;
    const int fd = m_bFromImage ? 0 : OpenDisk(pApp.m_strSourcePath);
    if (fd == -1)
        return;
    const size_t clusterBytes = static_cast<size_t>(m_nSectorsPerCluster) * SectorBytes();
    std::vector<unsigned char> buffer(perChunk * clusterBytes);
    // Cluster numbers start at 2, the first cluster of the data area.
    for (unsigned long long q = 2; q < n && !pApp.m_bStopProcess; q += perChunk) {
        emit ProcessInfo(tr("Reading Cluster ") + QString::number(q * m_nSectorsPerCluster) + tr(" of ")
                         + QString::number(n * m_nSectorsPerCluster));
        emit SetProgressValue(static_cast<unsigned long>(q * m_nSectorsPerCluster));
        bool read = false;
        for (unsigned long long c = q; c < q + perChunk && c < n && !pApp.m_bStopProcess; ++c) {
            if (c >= m_nClusterMapSize)
                break;
            if (m_pClusterMap[c])
                continue;
            if (!read) {
                read = true;
                // A chunk that cannot be read is searched as zeros, never as an earlier chunk.
                if (!ReadChunk(fd, GetSectorNoForClusterNo(static_cast<long long>(q)), buffer.data(),
                               static_cast<unsigned int>(perChunk * m_nSectorsPerCluster)))
                    std::fill(buffer.begin(), buffer.end(), 0);
            }
            unsigned char* data = buffer.data() + (c - q) * clusterBytes;
            if (!ClusterIsLostDirectory(data, static_cast<unsigned long>(n)))
                continue;
            AddBrokenFolder(data, c, clusterBytes, static_cast<unsigned long>(n), [this, c](const tagNTDIR& folder, const QChar* folderName) {
                AddDeletedFolder(folder, folderName);
                m_pClusterMap[c] = 1;
            });
        }
    }
    CloseDisk(fd);
}

bool CDosPartition::ReadChunk(int fd, long long sector, unsigned char* buffer, unsigned int count)
{
    // One unreadable sector costs the search that sector, not the chunk: a
    // chunk that fails is read again around it.
    const auto read = [this, fd](long long at, unsigned long sectors, unsigned char* into) {
        return ReadSectors(at, sectors, into, fd);
    };
    std::vector<bool> unreadable;
    const bool any = ReadSectorsAround(read, sector, count, kReadAroundPieceSectors, SectorBytes(), buffer, unreadable);
    NoteUnreadableSectors(sector, unreadable);
    pApp.m_nBadSectorCount += static_cast<unsigned long long>(std::count(unreadable.begin(), unreadable.end(), true));
    return any;
}

CDosPartition::BrokenFolder CDosPartition::ReadBrokenFolder(unsigned char* data, unsigned long long cluster,
                                                            size_t clusterBytes, unsigned long bound)
{
    BrokenFolder broken;
    broken.id = static_cast<unsigned long>(m_nNextId++);
    broken.cluster = cluster;
    QChar name[261];
    for (size_t offset = 0; offset + 32 <= clusterBytes && !pApp.m_bStopProcess; offset += 32) {
        if (data[offset] == 0 || data[offset] == '.')
            break;
        tagNTDIR entry;
        std::memset(&entry, 0, sizeof entry);
        entry.bEntryFlags = 0x01;
        entry.qwParentId = broken.id;
        entry.bFileSystem = 1;
        std::fill(std::begin(name), std::end(name), QChar());
        auto* raw = reinterpret_cast<tagRawDirEntry*>(data + offset);
        if (VerifyDirEntry(raw, bound, nullptr) == 0
            || !FillDirEntry(data, static_cast<unsigned long>(offset), &entry, -1, name, 0, 1))
            continue;
        entry.bFileSystem = 1;
        const bool folder = entry.bAttributes & 0x10;
        if (!folder && entry.qwStartLocation < m_nClusterMapSize)
            m_pClusterMap[entry.qwStartLocation] = 1;
        (folder ? broken.folders : broken.files).push_back({entry, std::vector<QChar>(std::begin(name), std::end(name))});
    }
    return broken;
}

void CDosPartition::TakeBrokenFolder(BrokenFolder& broken,
                                     const std::function<void(const tagNTDIR&, const QChar*)>& onFolder)
{
    m_tree.AddFolder(NewFolderRecord(broken.id, broken.cluster, 1, {}, 0x01, tr("Broken") + QString::number(broken.cluster), 1));
    for (BrokenFolder::Entry& file : broken.files)
        AddFilesEntry(&file.entry, file.name.data());
    for (const BrokenFolder::Entry& folder : broken.folders)
        if (!_FindInNewDirList(static_cast<unsigned long>(folder.entry.qwStartLocation), 1))
            onFolder(folder.entry, folder.name.data());
}

// A cluster that looks like a lost directory becomes a made-up folder
// "Broken<cluster>": its files are handed over at once, and each folder entry
// (not yet known by its start cluster) goes to `onFolder`.
void CDosPartition::AddBrokenFolder(unsigned char* data, unsigned long long cluster, size_t clusterBytes,
                                    unsigned long bound,
                                    const std::function<void(const tagNTDIR&, const QChar*)>& onFolder)
{
    BrokenFolder broken = ReadBrokenFolder(data, cluster, clusterBytes, bound);
    TakeBrokenFolder(broken, onFolder);
}
