// Telling the volume a saved scan was made of from another one of the same
// size at the same place. Disks without a serial number (loop devices, many
// card readers) look alike to the drive list; the file systems do not: each
// found file's directory entry or MFT record carries stamps the scan kept,
// and an APFS volume carries its own identity.
#include "recovery/scaninfo/ScanInfoVolumeCheck.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/filesystems/exfat/ExFatEntrySet.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/scaninfo/ScanInfoReader.h"

#include <cstring>
#include <memory>

using namespace ScanInfoFormat;

namespace {

// Nodes looked at for stamps, and NTFS records read back: enough to tell two
// volumes apart, few enough for a check the window makes while it waits.
constexpr int kMaxStampNodes = 1 << 20;
constexpr int kMaxRecordChecks = 64;
constexpr quint64 kMaxCheckedRecord = 4096;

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

}  // namespace

RecordedVolume::RecordedVolume(ScanInfoReader& reader)
    : m_engine(reader.Engine()), m_header(reader.Header()), m_drive(reader.Drive())
{
    const quint32 multiplier = reader.Field32(107) ? reader.Field32(107) : 1;
    m_volumeByte = reader.Field64(155) * multiplier * 512ULL;
    if (m_engine != kEngineFat && m_engine != kEngineExFat && m_engine != kEngineNtfs)
        return;
    auto node = std::make_unique<ScanInfoNode>();
    for (int n = 0; n < kMaxStampNodes && reader.NextNode(*node); ++n) {
        const tagNTDIR& r = node->record;
        const bool folder = (r.bAttributes & 0x10) != 0;
        if (r.bFileSystem == 1 && m_engine == kEngineFat && !folder && r.qwStartLocation >= 2)
            m_stamps.insert(Stamp({r.qwStartLocation, static_cast<quint64>(r.llFileSize), r.qwModifyDate,
                                   r.qwModifyTime}));
        else if (r.bFileSystem == 3 && m_engine == kEngineExFat && !folder && r.qwStartLocation >= 2)
            m_stamps.insert(Stamp({r.qwStartLocation, static_cast<quint64>(r.llFileSize), r.qwCreateDate,
                                   r.qwModifyDate, r.qwModifyTime}));
        else if (r.bFileSystem == 2 && m_engine == kEngineNtfs && !folder && !(r.bEntryFlags & 0x01)
                 && r.qwEntryId >= 16 && r.qwEntryId < kMaxCheckedRecord && m_records.size() < kMaxRecordChecks)
            m_records.append({r.qwEntryId, Stamp({r.qwCreateDate, r.qwCreateTime, r.qwModifyDate, r.qwModifyTime})});
    }
}

VolumeMatch RecordedVolume::On(const tagDriveInfo* listed, const QString& path) const
{
    switch (m_engine) {
    case kEngineFat: return FatOn(path);
    case kEngineExFat: return ExFatOn(path);
    case kEngineNtfs: return NtfsOn(path);
    case kEngineApfs:
    case kEngineT2M1: return ApfsOn(listed);
    default: return VolumeMatch::Unknown;
    }
}

VolumeMatch RecordedVolume::FatOn(const QString& path) const
{
    // The root folder where the volume's own boot sector puts it.
    const QByteArray boot = ReadAt(path, m_volumeByte, 512);
    if (boot.size() != 512 || m_stamps.isEmpty())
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
    int shown = 0, matched = 0;
    for (int at = 0; at + 32 <= root.size(); at += 32) {
        const unsigned char* e = Bytes(root) + at;
        if (e[0] == 0)
            break;
        const unsigned char attributes = e[11];
        // Files, as the scan lists them; folders are listed without their
        // entry's stamps.
        if (e[0] == 0xE5 || e[0] == '.' || attributes == 0x0F || (attributes & 0x18))
            continue;
        const quint64 cluster = LoadLE16(e + 26) | (static_cast<quint64>(LoadLE16(e + 20)) << 16);
        if (cluster < 2)
            continue;
        ++shown;
        if (m_stamps.contains(Stamp({cluster, LoadLE32(e + 28), LoadLE16(e + 24), LoadLE16(e + 22)})))
            ++matched;
    }
    return Judge(matched, shown);
}

VolumeMatch RecordedVolume::ExFatOn(const QString& path) const
{
    const QByteArray boot = ReadAt(path, m_volumeByte, 512);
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
    return Judge(matched, shown);
}

VolumeMatch RecordedVolume::NtfsOn(const QString& path) const
{
    // A deep scan also lists records of former volumes, which the MFT of
    // the volume there now does not hold: only a quick scan's are compared.
    const QByteArray boot = ReadAt(path, m_volumeByte, 512);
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
    for (const RecordStamp& wanted : m_records) {
        QByteArray record = ReadAt(path, mftAt + wanted.record * recordBytes, static_cast<unsigned int>(recordBytes));
        auto* rec = reinterpret_cast<uint8_t*>(record.data());
        if (record.isEmpty() || !NtfsRecord::IsFileRecord(rec)
            || !NtfsRecord::Fixup(rec, static_cast<uint32_t>(recordBytes)))
            continue;
        const uint32_t limit = NtfsRecord::Limit(rec, static_cast<uint32_t>(recordBytes));
        NtfsRecord::AttributeWalker walker(rec, limit);
        NtfsRecord::Attribute a;
        for (int n = 0; n < NtfsRecord::kMaxAttributes && walker.Next(a); ++n) {
            if (a.type != 0x10)
                continue;
            uint32_t length = 0;
            const uint8_t* content = NtfsRecord::ResidentContent(rec, limit, a, &length);
            if (content && length >= 16
                && Stamp({LoadLE32(content + 4), LoadLE32(content), LoadLE32(content + 12), LoadLE32(content + 8)})
                       == wanted.stamp)
                ++matched;
            break;
        }
    }
    return Judge(matched, m_records.size());
}

VolumeMatch RecordedVolume::ApfsOn(const tagDriveInfo* listed) const
{
    static const uint8_t kNone[16] = {};
    const uint8_t* kept = m_drive.APFSVolumeEntry.abyVolumeUuid;
    if (std::memcmp(kept, kNone, sizeof kNone) == 0)
        return VolumeMatch::Unknown;
    if (!listed)
        return VolumeMatch::Unknown;
    return std::memcmp(kept, listed->APFSVolumeEntry.abyVolumeUuid, sizeof kNone) == 0 ? VolumeMatch::Same
                                                                                      : VolumeMatch::Other;
}
