#include "recovery/filesystems/common/ForeignFatDirectories.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kEntryBytes = 32;
constexpr int kNameUnits = 260;
constexpr int kMaxNameParts = 20;
constexpr uint8_t kLongName = 0x0F;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kFolder = 0x10;

// Results of reading one entry.
enum EntryCode { Rejected = 0, Complete = 1, NameTooLong = 2, VolumeLabel = 3, DotEntry = 4, LongNamePart = 15 };

QString Tr(const char* text)
{
    return QCoreApplication::translate("ForeignFatDirectories", text);
}

QString FolderNameFor(unsigned long cluster)
{
    return Tr("Folder") + QLatin1Char(' ') + QString::number(cluster);
}

bool HasDots(const unsigned char* data)
{
    return data[0] == '.' && data[32] == '.' && data[33] == '.';
}

// The long name of the parts in front of the entry at `offset`, nearest part
// first; NameTooLong past 20 parts. Parts that reach back to the buffer's
// first entry may lack their beginning, so they give no name.
int LongName(const unsigned char* data, size_t offset, QChar* name)
{
    static const int kUnitAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    int parts = 0;
    size_t p = offset;
    while (p >= kEntryBytes && data[p - kEntryBytes + 11] == kLongName) {
        p -= kEntryBytes;
        if (++parts > kMaxNameParts)
            return NameTooLong;
        for (int i = 0; i < 13; ++i)
            name[(parts - 1) * 13 + i] = QChar(LoadLE16(data + p + kUnitAt[i]));
    }
    if (parts == 0 || p == 0)
        return Rejected;
    // The name ends at its first zero unit; 0xFFFF pads the last part.
    QChar* end = std::find(name, name + parts * 13, QChar());
    std::fill(end, name + kNameUnits + 1, QChar());
    return Complete;
}

// The 8.3 name, read as Latin-1; false when it is empty.
bool ShortName(const unsigned char* e, QChar* name)
{
    // Byte 12 asks for a lower-case name (0x08) or extension (0x10), as the
    // former volume showed them.
    auto unit = [](unsigned char c, bool lower) {
        const unsigned char shown = lower && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
        return shown == '/' ? QChar('-') : QChar(shown);
    };
    int n = 0;
    for (int i = 0; i < 8 && e[i] != ' '; ++i) {
        const unsigned char c = i == 0 && e[0] == 0xE5 ? 'X' : e[i];
        if (c != 0)
            name[n++] = unit(c, e[12] & 0x08);
    }
    bool dot = false;
    for (int i = 8; i < 11 && e[i] != ' '; ++i) {
        if (e[i] == 0)
            continue;
        if (!dot)
            name[n++] = QChar('.');
        dot = true;
        name[n++] = unit(e[i], e[12] & 0x10);
    }
    return n > 0;
}

}  // namespace

ForeignFatDirectories::ForeignFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree,
                                             ForeignFatSource& source)
    : m_rules(rules), m_tree(tree), m_source(source)
{
}

long long ForeignFatDirectories::ClusterSector(long long dataBase, unsigned long long cluster) const
{
    return dataBase + static_cast<long long>(m_rules.sectorsPerCluster * cluster);
}

bool ForeignFatDirectories::Read(long long sector, unsigned char* buffer, size_t bytes)
{
    // What lies outside the scanned volume or could not be read stays zero,
    // so no stale bytes are taken for entries; a directory near the volume's
    // end is read up to it.
    std::fill(buffer, buffer + bytes, 0);
    if (sector < 0 || sector >= m_rules.volumeSectors)
        return false;
    const auto count = static_cast<unsigned long>(
        std::min<long long>(static_cast<long long>(bytes / m_rules.sectorBytes), m_rules.volumeSectors - sector));
    if (count == 0 || m_source.ReadSectors(sector, count, buffer))
        return count != 0;
    std::fill(buffer, buffer + bytes, 0);
    return false;
}

bool ForeignFatDirectories::StartsWithDots(long long sector)
{
    std::vector<unsigned char> first(std::max<size_t>(m_rules.sectorBytes, kEntryBytes * 2), 0);
    return Read(sector, first.data(), m_rules.sectorBytes) && HasDots(first.data());
}

FATDirCandidate* ForeignFatDirectories::CandidateOf(uint32_t cluster)
{
    const auto it = m_byCluster.constFind(cluster);
    return it == m_byCluster.constEnd() || !m_candidates ? nullptr : &(*m_candidates)[*it];
}

void ForeignFatDirectories::AddFATFilesAndFolders(std::vector<FATDirCandidate>& candidates)
{
    if (ClusterBytes() == 0)
        return;
    m_candidates = &candidates;
    m_byCluster.clear();
    for (size_t i = candidates.size(); i-- > 0;)
        m_byCluster.insert(candidates[i].ownCluster, i);
    m_source.SetMaxProgressValue(static_cast<unsigned long>(candidates.size()));
    std::vector<unsigned char> buffer(4 * ClusterBytes());
    unsigned long n = 0;
    // Passes repeat while they handle candidates, so a directory listed
    // before its parent still finds it; the last pass places the rest.
    bool lastPass = false;
    while (!pApp.m_bStopProcess) {
        bool processedAny = false;
        for (size_t i = 0; i < candidates.size() && !pApp.m_bStopProcess; ++i) {
            FATDirCandidate& c = candidates[i];
            if (c.handled)
                continue;
            const FATDirCandidate* parent = CandidateOf(c.parentCluster);
            if (parent && parent != &c && !parent->handled && !lastPass)
                continue;
            // A directory already listed, by a walk or from another copy of
            // its first sector, is not listed twice.
            if (m_tree.FindInNewDirList(c.ownCluster, 1)) {
                c.handled = true;
                continue;
            }
            if (n % 8 == 0)
                m_source.SetProgressValue(n);
            PlaceCandidate(c, buffer);
            processedAny = true;
            ++n;
        }
        if (lastPass)
            break;
        if (!processedAny)
            lastPass = true;
    }
    m_candidates = nullptr;
}

void ForeignFatDirectories::PlaceCandidate(FATDirCandidate& c, std::vector<unsigned char>& buffer)
{
    const long long dataBase = c.sector - static_cast<long long>(c.ownCluster) * m_rules.sectorsPerCluster;
    unsigned long long parentId = m_tree.FindInNewDirList(c.parentCluster, 1);
    uint8_t flags = EntryFlag::Deleted;
    if (parentId == 0) {
        if (m_rules.groupParent != 0 && !m_tree.FindInNewDirList(m_rules.groupId, 1))
            m_tree.AddFolder(NewFolderRecord(m_rules.groupId, m_rules.groupId, m_rules.groupParent, {}, 0,
                                             Tr("FAT Folders"), 1));
        parentId = m_source.NextId();
        m_tree.AddFolder(NewFolderRecord(parentId, c.parentCluster, m_rules.groupId, {}, 0,
                                         FolderNameFor(c.parentCluster), 1));
        flags = 0;
    }
    const unsigned long long id = m_source.NextId();
    m_tree.AddFolder(NewFolderRecord(id, c.ownCluster, parentId, {}, flags, FolderNameFor(c.ownCluster), 1));
    c.handled = true;
    Read(c.sector, buffer.data(), buffer.size());
    FillDirEntriesForBuffer(buffer.data(), buffer.size(), id, dataBase);
}

int ForeignFatDirectories::FillDirEntriesForBuffer(const unsigned char* buffer, size_t bytes,
                                                   unsigned long long parentId, long long dataBase)
{
    if (ClusterBytes() == 0)
        return 1;
    const int result = WalkDirectory(buffer, bytes, parentId, dataBase);
    std::vector<unsigned char> sub(4 * ClusterBytes());
    while (!m_pending.empty() && !pApp.m_bStopProcess) {
        const Pending next = m_pending.back();
        m_pending.pop_back();
        Read(ClusterSector(next.dataBase, next.cluster), sub.data(), sub.size());
        if (HasDots(sub.data()))
            WalkDirectory(sub.data(), sub.size(), next.folderId, next.dataBase);
    }
    m_pending.clear();
    return result;
}

int ForeignFatDirectories::WalkDirectory(const unsigned char* buffer, size_t bytes, unsigned long long parentId,
                                         long long dataBase)
{
    QChar name[kNameUnits + 1];
    for (size_t offset = 0; offset + kEntryBytes <= bytes && !pApp.m_bStopProcess; offset += kEntryBytes) {
        if (buffer[offset] == 0)
            return 0;
        // Every entry starts from the directory's template, so nothing of
        // the entry before it carries over.
        tagNTDIR entry;
        std::memset(&entry, 0, sizeof entry);
        entry.qwParentId = parentId;
        entry.qwDataAreaStart = static_cast<uint64_t>(dataBase);
        entry.bEntryFlags = EntryFlag::Deleted | m_rules.entryFlags;
        std::fill(name, name + kNameUnits + 1, QChar());
        const int code = FillDirEntry(buffer, offset, entry, name, dataBase);
        if (code == Rejected) {
            // An impossible entry at or past the end of the first cluster
            // ends the directory.
            if (offset != 0 && offset + kEntryBytes >= ClusterBytes())
                break;
            continue;
        }
        if (code != Complete || entry.bAttributes == 0)
            continue;
        entry.bFileSystem = 1;
        if (entry.bAttributes & kFolder)
            TakeFolder(entry, name, dataBase);
        else
            m_source.AddFilesEntry(&entry, name);
    }
    return 1;
}

void ForeignFatDirectories::TakeFolder(tagNTDIR& entry, const QChar* name, long long dataBase)
{
    const auto cluster = static_cast<unsigned long>(entry.qwStartLocation);
    if (m_tree.FindInNewDirList(cluster, 1)) {
        m_tree.UpdateInRootList(entry, name);
        return;
    }
    // A folder is recorded before it is read, so a directory that names an
    // earlier one as its subdirectory cannot make the walk loop.
    entry.bEntryFlags = EntryFlag::Deleted;
    m_tree.AddFolder(NewFolderRecordOf(entry, cluster, name, 1));
    if (FATDirCandidate* own = CandidateOf(static_cast<uint32_t>(cluster)))
        own->handled = true;
    m_pending.push_back({entry.qwEntryId, cluster, dataBase});
}

int ForeignFatDirectories::FillDirEntry(const unsigned char* buffer, size_t offset, tagNTDIR& entry, QChar* name,
                                        long long dataBase)
{
    const unsigned char* e = buffer + offset;
    if (m_rules.sectorsPerCluster == 0)
        return Rejected;
    if (e[0] == '.')
        return DotEntry;
    if (e[0] == 0)
        return Rejected;
    entry.bAttributes = e[11];
    if (e[11] == kLongName)
        return LongNamePart;
    if (e[11] & kVolumeLabel)
        return VolumeLabel;
    unsigned long long start = (static_cast<unsigned long long>(LoadLE16(e + 20)) << 16) | LoadLE16(e + 26);
    const unsigned long long clusters =
        static_cast<unsigned long long>(std::max<long long>(m_rules.volumeSectors, 0)) / m_rules.sectorsPerCluster;
    if (start < 2 || start >= clusters)
        return Rejected;
    entry.qwEntryId = m_source.NextId();
    if (m_rules.creationDates) {
        entry.qwCreateTime = LoadLE16(e + 14);
        entry.qwCreateDate = LoadLE16(e + 16);
    } else {
        entry.qwCreateTime = LoadLE16(e + 22);
        entry.qwCreateDate = LoadLE16(e + 24);
    }
    entry.qwModifyTime = LoadLE16(e + 22);
    entry.qwModifyDate = LoadLE16(e + 24);
    const bool folder = (e[11] & kFolder) != 0;
    const unsigned long long size = LoadLE32(e + 28);
    if (size > static_cast<unsigned long long>(std::max<long long>(m_rules.volumeSectors, 0)) * m_rules.sectorBytes)
        return Rejected;
    entry.llFileSize = folder ? 0 : static_cast<int64_t>(size);

    const int named = LongName(buffer, offset, name);
    if (named == NameTooLong)
        return NameTooLong;
    if (named != Complete) {
        std::fill(name, name + kNameUnits + 1, QChar());
        if (!ShortName(e, name))
            return Rejected;
    }
    if (e[0] == 0xE5 || (entry.bEntryFlags & EntryFlag::Deleted)) {
        entry.bEntryFlags |= EntryFlag::Deleted;
        if (folder) {
            entry.bAttributes = kFolder;
            // A deleted entry may have lost the high word of its cluster:
            // a cluster that differs only in bits 16 to 23 and starts with
            // the dot entries stands for it.
            if (!StartsWithDots(ClusterSector(dataBase, start)))
                for (unsigned long long high = 1; high <= 14; ++high) {
                    const unsigned long long tried = (start & ~0xFF0000ULL) | (high << 16);
                    if (StartsWithDots(ClusterSector(dataBase, tried))) {
                        start = tried;
                        break;
                    }
                }
        }
    }
    entry.qwStartLocation = start;
    entry.bSectorsPerCluster = m_rules.sectorsPerCluster;
    entry.bEntryFlags |= EntryFlag::SecondarySource;
    entry.qwDataAreaStart = static_cast<uint64_t>(dataBase);
    return Complete;
}
