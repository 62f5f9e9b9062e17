// The UDF folders below the volume's root: the file set descriptor names the
// root's file entry; each folder's file identifiers name the file entries of
// its children, whose allocation descriptors place their data.
#include "recovery/filesystems/optical/UDFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/IsoBytes.h"
#include "recovery/filesystems/optical/UnreadableDiscFolders.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kIdentifierTag = 257;
constexpr uint16_t kFileEntryTag = 261;
constexpr uint16_t kExtendedFileEntryTag = 266;
constexpr int kDeepestFolder = 64;
constexpr uint64_t kLargestDirectory = 16u << 20;   // bytes of one folder's identifiers read at most
constexpr size_t kMostExtents = 4096;

uint64_t Le64(const unsigned char* p)
{
    return uint64_t(IsoLe32(p)) | uint64_t(IsoLe32(p + 4)) << 32;
}

// An 8-bit (compression 8) or UCS-2 (16) identifier of `bytes` bytes.
QString Identifier(const unsigned char* p, int bytes)
{
    if (bytes < 1)
        return QString();
    if (p[0] == 8)
        return QString::fromLatin1(reinterpret_cast<const char*>(p + 1), bytes - 1);
    if (p[0] == 16)
        return IsoUcs2Name(p + 1, bytes - 1);
    return QString();
}

}

bool UDFileSys::ReadFileEntry(uint16_t reference, uint32_t block, FileEntry* entry)
{
    uint64_t at = 0;
    std::vector<unsigned char> s;
    return MapBlock(reference, block, &at) && ReadBlock(at, &s) && ParseFileEntry(s.data(), at, reference, block, entry);
}

bool UDFileSys::ParseFileEntry(const unsigned char* s, uint64_t at, uint16_t reference, uint32_t block,
                               FileEntry* entry) const
{
    const uint16_t tag = IsoLe16(s);
    if (tag != kFileEntryTag && tag != kExtendedFileEntryTag)
        return false;
    // The entry's own address: in its partition, or (as some writers put
    // it) in the physical one.
    const uint32_t location = IsoLe32(s + 12);
    if (location != block && uint64_t(location) + m_nPartitionStart != at)
        return false;
    const bool extended = tag == kExtendedFileEntryTag;
    const uint32_t attributes = IsoLe32(s + (extended ? 208 : 168));
    const uint32_t descriptors = IsoLe32(s + (extended ? 212 : 172));
    const uint32_t from = (extended ? 216 : 176) + attributes;
    if (from > m_nBlockSize || descriptors > m_nBlockSize - from)
        return false;
    *entry = FileEntry();
    entry->block = at;
    entry->type = s[16 + 11];   // the ICB tag's file type
    entry->folder = entry->type == 4;
    entry->size = Le64(s + 56);
    std::memcpy(entry->stamp, s + (extended ? 92 : 84), sizeof entry->stamp);
    const int kind = IsoLe16(s + 16 + 18) & 7;
    if (kind == 3) {
        // The data is recorded inside the entry itself: the bytes after its
        // extended attributes.
        entry->embedded = true;
        if (descriptors)
            entry->extents.push_back({at * m_nBlockSize + from, descriptors});
        return true;
    }
    if (kind != 0 && kind != 1)
        return false;
    ReadEntryData(s, from, descriptors, kind, reference, entry);
    return true;
}

void UDFileSys::ReadEntryData(const unsigned char* s, uint32_t from, uint32_t length, int kind, uint16_t reference,
                              FileEntry* entry) const
{
    const uint32_t step = kind == 0 ? 8 : 16;
    for (uint32_t at = from; at + step <= from + length && entry->extents.size() < kMostExtents; at += step) {
        const uint32_t bytes = IsoLe32(s + at) & 0x3FFFFFFF;
        const uint32_t type = IsoLe32(s + at) >> 30;
        if (bytes == 0)
            break;
        if (type == 3)
            break;   // a continuation of the descriptors: not followed
        if (type != 0)
            continue;   // allocated or free space without data
        // Short descriptors lie in the partition of the entry's data, long
        // ones name their own.
        const uint16_t into = kind == 0 ? DataReference(reference) : IsoLe16(s + at + 8);
        AppendExtent(into, IsoLe32(s + at + 4), bytes, entry);
    }
}

void UDFileSys::AppendExtent(uint16_t reference, uint32_t block, uint32_t length, FileEntry* entry) const
{
    // Block by block, for partitions whose blocks need not lie in a row;
    // neighbouring blocks join one extent.
    const uint32_t blocks = (length + m_nBlockSize - 1) / m_nBlockSize;
    for (uint32_t i = 0; i < blocks && entry->extents.size() < kMostExtents; ++i) {
        uint64_t at = 0;
        if (!MapBlock(reference, block + i, &at))
            return;
        const uint64_t position = at * m_nBlockSize;
        const uint64_t bytes = std::min<uint64_t>(m_nBlockSize, length - uint64_t(i) * m_nBlockSize);
        Extent& last = entry->extents.empty() ? entry->extents.emplace_back(Extent{position, 0}) : entry->extents.back();
        if (last.position + last.length == position && last.length % m_nBlockSize == 0)
            last.length += bytes;
        else
            entry->extents.push_back({position, bytes});
    }
}

QByteArray UDFileSys::ReadWhole(const FileEntry& file, uint64_t most)
{
    QByteArray bytes;
    unsigned char s[2352];
    uint64_t left = std::min(file.size, most);
    for (const Extent& extent : file.extents) {
        // Sector by sector: an extent need not start at a sector's start.
        for (uint64_t done = 0; done < extent.length && left > 0 && !pApp.m_bStopProcess;) {
            const uint64_t at = extent.position + done;
            if (!ReadSector(at / kSectorBytes, s))
                return bytes;   // an unreadable sector ends what is read
            const uint64_t from = at % kSectorBytes;
            const uint64_t take = std::min<uint64_t>({kSectorBytes - from, left, extent.length - done});
            bytes.append(reinterpret_cast<const char*>(s + from), int(take));
            left -= take;
            done += take;
        }
    }
    return bytes;
}

void UDFileSys::ReadDirectories(uint64_t rootId, uint16_t reference, uint32_t block)
{
    FileEntry root;
    m_walkPath.clear();
    if (!ReadFileEntry(reference, block, &root) || !root.folder) {
        NameUnreadableDiscFolder(m_viewTitle, m_walkPath);
        return;
    }
    m_visited.clear();
    m_visited.insert(root.block);
    WalkFolder(root, rootId, 0);
}

void UDFileSys::WalkFolder(const FileEntry& folder, uint64_t parentId, int depth)
{
    const QByteArray bytes = ReadWhole(folder, kLargestDirectory);
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int size = bytes.size();
    // A folder's data is its identifiers, one after another to its end:
    // one short, or a record that is none, leaves the rest unread.
    bool whole = uint64_t(size) == std::min<uint64_t>(folder.size, kLargestDirectory);
    for (int at = 0; at + 38 <= size && !pApp.m_bStopProcess;) {
        if (IsoLe16(d + at) != kIdentifierTag) {
            whole = false;
            break;
        }
        const unsigned char characteristics = d[at + 18];
        const int nameBytes = d[at + 19];
        const int implementation = IsoLe16(d + at + 36);
        const int length = (38 + implementation + nameBytes + 3) & ~3;
        if (at + 38 + implementation + nameBytes > size)
            break;
        const uint32_t block = IsoLe32(d + at + 24);
        const uint16_t reference = IsoLe16(d + at + 28);
        const QString name = Identifier(d + at + 38 + implementation, nameBytes);
        at += length;
        // The parent's own entry, and names deleted from the folder.
        if ((characteristics & 0x08) || (characteristics & 0x04) || name.isEmpty())
            continue;
        // Revision 1.50's hidden root file that covers the blocks no file
        // may use (a rewritable disc's spare area): the volume's bookkeeping,
        // not a file of its owner.
        if (depth == 0 && (characteristics & 0x01) && name == QLatin1String("Non-Allocatable Space"))
            continue;
        FileEntry child;
        if (!ReadFileEntry(reference, block, &child)) {
            whole = false;
            continue;
        }
        if (m_visited.contains(child.block))
            continue;
        m_visited.insert(child.block);
        const uint64_t id = AddEntry(child, name, parentId);
        if (child.folder && depth < kDeepestFolder) {
            m_walkPath << name;
            WalkFolder(child, id, depth + 1);
            m_walkPath.removeLast();
        }
    }
    if (!whole && !pApp.m_bStopProcess)
        NameUnreadableDiscFolder(m_viewTitle, m_walkPath);
}

uint64_t UDFileSys::AddEntry(const FileEntry& file, const QString& name, uint64_t parentId)
{
    const _CD_SESSION_INFO& session = m_pReader->CurrentSession()->session;
    tagNTDIR entry{};
    entry.bAttributes = file.folder ? 0x10 : 0x20;
    entry.bDiscFileSystem = 3;
    entry.llFileSize = file.folder ? 0 : int64_t(std::min<uint64_t>(file.size, INT64_MAX));
    entry.qwEntryId = m_pReader->m_nNextEntryId++;
    entry.qwParentId = parentId;
    entry.bCameraModel = session.bSessionMode;
    entry.bRecordSlot = session.bSessionNumber;
    // In local time, as the ISO 9660 views keep theirs.
    const IsoRecordingDates::Local local = m_recordingDates.ConvertUdf(file.stamp);
    if (local.valid) {
        entry.qwModifyTime = local.time;
        entry.qwModifyDate = local.date;
    }
    if (!file.extents.empty()) {
        // The sector the data starts in and where in it: a block smaller
        // than a sector, or data inside its file entry, starts within one.
        const Extent& first = file.extents.front();
        entry.qwStartLocation = first.position / kSectorBytes;
        entry.dwReserved60 = uint32_t(first.position % kSectorBytes);
        if (file.embedded && !file.folder)
            entry.llFileSize = int64_t(std::min<uint64_t>(file.size, first.length));
        if (file.extents.size() > 1 && !file.folder)
            KeepExtents(file, &entry);
    }
    ++(file.folder ? pApp.m_nFoldersFound : pApp.m_nFilesFound);
    ++pApp.m_nEntriesFound;
    if (!file.folder)
        pApp.m_nBytesFound += uint64_t(entry.llFileSize);
    emit SetProgressValue(static_cast<unsigned long>(++pApp.m_nProgressCount));
    emit SetStatusMsg(false);
    emit ProcessInfo(QString::number(pApp.m_nEntriesFound) + QLatin1Char(' ') + tr("Entries Found"));
    pApp.m_pScanResults->AddDirsToTree(&entry, name);
    return entry.qwEntryId;
}

void UDFileSys::KeepExtents(const FileEntry& file, tagNTDIR* entry)
{
    CCDInfo* info = pApp.m_pCDInfo;
    if (!info)
        return;
    // Each piece at its own byte: with blocks smaller than a sector, a
    // piece may start anywhere in one.
    std::vector<std::pair<uint64_t, uint64_t>> pieces;
    for (const auto& extent : file.extents)
        pieces.emplace_back(extent.position, extent.length);
    if (info->AddFragment(file.size, pieces))
        entry->bTypeFlags |= 0x10;
}
