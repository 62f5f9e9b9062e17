// The UDF folders below the volume's root: the file set descriptor names the
// root's file entry; each folder's file identifiers name the file entries of
// its children, whose allocation descriptors place their data.
#include "recovery/filesystems/optical/UDFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/IsoBytes.h"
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
    uint64_t sector = 0;
    unsigned char s[2352];
    return MapBlock(reference, block, &sector) && ReadSector(sector, s)
           && ParseFileEntry(s, sector, reference, block, entry);
}

bool UDFileSys::ParseFileEntry(const unsigned char* s, uint64_t sector, uint16_t reference, uint32_t block,
                               FileEntry* entry) const
{
    const uint16_t tag = IsoLe16(s);
    if (tag != kFileEntryTag && tag != kExtendedFileEntryTag)
        return false;
    // The entry's own address: in its partition, or (as some writers put
    // it) in the physical one.
    const uint32_t location = IsoLe32(s + 12);
    if (location != block && uint64_t(location) + m_nPartitionStart != sector)
        return false;
    const bool extended = tag == kExtendedFileEntryTag;
    const uint32_t attributes = IsoLe32(s + (extended ? 208 : 168));
    const uint32_t descriptors = IsoLe32(s + (extended ? 212 : 172));
    const uint32_t from = (extended ? 216 : 176) + attributes;
    if (from > 2048 || descriptors > 2048 - from)
        return false;
    *entry = FileEntry();
    entry->sector = sector;
    entry->type = s[16 + 11];   // the ICB tag's file type
    entry->folder = entry->type == 4;
    entry->size = Le64(s + 56);
    const unsigned char* stamp = s + (extended ? 92 : 84);
    entry->time = uint64_t(stamp[6]) * 10000 + stamp[7] * 100 + stamp[8];
    entry->date = uint64_t(stamp[5]) * 1000000 + uint64_t(stamp[4]) * 10000 + IsoLe16(stamp + 2);
    const int kind = IsoLe16(s + 16 + 18) & 7;
    if (kind == 3) {
        // The data is recorded inside the entry itself.
        entry->embedded = true;
        entry->inside = QByteArray(reinterpret_cast<const char*>(s + from), int(descriptors));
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
    const uint32_t blocks = (length + 2047) / 2048;
    for (uint32_t i = 0; i < blocks && entry->extents.size() < kMostExtents; ++i) {
        uint64_t sector = 0;
        if (!MapBlock(reference, block + i, &sector))
            return;
        const uint64_t bytes = std::min<uint64_t>(2048, length - uint64_t(i) * 2048);
        Extent& last = entry->extents.empty() ? entry->extents.emplace_back(Extent{sector, 0}) : entry->extents.back();
        if (last.sector + (last.length + 2047) / 2048 == sector && last.length % 2048 == 0)
            last.length += bytes;
        else
            entry->extents.push_back({sector, bytes});
    }
}

QByteArray UDFileSys::ReadWhole(const FileEntry& file, uint64_t most)
{
    if (file.embedded)
        return file.inside.left(int(std::min<uint64_t>({file.size, uint64_t(file.inside.size()), most})));
    QByteArray bytes;
    unsigned char s[2352];
    uint64_t left = std::min(file.size, most);
    for (const Extent& extent : file.extents) {
        for (uint64_t i = 0; i * 2048 < extent.length && left > 0 && !pApp.m_bStopProcess; ++i) {
            if (!ReadSector(extent.sector + i, s))
                return bytes;   // an unreadable sector ends what is read
            const uint64_t take = std::min<uint64_t>({2048, left, extent.length - i * 2048});
            bytes.append(reinterpret_cast<const char*>(s), int(take));
            left -= take;
        }
    }
    return bytes;
}

void UDFileSys::ReadDirectories(uint64_t rootId, uint16_t reference, uint32_t block)
{
    FileEntry root;
    if (!ReadFileEntry(reference, block, &root) || !root.folder)
        return;
    m_visited.clear();
    m_visited.insert(root.sector);
    WalkFolder(root, rootId, 0);
}

void UDFileSys::WalkFolder(const FileEntry& folder, uint64_t parentId, int depth)
{
    const QByteArray bytes = ReadWhole(folder, kLargestDirectory);
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int size = bytes.size();
    for (int at = 0; at + 38 <= size && !pApp.m_bStopProcess;) {
        if (IsoLe16(d + at) != kIdentifierTag)
            break;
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
        FileEntry child;
        if (!ReadFileEntry(reference, block, &child) || m_visited.contains(child.sector))
            continue;
        m_visited.insert(child.sector);
        const uint64_t id = AddEntry(child, name, parentId);
        if (child.folder && depth < kDeepestFolder)
            WalkFolder(child, id, depth + 1);
    }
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
    entry.qwModifyTime = file.time;
    entry.qwModifyDate = file.date;
    if (file.embedded) {
        // The savers read the entry's sector and take the data from it.
        entry.qwStartLocation = file.sector;
        entry.bTypeFlags |= 0x08;
    } else if (!file.extents.empty()) {
        entry.qwStartLocation = file.extents.front().sector;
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
    pApp.m_pScanResults->AddDirsToTree(&entry, name.constData());
    return entry.qwEntryId;
}

void UDFileSys::KeepExtents(const FileEntry& file, tagNTDIR* entry)
{
    CCDInfo* info = pApp.m_pCDInfo;
    if (!info)
        return;
    auto* fragment = static_cast<_CD_FRAGMENT_RECORD*>(std::calloc(1, sizeof(_CD_FRAGMENT_RECORD)));
    if (!fragment)
        return;
    const size_t count = file.extents.size();
    fragment->qwKey = entry->qwStartLocation;
    fragment->qwTotal = file.size;
    fragment->dwCount = uint32_t(count);
    fragment->pStarts = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    fragment->pLengths = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    if (!fragment->pStarts || !fragment->pLengths) {
        std::free(fragment->pStarts);
        std::free(fragment->pLengths);
        std::free(fragment);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        fragment->pStarts[i] = file.extents[i].sector;
        fragment->pLengths[i] = file.extents[i].length;
    }
    (info->m_pFragmentTail ? info->m_pFragmentTail->pNext : info->m_pFragmentHead) = fragment;
    info->m_pFragmentTail = fragment;
    entry->bTypeFlags |= 0x10;
}
