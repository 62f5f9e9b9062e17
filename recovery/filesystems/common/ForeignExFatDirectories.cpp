#include "recovery/filesystems/common/ForeignExFatDirectories.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ExFatEntrySet.h"
#include "recovery/filesystems/common/ExFatFileAtCluster.h"
#include "recovery/filesystems/common/FormerFatTable.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr uint8_t kLabelEntry = 0x83;
constexpr unsigned int kLabelUnits = 11;
constexpr int kSetNameUnits = 260;
// The largest cluster the entries can carry as such; larger ones are given
// as one-sector clusters from a base of their own.
constexpr unsigned long long kLargestCarriedCluster = 128;

QString FolderText()
{
    return QCoreApplication::translate("ForeignFatDirectories", "Folder");
}

// The label entry of a root directory, empty without one.
QString Label(const std::vector<unsigned char>& root)
{
    for (size_t p = 0; p + exfat::kEntryBytes <= root.size() && root[p] != 0; p += exfat::kEntryBytes) {
        if (root[p] != kLabelEntry)
            continue;
        QString label;
        for (unsigned int i = 0; i < std::min<unsigned int>(root[p + 1], kLabelUnits); ++i)
            label += QChar(static_cast<char16_t>(root[p + 2 + 2 * i] | (root[p + 3 + 2 * i] << 8)));
        return label;
    }
    return QString();
}

}  // namespace

ForeignExFatDirectories::ForeignExFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree,
                                                 ForeignFatSource& source, size_t firstVolume)
    : m_rules(rules), m_tree(tree), m_source(source), m_nFirstVolume(firstVolume)
{
}

void ForeignExFatDirectories::AddFilesAndFolders(const std::vector<ExFatBootVolume>& volumes)
{
    for (size_t v = 0; v < volumes.size() && !pApp.m_bStopProcess; ++v) {
        m_nVolume = m_nFirstVolume + v;
        ReadVolume(volumes[v], FormerVolumeKey(m_nVolume));
    }
    m_pVolume = nullptr;
}

std::vector<unsigned char> ForeignExFatDirectories::FolderBytes(const Folder& folder, FormerFatTable& table)
{
    const unsigned long long clusterBytes = m_pVolume->SectorsPerCluster() * m_rules.sectorBytes;
    const long long clusterSector = static_cast<long long>(m_pVolume->SectorsPerCluster());
    const auto sectorOf = [&](uint32_t cluster) {
        return m_pVolume->HeapStart() + (static_cast<long long>(cluster) - 2) * clusterSector;
    };
    // A folder kept without a chain, or deleted (its chain is gone with
    // it), lies in one run from its first cluster.
    const std::vector<uint32_t> clusters =
        ExFatFolderClusters(table, folder.cluster, folder.contiguous || folder.deleted, folder.length, clusterBytes);
    std::vector<unsigned char> bytes(clusters.size() * clusterBytes, 0);
    for (size_t i = 0; i < clusters.size(); ++i) {
        ReadFormerVolume(m_source, m_rules, m_nVolume, sectorOf(clusters[i]), bytes.data() + i * clusterBytes,
                         static_cast<size_t>(clusterBytes));
        m_source.TookDirectory(sectorOf(clusters[i]), static_cast<unsigned long>(clusterSector));
    }
    return bytes;
}

void ForeignExFatDirectories::ReadVolume(const ExFatBootVolume& volume, unsigned long keyBase)
{
    m_pVolume = &volume;
    m_nKeyBase = keyBase;
    // Its FAT is read where the scanned volume keeps it, as its folders
    // are: along the runs of the file that holds the volume, where one does.
    FormerFatTable table(volume, m_rules.sectorBytes, [this](long long sector, unsigned long count, unsigned char* buffer) {
        return ReadFormerVolume(m_source, m_rules, m_nVolume, sector, buffer, count * m_rules.sectorBytes);
    });
    if (!table.IsCluster(volume.rootCluster) || m_tree.FindInNewDirList(keyBase + volume.rootCluster, 1))
        return;
    const Folder root{m_source.NextId(), volume.rootCluster, false, 0, false};
    const std::vector<unsigned char> bytes = FolderBytes(root, table);
    QString name = Label(bytes);
    if (name.isEmpty())
        name = FolderText() + QLatin1Char(' ') + QString::number(volume.rootCluster);
    m_tree.AddFolder(NewFolderRecord(root.id, keyBase + volume.rootCluster, FatFoldersGroup(m_tree, m_rules), {}, 0,
                                     name, 1));
    m_pending.push_back(root);
    while (!m_pending.empty() && !pApp.m_bStopProcess) {
        const Folder folder = m_pending.back();
        m_pending.pop_back();
        const std::vector<unsigned char> data = FolderBytes(folder, table);
        ExFatEntrySet set;
        for (size_t p = 0; p + exfat::kEntryBytes <= data.size() && !pApp.m_bStopProcess;) {
            // A live folder ends at its first unused entry; a deleted one
            // may hold anything after it, and is read to its end.
            if (data[p] == 0 && !folder.deleted)
                break;
            if (!exfat::SetChecksumHolds(data.data(), data.size(), p)
                || !exfat::ParseEntrySet(data.data(), data.size(), p, set)) {
                p += exfat::kEntryBytes;
                continue;
            }
            p = std::max(set.end, p + exfat::kEntryBytes);
            if (set.hasStream && set.nameUnits > 0)
                TakeSet(set, folder, table);
        }
    }
    m_pending.clear();
}

void ForeignExFatDirectories::TakeSet(const ExFatEntrySet& set, const Folder& folder, FormerFatTable& table)
{
    if (!table.IsCluster(set.firstCluster))
        return;
    const bool deleted = set.deleted || folder.deleted;
    QChar name[kSetNameUnits + 1] = {};
    for (unsigned int i = 0; i < set.nameUnits; ++i)
        name[i] = QChar(set.name[i]);
    const unsigned long long spc = m_pVolume->SectorsPerCluster();
    const unsigned long long clusterBytes = spc * m_rules.sectorBytes;
    const unsigned long long volumeBytes = static_cast<unsigned long long>(m_pVolume->clusterCount) * clusterBytes;
    if (set.attributes & exfat::kFolderAttribute) {
        const unsigned long key = m_nKeyBase + set.firstCluster;
        if (m_tree.FindInNewDirList(key, 1))
            return;
        const unsigned long long id = m_source.NextId();
        const FolderDates dates{set.createStamp >> 16, set.createStamp & 0xFFFF, set.modifyStamp >> 16,
                                set.modifyStamp & 0xFFFF};
        m_tree.AddFolder(NewFolderRecord(id, key, folder.id, dates, EntryFlag::Deleted,
                                         QString(name, static_cast<int>(set.nameUnits)), 1));
        m_pending.push_back({id, set.firstCluster, set.Contiguous(),
                             std::min<unsigned long long>(set.dataLength, exfat::kLargestFolderBytes), deleted});
        return;
    }
    // Empty files have no data to place.
    if (set.validLength == 0 || set.validLength > volumeBytes)
        return;
    tagNTDIR entry;
    std::memset(&entry, 0, sizeof entry);
    entry.qwEntryId = m_source.NextId();
    entry.qwParentId = folder.id;
    entry.llFileSize = static_cast<int64_t>(set.validLength);
    entry.bAttributes = static_cast<uint8_t>(set.attributes ? set.attributes : 0x20);
    entry.bFileSystem = 1;
    entry.bEntryFlags = static_cast<uint8_t>(EntryFlag::Deleted | EntryFlag::SecondarySource | m_rules.entryFlags);
    // exFAT stamps are FAT date and time words, the date above the time.
    entry.qwCreateDate = set.createStamp >> 16;
    entry.qwCreateTime = set.createStamp & 0xFFFF;
    entry.qwModifyDate = set.modifyStamp >> 16;
    entry.qwModifyTime = set.modifyStamp & 0xFFFF;
    entry.qwStartLocation = set.firstCluster;
    // The data lies in one run from its first cluster when the set says so
    // or when it was deleted (its chain is gone with it); else along its
    // chain, in one run or in pieces.
    const unsigned long long clusters = (set.validLength + clusterBytes - 1) / clusterBytes;
    FormerRun run = FormerRun::One;
    if (!set.Contiguous() && !deleted)
        run = RunOfChain(table, set.firstCluster, clusters);
    const auto sectorOf = [&](uint32_t cluster) {
        return m_pVolume->HeapStart() + (static_cast<long long>(cluster) - 2) * static_cast<long long>(spc);
    };
    const long long first = sectorOf(set.firstCluster);
    // Where the volume is a file of the scanned volume, its data lies where
    // that file's runs put it; a file they do not hold in one stretch is
    // not placed, and its saver names it.
    std::vector<long long> chain;
    if (run == FormerRun::Chain) {
        for (const uint32_t cluster : table.Chain(set.firstCluster, static_cast<size_t>(clusters)))
            chain.push_back(sectorOf(cluster));
    }
    const std::optional<long long> moved =
        run == FormerRun::Unknown ? std::nullopt : FormerFileMoved(m_source, m_nVolume, first, clusters * spc, chain, spc);
    if (spc <= kLargestCarriedCluster) {
        entry.bSectorsPerCluster = moved ? static_cast<uint8_t>(spc) : 0;
        entry.qwDataAreaStart =
            static_cast<uint64_t>(m_pVolume->HeapStart() - 2 * static_cast<long long>(spc) + moved.value_or(0));
        if (moved && run == FormerRun::Chain)
            entry.bEntryFlags |= EntryFlag::RunListState;
    } else {
        // Such clusters are carried as one-sector ones from a base of the
        // file's own: only a file in one run can be given so.
        entry.bSectorsPerCluster = moved && run == FormerRun::One ? 1 : 0;
        entry.qwDataAreaStart = static_cast<uint64_t>(first + moved.value_or(0) - static_cast<long long>(set.firstCluster));
    }
    m_source.AddFilesEntry(&entry, name);
}
