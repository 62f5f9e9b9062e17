/*
 * Judges and decodes 32-byte FAT directory entries. The verify functions decide whether raw bytes
 * can be an entry at all, while FillDirEntry turns an entry into a result record and a name,
 * joining long-name parts even across a cluster boundary. Deleted entries go on to
 * ResolveDeletedEntry, which tries several start clusters and has the first sector of each one
 * checked. The record is changed in place, and the deleted flag the caller left in it affects how
 * an entry is treated.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/fat/FatDeletedSignatures.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/core/UnitText.h"

#include <cstring>
#include <vector>

namespace {

// Includes the volume-label bit, so a long-name entry also passes a test for kVolumeLabel; telling
// the two apart takes a comparison of the whole byte.
constexpr uint8_t kLongName = 0x0F;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kArchive = 0x20;
constexpr uint8_t kDeletedMark = 0xE5;
constexpr int kMaxLongNameEntries = 20;

unsigned long EntryCluster(const tagRawDirEntry& e)
{
    return (static_cast<unsigned long>(e.clusterHigh) << 16) | e.clusterLow;
}

bool DotAt(const unsigned char* sector, int a, int b)
{
    return sector[a] == '.' && sector[b] == '.';
}

// The 13 name characters of a long-name entry.
void AppendLongNamePart(const unsigned char* entry, std::vector<char16_t>& name)
{
    // The characters lie in groups of 5, 6 and 2. The gaps between them hold other fields, such as
    // the attribute byte at 11 and the cluster field at 26.
    static const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (int at : offsets)
        name.push_back(static_cast<char16_t>(LoadLE16(entry + at)));
}

}  // namespace

bool CDosPartition::IsEmptyFileEntry(const tagRawDirEntry& e)
{
    return e.attributes != kLongName && !(e.attributes & (kVolumeLabel | kFolder)) && EntryCluster(e) == 0 && e.size == 0;
}

// Returns 0 for bytes that cannot be an entry, 1 for a file or folder with a start cluster of 2 or
// more, and 2 for what is valid but has no such data: long-name parts, volume labels, and clusters
// 0 and 1. foundCluster may be null; otherwise it stays 0 unless a deleted folder turned up at
// another cluster.
unsigned char CDosPartition::VerifyDirEntry(tagRawDirEntry* e, unsigned long clusterBound, unsigned long* foundCluster,
                                            bool lenientLive)
{
    if (foundCluster)
        *foundCluster = 0;
    if (e->attributes == kLongName)
        return 2;
    if (e->attributes > 0x3F)
        return 0;
    const unsigned long cluster = EntryCluster(*e);
    if (cluster > clusterBound)
        return 0;
    // Live entries of a quick walk are kept without a date or type bits: tools
    // write such entries, and dropping them would hide real files.
    const bool lenient = lenientLive && e->name[0] != kDeletedMark;
    // The day is in bits 0 to 4 and the month in bits 5 to 8: 0x5A21 gives day 1 and month 1. A
    // zeroed date fails on both.
    const unsigned int day = e->writeDate & 0x1F;
    const unsigned int month = (e->writeDate >> 5) & 0x0F;
    if (!lenient && (day == 0 || month < 1 || month > 12))
        return 0;
    if (static_cast<long long>(e->size / SectorBytes()) > GetDataAreaSize())
        return 0;
    if (!lenient && e->attributes < 0x08)
        return 0;
    if (e->attributes & kArchive) {
        // strchr also finds the string's terminator, so without the extra test a zero byte would
        // count as a forbidden character.
        for (unsigned char c : e->name)
            if (std::strchr("\"*/:<>?\\|", c) && c != 0)
                return 0;
    } else if (e->attributes & kFolder) {
        std::vector<unsigned char> sector(SectorBytes(), 0);
        const bool read = cluster >= 2 && ReadCluster(cluster, 0, sector.data(), 1, 0);
        const bool dotted = read && DotAt(sector.data(), 0, 32);
        // A live folder whose first sector cannot be read stays a folder: the
        // walk reads what it can of it and names it at the scan's end.
        const bool unreadableLive = !read && cluster >= 2 && cluster < clusterBound && e->name[0] != kDeletedMark;
        if (!dotted && !unreadableLive) {
            if (m_nFatType != 2 || e->name[0] != kDeletedMark)
                return 0;
            // Deleted FAT32 folders often lose the upper half of their cluster
            // number: try the neighbouring values of its third byte.
            for (unsigned int i = 1; i <= 15; ++i) {
                // Cluster 0x00001234 is tried as 0x00011234, 0x00021234 and so on up to
                // 0x000F1234. The sum is masked to one byte so that a carry cannot change the top
                // byte. If no candidate fits, the entry is still accepted and foundCluster stays
                // 0.
                const unsigned long candidate = (cluster & 0xFF00FFFFUL)
                                                | (((((cluster >> 16) & 0xFF) + i) & 0xFF) << 16);
                if (candidate >= clusterBound)
                    break;
                std::fill(sector.begin(), sector.end(), 0);
                if (ReadCluster(candidate, 0, sector.data(), 1, 0) && DotAt(sector.data(), 0, 32)) {
                    if (foundCluster)
                        *foundCluster = candidate;
                    break;
                }
            }
        }
    }
    if ((e->clusterLow > 1) || e->clusterHigh != 0)
        return (e->attributes & kVolumeLabel) ? 2 : 1;
    return 2;
}

// The tests of VerifyDirEntry without its allowances: live entries need a date and a type bit as
// well, and a folder is rejected when its first sector cannot be read or lacks the dots, with no
// search of other clusters.
unsigned char CDosPartition::VerifyDirEntry_Extended(tagRawDirEntry* e, unsigned long clusterBound)
{
    if (e->attributes == kLongName)
        return 2;
    if (e->attributes > 0x3F)
        return 0;
    const unsigned long cluster = EntryCluster(*e);
    if (cluster > clusterBound)
        return 0;
    const unsigned int day = e->writeDate & 0x1F;
    const unsigned int month = (e->writeDate >> 5) & 0x0F;
    if (day == 0 || month < 1 || month > 12)
        return 0;
    if (static_cast<long long>(e->size / SectorBytes()) > GetDataAreaSize())
        return 0;
    if (e->attributes < 0x08)
        return 0;
    if (e->attributes & kArchive) {
        for (unsigned char c : e->name)
            if (std::strchr("\"*/:<>?\\|", c) && c != 0)
                return 0;
    } else if (e->attributes & kFolder) {
        std::vector<unsigned char> sector(SectorBytes(), 0);
        if (!(cluster >= 2 && ReadCluster(cluster, 0, sector.data(), 1, 0) && DotAt(sector.data(), 0, 32)))
            return 0;
    }
    if ((e->clusterLow > 1) || e->clusterHigh != 0)
        return (e->attributes & kVolumeLabel) ? 2 : 1;
    return 2;
}

// offset must lead to a whole entry inside buffer, and name needs room for kMaxUnits characters
// and a terminator. After a return of false the record may be partly overwritten and must not be
// used. A previousCluster below 2 means that no earlier cluster is known.
bool CDosPartition::FillDirEntry(unsigned char* buffer, unsigned long offset, void* entryPtr, long previousCluster,
                                 QChar* name, unsigned long ownCluster, unsigned char strict)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    const auto* raw = reinterpret_cast<const tagRawDirEntry*>(buffer + offset);
    if (raw->name[0] == 0x00 || raw->name[0] == '.')
        return false;
    entry->bAttributes = raw->attributes;
    if (raw->attributes == kLongName || (raw->attributes & kVolumeLabel))
        return false;
    const unsigned long cluster = EntryCluster(*raw);
    const bool empty = IsEmptyFileEntry(*raw);
    // Cluster 0 is right only for a file of size 0; a folder or a sized file there would have
    // nothing to read.
    if (cluster >= m_nFatEntryCount || (cluster < 2 && !empty))
        return false;
    // An empty file has no first sector to tell a folder by: it is a file.
    if (empty && raw->attributes == 0)
        entry->bAttributes = kArchive;
    entry->qwStartLocation = cluster;
    entry->qwEntryId = m_nNextId++;
    if (m_nFatType == 2) {
        entry->qwCreateTime = raw->createTime;
        entry->qwCreateDate = raw->createDate;
    } else {
        entry->qwCreateTime = raw->writeTime;
        entry->qwCreateDate = raw->writeDate;
    }
    entry->qwModifyTime = raw->writeTime;
    entry->qwModifyDate = raw->writeDate;
    const long long dataBytes = GetDataAreaSize() * static_cast<long long>(SectorBytes());
    if (dataBytes < static_cast<long long>(raw->size))
        return false;
    entry->llFileSize = (raw->attributes & kFolder) ? 0 : raw->size;

    const bool deleted = raw->name[0] == kDeletedMark;
    // Long name: the 0x0F entries directly in front, the nearest first. A live
    // entry takes no deleted long-name entries (left by an earlier file).
    std::vector<char16_t> longName;
    int parts = 0;
    bool runReachedStart = true;
    bool runComplete = false;   // the farthest part carries the first-part mark
    // Parts are stored backwards, so going down in offset yields the name from its first character
    // on. False means more than 20 parts, counted over both runs. runReachedStart stays true if
    // the walk leaves the buffer without meeting another kind of entry, which includes an entry at
    // offset 0, where the loop does not run at all.
    auto takeRun = [&](const unsigned char* base, long from) {
        for (long at = from; at >= 0; at -= 32) {
            const unsigned char* e = base + at;
            if (e[11] != kLongName || (!deleted && e[0] == kDeletedMark)) {
                runReachedStart = false;
                return true;
            }
            if (++parts > kMaxLongNameEntries)
                return false;
            AppendLongNamePart(e, longName);
            // The deleted mark 0xE5 itself contains the bit 0x40, so it has to be excluded or any
            // deleted part would pass for the first.
            runComplete = (e[0] & 0x40) != 0 && e[0] != kDeletedMark;
        }
        return true;
    };
    if (!takeRun(buffer, static_cast<long>(offset) - 32))
        return false;
    if (runReachedStart && previousCluster >= 2) {
        const unsigned int sectorBytes = SectorBytes();
        // A 512-byte sector holds 16 entries, fewer than the 20 a name may take, so two are read;
        // a 1024-byte sector already holds 32. With 8 sectors of 512 bytes per cluster the read
        // starts at sector 6.
        const unsigned int tailSectors = sectorBytes == 512 ? qMin<unsigned int>(2, m_nSectorsPerCluster) : 1;
        std::vector<unsigned char> tail(static_cast<size_t>(tailSectors) * sectorBytes, 0);
        if (ReadCluster(previousCluster, static_cast<unsigned short>(m_nSectorsPerCluster - tailSectors), tail.data(),
                        static_cast<unsigned short>(tailSectors), 0)) {
            if (!takeRun(tail.data(), static_cast<long>(tail.size()) - 32))
                return false;
        }
    } else if (runReachedStart && !runComplete) {
        // The run would go on in a cluster that is not known. A run that
        // starts the directory (its first part at offset 0) is whole.
        longName.clear();
    }

    QString text;
    QString extension;   // what the deleted-entry check compares
    if (!longName.empty()) {
        size_t units = 0;
        while (units < longName.size() && longName[units] != 0)
            ++units;
        text = UnitText(longName.data(), static_cast<int>(units));
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        extension = dot < 0 ? text : text.mid(dot + 1);
    } else {
        // Short name; the lower-case marks of byte 12 keep the case it was given.
        const uint8_t caseBits = raw->reserved12[0];
        QString base;
        // The deleted mark has overwritten the first character, so an X takes its place.
        for (int i = 0; i < 8 && raw->name[i] != ' '; ++i)
            base += QChar(i == 0 && raw->name[0] == kDeletedMark ? 'X' : raw->name[i]);
        for (int i = 0; i < 3 && raw->extension[i] != ' '; ++i)
            extension += QChar(raw->extension[i]);
        // Each part of the name has its own bit: README.TXT with only 0x08 set becomes readme.TXT.
        if (caseBits & 0x08)
            base = base.toLower();
        if (caseBits & 0x10)
            extension = extension.toLower();
        text = extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
        text.replace(QLatin1Char('/'), QLatin1Char('-'));
        if (text.isEmpty())
            return false;
    }
    const int units = qMin(text.size(), FoundEntryName::kMaxUnits);
    std::memcpy(name, text.constData(), static_cast<size_t>(units) * sizeof(QChar));
    name[units] = QChar(0);

    // An entry that looks live inside a deleted folder carries the flag from that folder and is
    // resolved as deleted too.
    if (!deleted && !(entry->bEntryFlags & 0x01))
        return true;
    entry->bEntryFlags |= 0x01;
    // A deleted empty file had no cluster to look for.
    if (empty)
        return true;
    return ResolveDeletedEntry(*raw, extension, ownCluster, strict, *entry);
}

// For a low half of 0x1234, an upper half of 0 and a directory at 0x00050010, the candidates are
// 0x00001234, 0x00051234, 0x00011234, 0x00021234 and so on. The first whose first sector fits is
// taken. An extension without a signature cannot be checked and keeps its recorded cluster.
bool CDosPartition::ResolveDeletedEntry(const tagRawDirEntry& raw, const QString& extension,
                                        unsigned long ownCluster, unsigned char strict, tagNTDIR& entry)
{
    const bool folder = (raw.attributes & kFolder) != 0;
    int row = -1;
    if (!folder) {
        row = DeletedSignatureRow(extension);
        if (row < 0)
            return true;
        entry.bAttributes = kArchive;
    } else {
        entry.bAttributes = kFolder;
    }

    const unsigned long own = EntryCluster(raw);
    const unsigned long b0 = raw.clusterLow & 0xFF, b1 = raw.clusterLow >> 8, b3 = raw.clusterHigh >> 8;
    std::vector<unsigned char> sector(SectorBytes(), 0);
    for (unsigned int k = 0; k <= 254; ++k) {
        unsigned long candidate = own;
        if (k == 1 && ownCluster != 0)
            candidate = b0 | (b1 << 8) | (ownCluster & 0xFFFF0000UL);
        else if (k >= 2)
            candidate = b0 | (b1 << 8) | (static_cast<unsigned long>(k - 1) << 16) | (b3 << 24);
        entry.qwStartLocation = candidate;
        // From k = 2 on the candidates only rise, so the first one past the table ends the search;
        // the two before them follow no order and are just skipped. With at most 65536 table
        // entries, k = 2 already breaks.
        if (candidate >= m_nFatEntryCount) {
            if (k >= 2)
                break;
            continue;
        }
        if (DeletedCandidateMatches(candidate, row, folder, sector.data())) {
            entry.qwStartLocation = candidate;
            return true;
        }
    }
    // With no match, a strict caller loses the folder, while otherwise the entry is kept with the
    // cluster it recorded.
    if (folder && strict) {
        entry.qwStartLocation = 0;
        return false;
    }
    entry.qwStartLocation = own;
    return true;
}

// sector is the caller's scratch space of SectorBytes() bytes, reused for each candidate. For
// folders this asks more than DotAt: the second entry must begin with both dots of "..".
bool CDosPartition::DeletedCandidateMatches(unsigned long cluster, int row, bool folder, unsigned char* sector)
{
    // A sector that cannot be read is no match: never test what an earlier read left.
    std::memset(sector, 0, SectorBytes());
    if (cluster < 2 || !ReadCluster(cluster, 0, sector, 1, 0))
        return false;
    if (folder)
        return sector[0] == '.' && sector[32] == '.' && sector[33] == '.';
    return DeletedSignatureMatches(row, sector, SectorBytes());
}
