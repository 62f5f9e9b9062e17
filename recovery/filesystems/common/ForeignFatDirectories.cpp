#include "recovery/filesystems/common/ForeignFatDirectories.h"

#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned int kEntryBytes = 32;
constexpr int kMaxNameParts = 20;
constexpr int kNameUnits = 260;
constexpr uint8_t kFolderAttribute = 0x10;
// Candidates whose pairwise distances vote for the cluster size: the vote
// looks at every pair, so a volume full of directory starts cannot stall it.
constexpr unsigned long long kMaxVoters = 2048;

uint16_t LoadLE16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t LoadLE32(const unsigned char* p)
{
    return LoadLE16(p) | (static_cast<uint32_t>(LoadLE16(p + 2)) << 16);
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("NTFileSys", text);
}

QString FolderNameFor(unsigned long cluster)
{
    return Tr("Folder") + QLatin1Char(' ') + QString::number(cluster);
}

}  // namespace

bool IsFatDirectoryStart(const unsigned char* sector)
{
    return std::memcmp(sector, ".       ", 8) == 0 && std::memcmp(sector + 32, "..      ", 8) == 0;
}

bool FatDirCandidateList::NoteIfDirectory(const unsigned char* sector, uint64_t at)
{
    if (!IsFatDirectoryStart(sector))
        return false;
    auto* c = static_cast<FatDirCandidate*>(std::calloc(1, sizeof(FatDirCandidate)));
    if (!c)
        return true;
    c->dwCluster = (static_cast<uint32_t>(LoadLE16(sector + 20)) << 16) | LoadLE16(sector + 26);
    c->dwParentCluster = (static_cast<uint32_t>(LoadLE16(sector + 52)) << 16) | LoadLE16(sector + 58);
    c->qwSector = at;
    c->bValid = 1;
    (tail ? tail->pNext : head) = c;
    tail = c;
    ++count;
    return true;
}

void FatDirCandidateList::Free()
{
    while (head) {
        FatDirCandidate* next = head->pNext;
        std::free(head);
        head = next;
    }
    tail = nullptr;
    count = 0;
}

unsigned char FatSectorsPerClusterOf(const FatDirCandidateList& candidates, unsigned long long volumeBytes)
{
    unsigned long long counts[8] = {};
    unsigned long long seen = 0;
    for (const FatDirCandidate* a = candidates.head; a && seen < kMaxVoters; a = a->pNext, ++seen) {
        if (!a->bValid || a->bProcessed)
            continue;
        unsigned long long later = seen + 1;
        for (const FatDirCandidate* b = a->pNext; b && later < kMaxVoters; b = b->pNext, ++later) {
            if (!b->bValid || b->bProcessed)
                continue;
            const uint32_t d = b->dwCluster - a->dwCluster;
            for (int k = 0; k < 8; ++k) {
                if (a->qwSector + static_cast<uint64_t>(d) * (1ull << k) == b->qwSector) {
                    ++counts[k];
                    break;
                }
            }
        }
    }
    constexpr unsigned long long kGiB = 1ull << 30;
    int fallback = 1;
    if (candidates.count == 1)
        fallback = volumeBytes < 8 * kGiB ? 3 : volumeBytes < 16 * kGiB ? 4 : volumeBytes < 32 * kGiB ? 5 : 1;
    int index = counts[0] >= counts[1] ? fallback : 1;
    unsigned long long best = std::max(counts[0], counts[1]);
    for (int k = 2; k < 8; ++k) {
        if (counts[k] > best) {
            best = counts[k];
            index = k;
        }
    }
    return static_cast<unsigned char>(1u << index);
}

ForeignFatDirectories::ForeignFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree)
    : m_rules(rules), m_tree(tree)
{
}

bool ForeignFatDirectories::ReadDirectory(long long sector, std::vector<unsigned char>& buffer)
{
    std::fill(buffer.begin(), buffer.end(), 0);
    const auto count = static_cast<unsigned int>(buffer.size() / m_rules.sectorBytes);
    if (sector < 0 || sector + count > m_rules.volumeSectors)
        return false;
    if (!m_rules.readSectors(sector, count, buffer.data())) {
        std::fill(buffer.begin(), buffer.end(), 0);
        return false;
    }
    return true;
}

bool ForeignFatDirectories::ClusterIsDirectory(unsigned long cluster, long long dataBase)
{
    std::vector<unsigned char> sector(m_rules.sectorBytes);
    return ReadDirectory(dataBase + static_cast<long long>(m_rules.sectorsPerCluster) * cluster, sector)
           && sector[0] == '.' && sector[32] == '.' && sector[33] == '.';
}

void ForeignFatDirectories::MarkProcessed(unsigned long cluster)
{
    for (FatDirCandidate* c = m_candidates ? m_candidates->head : nullptr; c; c = c->pNext) {
        if (c->dwCluster == cluster) {
            c->bProcessed = 1;
            return;
        }
    }
}

void ForeignFatDirectories::AddFATFilesAndFolders(FatDirCandidateList& candidates)
{
    if (m_rules.sectorsPerCluster == 0 || m_rules.sectorBytes == 0)
        return;
    m_candidates = &candidates;
    const size_t clusterBytes = static_cast<size_t>(m_rules.sectorsPerCluster) * m_rules.sectorBytes;
    std::vector<unsigned char> buffer(4 * clusterBytes);
    if (m_rules.setMaxProgress)
        m_rules.setMaxProgress(static_cast<unsigned long>(candidates.count));
    unsigned long n = 0;
    // Passes until one processes nothing; a candidate met before its parent
    // waits for a later pass, and the last pass takes whatever is left.
    bool lastPass = false;
    while (!Stopped()) {
        bool processedAny = false;
        for (FatDirCandidate* c = candidates.head; c && !Stopped(); c = c->pNext) {
            if (c->bProcessed)
                continue;
            const FatDirCandidate* parent = candidates.head;
            while (parent && parent->dwCluster != c->dwParentCluster)
                parent = parent->pNext;
            if (parent && !parent->bProcessed && !lastPass)
                continue;
            if (m_tree.FindInNewDirList(c->dwCluster, 1)) {
                c->bProcessed = 1;
                continue;
            }
            if (n % 8 == 0 && m_rules.setProgress)
                m_rules.setProgress(n);
            const long long dataBase =
                static_cast<long long>(c->qwSector) - static_cast<long long>(m_rules.sectorsPerCluster) * c->dwCluster;
            unsigned long long id = 0;
            if (const unsigned long p = m_tree.FindInNewDirList(c->dwParentCluster, 1)) {
                id = m_rules.nextId();
                m_tree.AddFolder(NewFolderRecord(id, c->dwCluster, p, {}, 1, FolderNameFor(c->dwCluster), 1));
            } else {
                const unsigned long long stand = m_rules.nextId();
                m_tree.AddFolder(NewFolderRecord(stand, c->dwParentCluster, m_rules.groupId, {}, 0,
                                                 FolderNameFor(c->dwParentCluster), 1));
                id = m_rules.nextId();
                m_tree.AddFolder(NewFolderRecord(id, c->dwCluster, stand, {}, 0, FolderNameFor(c->dwCluster), 1));
            }
            c->bProcessed = 1;
            processedAny = true;
            tagNTDIR entry;
            std::memset(&entry, 0, sizeof entry);
            entry.bEntryFlags = m_rules.topFlags;
            entry.qwParentId = id;
            entry.qwDataAreaStart = static_cast<uint64_t>(dataBase);
            ReadDirectory(static_cast<long long>(c->qwSector), buffer);
            FillDirEntriesForBuffer(buffer.data(), static_cast<int>(buffer.size()), &entry, c->dwCluster, dataBase);
            // The subdirectories met on the way.
            while (!m_pending.empty() && !Stopped()) {
                const Pending sub = m_pending.back();
                m_pending.pop_back();
                if (!ReadDirectory(sub.dataBase + static_cast<long long>(m_rules.sectorsPerCluster) * sub.cluster, buffer)
                    || buffer[0] != '.' || buffer[32] != '.' || buffer[33] != '.')
                    continue;
                tagNTDIR inner;
                std::memset(&inner, 0, sizeof inner);
                inner.bEntryFlags = m_rules.subFlags;
                inner.qwParentId = sub.folderId;
                inner.qwDataAreaStart = static_cast<uint64_t>(sub.dataBase);
                FillDirEntriesForBuffer(buffer.data(), static_cast<int>(buffer.size()), &inner, sub.cluster, sub.dataBase);
            }
            m_pending.clear();
            ++n;
        }
        if (lastPass)
            break;
        if (!processedAny)
            lastPass = true;
    }
    m_candidates = nullptr;
}

void ForeignFatDirectories::TakeFolder(tagNTDIR& entry, const QChar* name, long long dataBase)
{
    const auto cluster = static_cast<unsigned long>(entry.qwStartLocation);
    if (m_tree.FindInNewDirList(cluster, 1)) {
        m_tree.UpdateInRootList(entry, name);
        return;
    }
    FolderDates dates;
    dates.createDate = entry.qwCreateDate;
    dates.createTime = entry.qwCreateTime;
    dates.modifyDate = entry.qwModifyDate;
    dates.modifyTime = entry.qwModifyTime;
    const QString text = name ? QString(name, static_cast<int>(std::find(name, name + kNameUnits, QChar(0)) - name))
                              : QString();
    m_tree.AddFolder(NewFolderRecord(entry.qwEntryId, cluster, entry.qwParentId, dates, 1, text, 1));
    MarkProcessed(cluster);
    m_pending.push_back({entry.qwEntryId, cluster, dataBase});
}

int ForeignFatDirectories::FillDirEntriesForBuffer(unsigned char* buffer, int bytes, tagNTDIR* entry, unsigned long,
                                                   long long dataBase)
{
    const unsigned long clusterBytes = m_rules.sectorsPerCluster * m_rules.sectorBytes;
    QChar name[kNameUnits + 1];
    int result = 1;
    for (int offset = 0; offset + static_cast<int>(kEntryBytes) <= bytes && !Stopped(); offset += kEntryBytes) {
        if (buffer[offset] == 0) {
            result = 0;
            break;
        }
        entry->bEntryFlags |= m_rules.entryFlags;
        std::fill(name, name + kNameUnits + 1, QChar(0));
        const int code = FillDirEntry(buffer, static_cast<unsigned long>(offset), entry, name, dataBase);
        if (code == 1 && entry->bAttributes != 0) {
            entry->bFileSystem = 1;
            if (entry->bAttributes & kFolderAttribute)
                TakeFolder(*entry, name, dataBase);
            else
                m_rules.addFilesEntry(entry, name);
        }
        if (code == 0 && offset != 0 && static_cast<unsigned long>(offset) + kEntryBytes >= clusterBytes)
            break;
    }
    entry->bEntryFlags |= 0x01;
    return result;
}

int ForeignFatDirectories::FillDirEntry(const unsigned char* buffer, unsigned long offset, tagNTDIR* entry,
                                        QChar* name, long long dataBase)
{
    const unsigned char* e = buffer + offset;
    if (m_rules.sectorsPerCluster == 0)
        return 0;
    if (e[0] == '.')
        return 4;
    if (e[0] == 0)
        return 0;
    entry->bAttributes = e[11];
    if (e[11] == 0x0F)
        return 15;
    if (e[11] & 0x08)
        return 3;
    unsigned long first = (static_cast<unsigned long>(LoadLE16(e + 20)) << 16) | LoadLE16(e + 26);
    entry->qwStartLocation = first;
    const long long clusters = m_rules.volumeSectors / m_rules.sectorsPerCluster;
    if (first < 2 || static_cast<long long>(first) >= clusters)
        return 0;
    entry->qwEntryId = m_rules.nextId();
    if (m_rules.fat32Dates) {
        entry->qwCreateTime = LoadLE16(e + 14);
        entry->qwCreateDate = LoadLE16(e + 16);
        entry->qwModifyTime = LoadLE16(e + 22);
        entry->qwModifyDate = LoadLE16(e + 24);
    } else {
        entry->qwCreateTime = entry->qwModifyTime = LoadLE16(e + 22);
        entry->qwCreateDate = entry->qwModifyDate = LoadLE16(e + 24);
    }
    const bool folder = (e[11] & kFolderAttribute) != 0;
    entry->llFileSize = LoadLE32(e + 28);
    if (static_cast<unsigned long long>(entry->llFileSize)
        > static_cast<unsigned long long>(m_rules.volumeSectors) * m_rules.sectorBytes)
        return 0;
    if (folder)
        entry->llFileSize = 0;

    // Long name: the parts before the entry, nearest first.
    int parts = 0;
    int units = 0;
    for (long part = static_cast<long>(offset) - kEntryBytes; part >= 0 && buffer[part + 11] == 0x0F;
         part -= kEntryBytes) {
        if (++parts > kMaxNameParts)
            return 2;
        static const int kUnitAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (int at : kUnitAt)
            name[units++] = QChar(LoadLE16(buffer + part + at));
    }
    if (parts) {
        // The name ends at its first zero unit; 0xFFFF pads a last part.
        const int end = static_cast<int>(std::find(name, name + units, QChar(0)) - name);
        std::fill(name + end, name + kNameUnits + 1, QChar(0));
    } else {
        QString shortName;
        for (int i = 0; i < 8 && e[i] != ' '; ++i)
            shortName += (i == 0 && e[0] == 0xE5) ? QLatin1Char('X') : QChar(QLatin1Char(static_cast<char>(e[i])));
        QString extension;
        for (int i = 8; i < 11 && e[i] != ' '; ++i)
            extension += QChar(QLatin1Char(static_cast<char>(e[i])));
        if (!extension.isEmpty())
            shortName += QLatin1Char('.') + extension;
        shortName.replace(QLatin1Char('/'), QLatin1Char('-'));
        shortName.remove(QChar(0));
        if (shortName.isEmpty())
            return 0;
        std::copy(shortName.constBegin(), shortName.constEnd(), name);
    }

    if (e[0] == 0xE5 || (entry->bEntryFlags & 0x01)) {
        entry->bEntryFlags |= 0x01;
        if (folder) {
            entry->bAttributes = kFolderAttribute;
            // A damaged high byte of the first cluster: a cluster that differs
            // only there and holds a directory start stands for it.
            if (!ClusterIsDirectory(first, dataBase)) {
                for (unsigned long high = 1; high <= 14; ++high) {
                    const unsigned long tried = (first & ~0xFF0000ul) | (high << 16);
                    if (ClusterIsDirectory(tried, dataBase)) {
                        entry->qwStartLocation = tried;
                        break;
                    }
                }
            }
        }
    }
    entry->bSectorsPerCluster = static_cast<uint8_t>(m_rules.sectorsPerCluster);
    entry->bEntryFlags |= 0x04;
    entry->qwDataAreaStart = static_cast<uint64_t>(dataBase);
    return 1;
}
