// Telling the volume a saved scan was made of from another one of the same
// size at the same place. Disks without a serial number (loop devices, many
// card readers) look alike to the drive list; the file systems do not: each
// found file's directory entry, MFT record or catalog record carries stamps
// the scan kept, and an APFS volume carries its own identity.
#include "recovery/scaninfo/ScanInfoVolumeCheck.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/HfsHeaderConversion.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsVolumeEntry.h"
#include "recovery/filesystems/common/ExFatEntrySet.h"
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/scaninfo/ScanInfoReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace ScanInfoFormat;

namespace {

// Nodes looked at for stamps, and NTFS records read back: enough to tell two
// volumes apart, few enough for a check the window makes while it waits.
constexpr int kMaxStampNodes = 1 << 20;
constexpr int kMaxRecordChecks = 64;
constexpr quint64 kMaxCheckedRecord = 4096;
// Catalog bytes read to find the sampled files again.
constexpr unsigned long long kMaxCatalogBytes = 16ULL << 20;

// `bytes` at byte `offset` of a source, read in whole 512-byte sectors;
// empty when they cannot all be read.
QByteArray ReadAt(const QString& path, unsigned long long offset, unsigned int bytes)
{
    const unsigned long long first = offset / 512;
    const unsigned int skip = static_cast<unsigned int>(offset % 512);
    const unsigned int span = (skip + bytes + 511) / 512 * 512;
    QByteArray buffer(static_cast<int>(span), '\0');
    if (ReadDisk(path, static_cast<long long>(first), reinterpret_cast<unsigned char*>(buffer.data()), span, 0)
        != static_cast<int>(span))
        return QByteArray();
    return buffer.mid(static_cast<int>(skip), static_cast<int>(bytes));
}

QByteArray Stamp(std::initializer_list<quint64> values)
{
    QByteArray stamp;
    for (quint64 v : values)
        stamp.append(reinterpret_cast<const char*>(&v), sizeof v);
    return stamp;
}

// The same volume when everything of it that was looked at is as the scan
// found it; a volume written since the scan is another state of it, which
// the saved tree no longer describes.
VolumeMatch Judge(int matched, int shown)
{
    if (shown == 0)
        return VolumeMatch::Unknown;
    return matched == shown ? VolumeMatch::Same : VolumeMatch::Other;
}

const unsigned char* Bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// The $STANDARD_INFORMATION times of the FILE record in `record`, as a scan
// keeps them; empty when the bytes hold no such record.
QByteArray TimesOfRecord(QByteArray record)
{
    auto* rec = reinterpret_cast<uint8_t*>(record.data());
    const auto bytes = static_cast<uint32_t>(record.size());
    if (record.isEmpty() || !NtfsRecord::IsFileRecord(rec) || !NtfsRecord::Fixup(rec, bytes))
        return QByteArray();
    const uint32_t limit = NtfsRecord::Limit(rec, bytes);
    NtfsRecord::AttributeWalker walker(rec, limit);
    NtfsRecord::Attribute a;
    for (int n = 0; n < NtfsRecord::kMaxAttributes && walker.Next(a); ++n) {
        if (a.type != 0x10)
            continue;
        uint32_t length = 0;
        const uint8_t* content = NtfsRecord::ResidentContent(rec, limit, a, &length);
        if (!content || length < 16)
            return QByteArray();
        return Stamp({LoadLE32(content + 4), LoadLE32(content), LoadLE32(content + 12), LoadLE32(content + 8)});
    }
    return QByteArray();
}

// The boot sector names a file system other than the one the scan read at
// that place. A damaged boot sector of the scanned volume names none.
bool BootOfAnother(const QByteArray& boot, quint8 engine)
{
    if (boot.size() != 512)
        return false;
    const char* b = boot.constData();
    const bool exfat = std::memcmp(b + 3, "EXFAT   ", 8) == 0;
    const bool ntfs = std::memcmp(b + 3, "NTFS    ", 8) == 0;
    const bool fat = std::memcmp(b + 54, "FAT1", 4) == 0 || std::memcmp(b + 82, "FAT32   ", 8) == 0;
    switch (engine) {
    case kEngineFat: return exfat || ntfs;
    case kEngineExFat: return fat || ntfs;
    case kEngineNtfs: return fat || exfat;
    default: return false;
    }
}

struct Field
{
    int at, bytes;
};

bool SameFields(const unsigned char* a, const unsigned char* b, std::initializer_list<Field> fields)
{
    for (const Field& f : fields)
        if (std::memcmp(a + f.at, b + f.at, static_cast<size_t>(f.bytes)) != 0)
            return false;
    return true;
}

}  // namespace

RecordedVolume::RecordedVolume(ScanInfoReader& reader)
    : m_engine(reader.Engine()), m_header(reader.Header()), m_drive(reader.Drive())
{
    const quint32 multiplier = reader.Field32(107) ? reader.Field32(107) : 1;
    m_volumeByte = reader.Field64(155) * multiplier * 512ULL;
    if (m_engine != kEngineFat && m_engine != kEngineExFat && m_engine != kEngineNtfs && m_engine != kEngineHfsPlus)
        return;
    const bool deep = m_header.byScanMode == 2;
    const unsigned long long sectorBytes = multiplier * 512ULL;
    auto node = std::make_unique<ScanInfoNode>();
    for (int n = 0; n < kMaxStampNodes && reader.NextNode(*node); ++n) {
        const tagNTDIR& r = node->record;
        const bool folder = (r.bAttributes & 0x10) != 0;
        const bool deleted = (r.bEntryFlags & EntryFlag::Deleted) != 0;
        if (r.bFileSystem == 1 && m_engine == kEngineFat && folder && !deleted && r.qwParentId == 1
            && (r.qwModifyDate != 0 || r.qwModifyTime != 0))
            m_rootFolderStamps.insert(Stamp({r.qwModifyDate, r.qwModifyTime}));
        else if (r.bFileSystem == 1 && m_engine == kEngineFat && !folder && r.qwStartLocation >= 2) {
            m_stamps.insert(Stamp({r.qwStartLocation, static_cast<quint64>(r.llFileSize), r.qwModifyDate,
                                   r.qwModifyTime}));
            // Files of the root folder (id 1) that were there, not deleted.
            m_liveRootFiles += r.qwParentId == 1 && !deleted ? 1 : 0;
        }
        else if (r.bFileSystem == 3 && m_engine == kEngineExFat && !folder && r.qwStartLocation >= 2) {
            m_stamps.insert(Stamp({r.qwStartLocation, static_cast<quint64>(r.llFileSize), r.qwCreateDate,
                                   r.qwModifyDate, r.qwModifyTime}));
            m_liveRootFiles += r.qwParentId == 1 && !deleted ? 1 : 0;
        }
        // A quick scan names each file's record by its number (the further
        // hard links of a file by the same number).
        else if (r.bFileSystem == 2 && m_engine == kEngineNtfs && !folder && !deep && !deleted
                 && r.qwStartLocation >= 16 && r.qwStartLocation < kMaxCheckedRecord
                 && m_records.size() < kMaxRecordChecks)
            m_records.append({r.qwStartLocation,
                              Stamp({r.qwCreateDate, r.qwCreateTime, r.qwModifyDate, r.qwModifyTime})});
        // A deep scan names the sector where it met each record, deleted or
        // not, in the MFT or elsewhere (a former volume's): the record there
        // is read back.
        else if (r.bFileSystem == 2 && m_engine == kEngineNtfs && !folder && deep
                 && r.qwDataAreaStart != kNtfsRecordFromOtherEngine && m_records.size() < kMaxRecordChecks)
            m_records.append({m_volumeByte + r.qwStartLocation * sectorBytes,
                              Stamp({r.qwCreateDate, r.qwCreateTime, r.qwModifyDate, r.qwModifyTime}), r.bRecordSlot});
        else if (r.bFileSystem == 5 && m_engine == kEngineHfsPlus && !folder && !deleted && node->hasFork
                 && node->fork.dataExtents[0].dwStartBlock != 0 && r.qwEntryId <= 0xFFFFFFFFu
                 && m_catalogStamps.size() < kMaxRecordChecks)
            m_catalogStamps.insert(static_cast<quint32>(r.qwEntryId),
                                   {r.qwParentId, Stamp({r.qwCreateTime, r.qwModifyTime,
                                                         node->fork.dataExtents[0].dwStartBlock})});
    }
}

VolumeMatch RecordedVolume::On(const tagDriveInfo* listed, const QString& path) const
{
    const VolumeMatch match = FileSystemOn(listed, path);
    // Volumes formatted alike and written alike keep alike stamps; their
    // labels, which the drive list names listed volumes by, still tell them
    // apart (a volume renamed since counts as another state of it, as one
    // written since does). A lost volume is matched by its disk's record.
    const auto listedVolume = [](const tagDriveInfo& r) { return r.dwParentId != 0 && r.dwVolumeKind == 0; };
    if (!listed || match == VolumeMatch::Other || match == VolumeMatch::Foreign || m_engine == kEngineApfs
        || m_engine == kEngineT2M1 || !listedVolume(m_drive) || !listedVolume(*listed))
        return match;
    const QString kept = Utf16Text(m_drive.wszVolumeName, m_drive.dwNameLength, 128);
    const QString now = Utf16Text(listed->wszVolumeName, listed->dwNameLength, 128);
    return !kept.isEmpty() && !now.isEmpty() && kept != now ? VolumeMatch::Other : match;
}

VolumeMatch RecordedVolume::FileSystemOn(const tagDriveInfo* listed, const QString& path) const
{
    switch (m_engine) {
    case kEngineFat: return FatOn(path);
    case kEngineExFat: return ExFatOn(path);
    case kEngineNtfs: return m_header.byScanMode == 2 ? NtfsRecordsAt(path) : NtfsOn(path);
    case kEngineHfsPlus: return HfsOn(path);
    case kEngineApfs:
    case kEngineT2M1: return ApfsOn(listed, path);
    default: return VolumeMatch::Unknown;
    }
}

VolumeMatch RecordedVolume::FatOn(const QString& path) const
{
    // The root folder where the volume's own boot sector puts it.
    const QByteArray boot = ReadAt(path, m_volumeByte, 512);
    if (BootOfAnother(boot, m_engine))
        return VolumeMatch::Foreign;
    if (boot.size() != 512 || (m_stamps.isEmpty() && m_rootFolderStamps.isEmpty()))
        return VolumeMatch::Unknown;
    const unsigned char* b = Bytes(boot);
    const unsigned int sectorBytes = LoadLE16(b + 11);
    const unsigned int perCluster = b[13];
    const unsigned int reserved = LoadLE16(b + 14);
    const unsigned int fats = b[16];
    const unsigned int rootEntries = LoadLE16(b + 17);
    const unsigned int fatSectors = LoadLE16(b + 22) ? LoadLE16(b + 22) : LoadLE32(b + 36);
    if (b[510] != 0x55 || b[511] != 0xAA || sectorBytes < 512 || sectorBytes > 4096 || (sectorBytes & (sectorBytes - 1))
        || perCluster == 0 || fats == 0 || fatSectors == 0)
        return VolumeMatch::Unknown;
    const unsigned long long fatsEnd = m_volumeByte + (reserved + 1ULL * fats * fatSectors) * sectorBytes;
    unsigned long long rootAt = fatsEnd;
    unsigned int rootBytes = rootEntries * 32;
    if (rootEntries == 0) {
        const quint32 rootCluster = LoadLE32(b + 44);
        if (rootCluster < 2)
            return VolumeMatch::Unknown;
        rootAt = fatsEnd + (rootCluster - 2ULL) * perCluster * sectorBytes;
        rootBytes = perCluster * sectorBytes;
    }
    const QByteArray root = ReadAt(path, rootAt, qMin(rootBytes, 1u << 20));
    if (root.isEmpty())
        return VolumeMatch::Unknown;
    int shown = 0, matched = 0, filesShown = 0;
    for (int at = 0; at + 32 <= root.size(); at += 32) {
        const unsigned char* e = Bytes(root) + at;
        if (e[0] == 0)
            break;
        const unsigned char attributes = e[11];
        if (e[0] == 0xE5 || e[0] == '.' || attributes == 0x0F || (attributes & 0x08))
            continue;
        // Folders by their write time, where the scan kept those of the
        // root; files by their first cluster, size and write time.
        if (attributes & 0x10) {
            if (m_rootFolderStamps.isEmpty())
                continue;
            ++shown;
            if (m_rootFolderStamps.contains(Stamp({LoadLE16(e + 24), LoadLE16(e + 22)})))
                ++matched;
            continue;
        }
        const quint64 cluster = LoadLE16(e + 26) | (static_cast<quint64>(LoadLE16(e + 20)) << 16);
        if (cluster < 2)
            continue;
        ++shown;
        ++filesShown;
        if (m_stamps.contains(Stamp({cluster, LoadLE32(e + 28), LoadLE16(e + 24), LoadLE16(e + 22)})))
            ++matched;
    }
    // A root that shows no file where the scan found files in it holds
    // another volume, or this one emptied since: the files are not there.
    if (filesShown == 0 && m_liveRootFiles > 0)
        return VolumeMatch::Other;
    return Judge(matched, shown);
}

VolumeMatch RecordedVolume::ExFatOn(const QString& path) const
{
    const QByteArray boot = ReadAt(path, m_volumeByte, 512);
    if (BootOfAnother(boot, m_engine))
        return VolumeMatch::Foreign;
    if (boot.size() != 512 || m_stamps.isEmpty() || std::memcmp(boot.constData() + 3, "EXFAT   ", 8) != 0)
        return VolumeMatch::Unknown;
    const unsigned char* b = Bytes(boot);
    const unsigned int sectorShift = b[108];
    const unsigned int clusterShift = b[109];
    if (sectorShift < 9 || sectorShift > 12 || sectorShift + clusterShift > 25)
        return VolumeMatch::Unknown;
    const quint32 heap = LoadLE32(b + 88);
    const quint32 rootCluster = LoadLE32(b + 96);
    if (rootCluster < 2)
        return VolumeMatch::Unknown;
    const unsigned long long clusterBytes = 1ULL << (sectorShift + clusterShift);
    const unsigned long long rootAt =
        m_volumeByte + (static_cast<unsigned long long>(heap) << sectorShift) + (rootCluster - 2ULL) * clusterBytes;
    const QByteArray root = ReadAt(path, rootAt, static_cast<unsigned int>(qMin<unsigned long long>(clusterBytes, 1u << 20)));
    int shown = 0, matched = 0;
    ExFatEntrySet set;
    for (size_t at = 0; at + exfat::kEntryBytes <= static_cast<size_t>(root.size()); at += exfat::kEntryBytes) {
        if (Bytes(root)[at] == 0)
            break;
        // Files with data, as the scan lists them; folders are listed
        // without their entry's stamps.
        if (Bytes(root)[at] != exfat::kFileEntry
            || !exfat::ParseEntrySet(Bytes(root), static_cast<size_t>(root.size()), at, set) || set.firstCluster < 2
            || (set.attributes & 0x10) || set.validLength == 0)
            continue;
        ++shown;
        if (m_stamps.contains(
                Stamp({set.firstCluster, set.validLength, set.createStamp, set.modifyStamp, set.modifyExtra})))
            ++matched;
    }
    // As on FAT: a root with no file where the scan found files in it.
    if (shown == 0 && m_liveRootFiles > 0)
        return VolumeMatch::Other;
    return Judge(matched, shown);
}

VolumeMatch RecordedVolume::NtfsOn(const QString& path) const
{
    const QByteArray boot = ReadAt(path, m_volumeByte, 512);
    if (m_header.byScanMode == 1 && BootOfAnother(boot, m_engine))
        return VolumeMatch::Foreign;
    if (m_header.byScanMode != 1 || boot.size() != 512 || m_records.isEmpty()
        || std::memcmp(boot.constData() + 3, "NTFS    ", 8) != 0)
        return VolumeMatch::Unknown;
    const unsigned char* b = Bytes(boot);
    const unsigned int sectorBytes = LoadLE16(b + 11);
    const unsigned int perCluster = b[13];
    const auto perRecord = static_cast<signed char>(b[64]);
    if (sectorBytes < 512 || sectorBytes > 4096 || perCluster == 0 || perRecord < -16)
        return VolumeMatch::Unknown;
    const unsigned long long clusterBytes = 1ULL * sectorBytes * perCluster;
    const unsigned long long recordBytes =
        perRecord > 0 ? static_cast<unsigned long long>(perRecord) * clusterBytes : 1ULL << (-perRecord);
    if (recordBytes < 512 || recordBytes > 65536)
        return VolumeMatch::Unknown;
    const unsigned long long mftAt = m_volumeByte + LoadLE64(b + 48) * clusterBytes;
    int matched = 0;
    for (const RecordStamp& wanted : m_records)
        if (TimesOfRecord(ReadAt(path, mftAt + wanted.record * recordBytes, static_cast<unsigned int>(recordBytes)))
            == wanted.stamp)
            ++matched;
    return Judge(matched, m_records.size());
}

VolumeMatch RecordedVolume::NtfsRecordsAt(const QString& path) const
{
    // Each record where the deep scan met it; its size is what the first
    // record of its unit says it allocates (the boot sector may be gone).
    int matched = 0;
    for (const RecordStamp& wanted : m_records) {
        const QByteArray first = ReadAt(path, wanted.record, 1024);
        if (first.size() != 1024 || !NtfsRecord::IsFileRecord(Bytes(first)))
            continue;
        const quint32 recordBytes = LoadLE32(Bytes(first) + 0x1C);
        if (recordBytes < 1024 || recordBytes > 65536 || (recordBytes & (recordBytes - 1)))
            continue;
        if (TimesOfRecord(ReadAt(path, wanted.record + 1ULL * wanted.slot * recordBytes, recordBytes)) == wanted.stamp)
            ++matched;
    }
    return Judge(matched, m_records.size());
}

VolumeMatch RecordedVolume::HfsOn(const QString& path) const
{
    // The header the scan read, kept in host order, against the one there
    // now brought to the same order: signature, creation date, geometry,
    // finder words (with a Mac's 64-bit volume identifier) and where the
    // catalog lies.
    const unsigned char* keptHeader = m_header.byHfsVolumeHeader;
    const unsigned char* keptMdb = m_header.byHfsMasterDirectoryBlock;
    const bool plus = keptHeader[0] == 'H' && (keptHeader[1] == '+' || keptHeader[1] == 'X');
    const bool classic = !plus && keptMdb[0] == 'B' && keptMdb[1] == 'D';
    if (!plus && !classic)
        return VolumeMatch::Unknown;
    unsigned long long volume = m_volumeByte;
    QByteArray raw = ReadAt(path, volume + kHfsHeaderOffset, kHfsPlusVolumeHeaderBytes);
    if (raw.size() != kHfsPlusVolumeHeaderBytes)
        return VolumeMatch::Unknown;
    CatalogPlace place;
    if (plus) {
        const unsigned char* mdb = Bytes(raw);
        if (mdb[0] == 'B' && mdb[1] == 'D' && LoadBE16(mdb + 124) == 0x482B) {
            // An HFS wrapper: the HFS+ volume lies inside it.
            volume += LoadBE16(mdb + 28) * 512ULL + 1ULL * LoadBE16(mdb + 126) * LoadBE32(mdb + 20);
            raw = ReadAt(path, volume + kHfsHeaderOffset, kHfsPlusVolumeHeaderBytes);
        }
        HfsPlusVolumeHeader now;
        if (!ParseHfsPlusVolumeHeader(Bytes(raw), static_cast<size_t>(raw.size()), now)) {
            // A scan that met a broken primary header read the alternate,
            // 1024 bytes before the volume's end.
            quint32 blockSize = 0, totalBlocks = 0;
            std::memcpy(&blockSize, keptHeader + 40, 4);
            std::memcpy(&totalBlocks, keptHeader + 44, 4);
            const unsigned long long end = volume + 1ULL * blockSize * totalBlocks;
            if (end < volume + 2048)
                return VolumeMatch::Other;
            raw = ReadAt(path, end - kHfsHeaderOffset, kHfsPlusVolumeHeaderBytes);
            if (!ParseHfsPlusVolumeHeader(Bytes(raw), static_cast<size_t>(raw.size()), now))
                return VolumeMatch::Other;
        }
        QByteArray converted = raw;
        Convert_Vib(reinterpret_cast<unsigned char*>(converted.data()));
        if (!SameFields(keptHeader, Bytes(converted), {{0, 2}, {16, 4}, {40, 8}, {80, 32}, {288, 64}}))
            return VolumeMatch::Other;
        place.firstBlock = volume;
        place.blockBytes = now.blockSize;
        std::copy(std::begin(now.catalogFile.extents), std::end(now.catalogFile.extents), std::begin(place.extents));
    } else {
        HfsMasterDirectoryBlock now;
        if (!ParseHfsMasterDirectoryBlock(Bytes(raw), static_cast<size_t>(raw.size()), now))
            return VolumeMatch::Other;
        QByteArray converted = raw.left(kHfsMdbBytes);
        Convert_MDB(converted.data());
        if (!SameFields(keptMdb, Bytes(converted), {{0, 2}, {2, 4}, {18, 2}, {20, 4}, {28, 2}, {92, 32}, {150, 12}}))
            return VolumeMatch::Other;
        place.firstBlock = volume + now.firstBlockSector * 512ULL;
        place.blockBytes = now.blockSize;
        std::copy(std::begin(now.catalogFile), std::end(now.catalogFile), std::begin(place.extents));
    }
    return CatalogOn(path, place, classic);
}

VolumeMatch RecordedVolume::CatalogOn(const QString& path, const CatalogPlace& place, bool classic) const
{
    // The sampled files in the catalog's leaves: the dates and first data
    // block of a file with the same id in the same folder tell the volume
    // the scan read from another one made alike (two volumes formatted in
    // the same second have the same header). Leaves no longer in the tree
    // may hold an older record of an id, so an id counts as found when any
    // record of it is as kept; an id in another folder is another file
    // (a deep scan also lists files of former catalogs, whose ids the
    // catalog may give to other files now).
    if (m_catalogStamps.isEmpty() || place.extents[0].count == 0)
        return VolumeMatch::Same;
    unsigned int nodeBytes = 512;
    if (!classic) {
        const QByteArray head =
            ReadAt(path, place.firstBlock + 1ULL * place.extents[0].start * place.blockBytes, 512);
        BTreeHeaderRecord tree;
        if (!ReadBTreeHeaderRecord(Bytes(head), static_cast<size_t>(head.size()), tree))
            return VolumeMatch::Same;
        nodeBytes = tree.nodeSize;
        if (nodeBytes < 512 || nodeBytes > 32768 || (nodeBytes & (nodeBytes - 1)))
            return VolumeMatch::Same;
    }
    QHash<quint32, bool> seen;
    std::vector<CatalogRecord> records;
    unsigned long long read = 0;
    const unsigned long long chunkBytes = qMax<unsigned long long>(nodeBytes, 1u << 20);
    for (const HfsExtent& extent : place.extents) {
        const unsigned long long bytes = 1ULL * extent.count * place.blockBytes;
        const unsigned long long at = place.firstBlock + 1ULL * extent.start * place.blockBytes;
        for (unsigned long long off = 0; off + nodeBytes <= bytes && read < kMaxCatalogBytes; off += chunkBytes) {
            const QByteArray chunk =
                ReadAt(path, at + off, static_cast<unsigned int>(qMin(chunkBytes, bytes - off) / nodeBytes * nodeBytes));
            read += chunkBytes;
            for (int n = 0; n + static_cast<int>(nodeBytes) <= chunk.size(); n += static_cast<int>(nodeBytes)) {
                const unsigned char* node = Bytes(chunk) + n;
                records.clear();
                if (!IsCatalogLeaf(node, nodeBytes) || !ReadCatalogLeaf(node, nodeBytes, classic, records))
                    continue;
                for (const CatalogRecord& r : records) {
                    const auto kept = m_catalogStamps.constFind(r.id);
                    if (r.kind != CatalogRecordKind::File || r.dataExtents[0].start == 0 || kept == m_catalogStamps.cend()
                        || kept->parent != r.parentId)
                        continue;
                    bool& same = seen[r.id];
                    same = same || Stamp({r.createDate, r.modifyDate, r.dataExtents[0].start}) == kept->stamp;
                }
            }
        }
    }
    int matched = 0;
    for (bool same : qAsConst(seen))
        matched += same ? 1 : 0;
    return seen.isEmpty() ? VolumeMatch::Same : Judge(matched, seen.size());
}

VolumeMatch RecordedVolume::ApfsOn(const tagDriveInfo* listed, const QString& path) const
{
    static const uint8_t kNone[16] = {};
    const uint8_t* kept = m_drive.APFSVolumeEntry.abyVolumeUuid;
    if (std::memcmp(kept, kNone, sizeof kNone) == 0)
        return VolumeMatch::Unknown;
    if (!listed)
        return VolumeMatch::Unknown;
    const _APFSVolumeEntry& was = m_drive.APFSVolumeEntry;
    // A lost volume is matched by its disk's record, which holds no volume:
    // its volume superblock is read where the search found it (the search
    // takes containers of 4 KiB blocks).
    std::unique_ptr<_APFSVolumeEntry, decltype(&std::free)> found(nullptr, &std::free);
    if (listed->dwParentId == 0) {
        constexpr uint32_t kSearchedBlock = 4096;
        const unsigned long long container =
            m_drive.llStartSector * (m_drive.dwSectorMultiplier ? m_drive.dwSectorMultiplier : 1) * 512ULL;
        const QByteArray block = ReadAt(path, container + was.qwVolumeSuperBlock * kSearchedBlock, kSearchedBlock);
        if (m_drive.dwVolumeKind != 1 || block.size() != static_cast<int>(kSearchedBlock))
            return VolumeMatch::Unknown;
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.constData());
        if (std::memcmp(bytes + 32, "APSB", 4) != 0 || !VerifyBlock(bytes, kSearchedBlock))
            return VolumeMatch::Other;
        found.reset(EntryFromVolumeSuperblock(block, was.qwVolumeSuperBlock, kSearchedBlock));
        if (!found)
            return VolumeMatch::Other;
    }
    // The identifier stays when a volume is encrypted or written: the state
    // the scan read is told by its encryption, where its object map lies
    // (moved by every write) and what it counts.
    const _APFSVolumeEntry& now = found ? *found : listed->APFSVolumeEntry;
    const bool same = std::memcmp(kept, now.abyVolumeUuid, sizeof kNone) == 0 && was.bEncrypted == now.bEncrypted
                      && was.qwOmapOid == now.qwOmapOid && was.qwNumFiles == now.qwNumFiles
                      && was.qwNumDirectories == now.qwNumDirectories;
    return same ? VolumeMatch::Same : VolumeMatch::Other;
}
