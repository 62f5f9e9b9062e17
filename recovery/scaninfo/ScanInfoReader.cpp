/*
 * Reads a saved scan file through one cursor, m_pos, which the mapping, block and walking calls
 * all share. ReadHeader comes first, since the engine code and the list counts are taken from the
 * header, and ReadDriveAndDetails continues from where it stopped. MapEngineLists then measures
 * the engine's lists without keeping their contents and notes where the tree nodes begin. After
 * that, callers copy mapped blocks, walk the variable-length entries from SeekTo, or take nodes
 * one by one. Data reaches the caller through Read, which refuses to go past the size noted at
 * construction.
 */
#include "recovery/scaninfo/ScanInfoReader.h"

#include "recovery/core/GlobalApp.h"

#include <QIODevice>

#include <cstring>

using namespace ScanInfoFormat;

namespace {

// A NUL-terminated text of a fixed field equals `expected`.
bool SameText(const char* field, std::size_t width, const char* expected)
{
    const std::size_t n = std::strlen(expected);
    // Comparing n + 1 bytes includes the terminator, so a longer text with the same beginning
    // fails. The width test keeps the comparison inside the field even if it holds no NUL: 45
    // characters in a 46-byte field compare exactly 46 bytes.
    return n < width && std::memcmp(field, expected, n + 1) == 0;
}

}  // namespace

const char* ScanInfoIdentity()
{
    return IdentityOf(pApp.m_nEdition);
}

ScanInfoReader::ScanInfoReader(QIODevice& file) : m_file(file)
{
    m_size = file.size();
    m_pos = file.pos();
}

quint64 ScanInfoReader::Left() const
{
    // A cursor at or past the end gives 0 instead of a negative difference turned into a huge
    // unsigned number.
    return m_pos < m_size ? static_cast<quint64>(m_size - m_pos) : 0;
}

// Moves m_pos only after a complete read. After a short one the device may stand elsewhere, and
// the next call seeks it back to m_pos.
bool ScanInfoReader::Read(void* out, quint64 bytes)
{
    if (bytes > Left())
        return false;
    if (m_file.pos() != m_pos && !m_file.seek(m_pos))
        return false;
    if (m_file.read(static_cast<char*>(out), static_cast<qint64>(bytes)) != static_cast<qint64>(bytes))
        return false;
    m_pos += static_cast<qint64>(bytes);
    return true;
}

bool ScanInfoReader::ReadHeader(const char* identity)
{
    if (!Read(&m_header, sizeof m_header))
        return false;
    // The caller's identity must match exactly, so a file saved by the other edition is refused.
    return SameText(m_header.szIdentity, sizeof m_header.szIdentity, identity)
           && (SameText(m_header.szCompany, sizeof m_header.szCompany, kCompanyLine)
               || SameText(m_header.szCompany, sizeof m_header.szCompany, kCompanyLineMisspelt));
}

bool ScanInfoReader::ReadDriveAndDetails()
{
    static_assert(sizeof(tagDriveInfo) == kDriveRecordBytes);
    if (!Read(&m_drive, sizeof m_drive) || !Read(&m_details, sizeof m_details))
        return false;
    m_drive.pNext = nullptr;
    m_drive.pAttachedData = nullptr;
    m_drive.llAttachedCount = 0;
    m_drive.APFSVolumeEntry.pNext = nullptr;
    // A saved scan never carries a volume key; an encrypted volume is
    // unlocked again by its password.
    std::memset(m_drive.APFSVolumeEntry.abyVolumeKey, 0, sizeof m_drive.APFSVolumeEntry.abyVolumeKey);
    return true;
}

// The field readers do not check `at`; the whole field must lie within the 2560-byte header.
quint8 ScanInfoReader::Field8(unsigned int at) const
{
    return reinterpret_cast<const unsigned char*>(&m_header)[at];
}

quint16 ScanInfoReader::Field16(unsigned int at) const
{
    // Copied bytewise because many fields sit at odd offsets, such as 205.
    quint16 v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&m_header) + at, sizeof v);
    return v;
}

quint32 ScanInfoReader::Field32(unsigned int at) const
{
    quint32 v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&m_header) + at, sizeof v);
    return v;
}

quint64 ScanInfoReader::Field64(unsigned int at) const
{
    quint64 v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&m_header) + at, sizeof v);
    return v;
}

bool ScanInfoReader::Map(ScanInfoBlock& block, quint64 count, quint64 recordBytes)
{
    block = ScanInfoBlock{};
    // Dividing avoids an overflow in count * recordBytes. With 1000 bytes left and 24-byte
    // records, 41 records (984 bytes) fit and 42 are refused.
    if (recordBytes != 0 && count > Left() / recordBytes)
        return false;
    block.at = m_pos;
    block.count = count;
    block.bytes = count * recordBytes;
    m_pos += static_cast<qint64>(block.bytes);
    return true;
}

// Relies on the header read before. Each case must follow the order in which that engine's lists
// are written, since every block starts where the previous one ended. An unknown engine code maps
// no lists, so its nodes start right at the body.
bool ScanInfoReader::MapEngineLists()
{
    m_pos = static_cast<qint64>(kBodyAt);
    if (m_size < m_pos)
        return false;
    bool ok = true;
    switch (Engine()) {
    case kEngineHfsPlus:
        ok = Map(hfsExtents, Field32(273), kHfsExtentBytes) && Map(catalogExtents, Field32(277), kHfsExtentBytes)
             && Map(list29, Field32(281), kRecord29Bytes) && Map(list32, Field32(285), kRecord32Bytes)
             && Map(list24, Field32(20), kRecord24Bytes);
        break;
    case kEngineFat:
    case kEngineExFat: {
        ok = Map(list29, Field32(281), kRecord29Bytes) && Map(list32, Field32(285), kRecord32Bytes);
        if (ok && Field8(89) != 2)
            ok = Map(fatTable, Field32(0), 512);
        const quint64 mapBytes = Field32(8);
        if (ok && mapBytes != 0) {
            if (Engine() == kEngineFat) {
                ok = Map(clusterMap, mapBytes, 1);
            } else {
                // The map is stored in whole 512-byte blocks: 1000 bytes take 2 blocks, so bytes
                // is 1024 while count is set back to 1000.
                ok = Map(clusterMap, (mapBytes + 511) / 512, 512);
                clusterMap.count = mapBytes;   // the map's own size; the rest of the last block is padding
            }
        }
        ok = ok && Map(list24, Field32(20), kRecord24Bytes);
        break;
    }
    case kEngineNtfs:
        ok = Map(list29, Field32(281), kRecord29Bytes) && Map(list32, Field32(285), kRecord32Bytes);
        if (ok && Field8(90) == 1) {
            // Field 16 is a length in bytes, so it is mapped with a record size of 1 and the
            // number of runs is worked out afterwards.
            ok = Map(list18, Field32(16), 1);
            list18.count = list18.bytes / kRecord18Bytes;
        } else if (ok) {
            ok = Map(list24, Field32(20), kRecord24Bytes);
        }
        break;
    case kEngineApfs:
    case kEngineT2M1: {
        const quint64 entries = Field32(Engine() == kEngineApfs ? 289 : 293);
        extentEntries = ScanInfoBlock{};
        extentEntries.at = m_pos;
        extentEntries.count = entries;
        // Every entry is walked here, so that a count or an extent number
        // beyond the file is refused before anything is built from it.
        for (quint64 i = 0; ok && i < entries; ++i) {
            quint32 id;
            quint64 n;
            // An entry is 12 bytes plus 17 for each extent, so 3 extents make 63 bytes. Bounding n
            // by division keeps the product below from overflowing.
            ok = Read(&id, sizeof id) && Read(&n, sizeof n) && n <= Left() / kApfsExtentBytes;
            if (ok)
                m_pos += static_cast<qint64>(n * kApfsExtentBytes);
        }
        extentEntries.bytes = static_cast<quint64>(m_pos - extentEntries.at);
        // The compression attributes of the files, measured the same way.
        const quint64 attributes = Field32(kCompressionCountField);
        compressionEntries = ScanInfoBlock{};
        compressionEntries.at = m_pos;
        compressionEntries.count = attributes;
        for (quint64 i = 0; ok && i < attributes; ++i) {
            quint32 id, length;
            ok = Read(&id, sizeof id) && Read(&length, sizeof length) && length <= kMaxCompressionBytes
                 && length <= Left();
            if (ok)
                m_pos += length;
        }
        compressionEntries.bytes = static_cast<quint64>(m_pos - compressionEntries.at);
        // What is kept beside the files, read whole once to be measured.
        const quint64 kept = Field32(kKeptBesideCountField);
        keptEntries = ScanInfoBlock{};
        keptEntries.at = m_pos;
        keptEntries.count = kept;
        KeptEntry entry;
        for (quint64 i = 0; ok && i < kept; ++i)
            ok = NextKeptEntry(entry);
        keptEntries.bytes = static_cast<quint64>(m_pos - keptEntries.at);
        break;
    }
    default:
        break;
    }
    if (!ok)
        return false;
    nodesAt = m_pos;
    return true;
}

bool ScanInfoReader::ReadBlock(const ScanInfoBlock& block, void* out, quint64 bytes)
{
    if (bytes > block.bytes)
        return false;
    // This moves the shared cursor, so a block read in the middle of an entry walk loses the
    // walk's place.
    m_pos = block.at;
    return Read(out, bytes);
}

// Leaves the cursor on the entry's first extent. The caller must call NextExtent extentCount times
// before asking for the next entry.
bool ScanInfoReader::NextExtentEntry(ExtentEntry& entry)
{
    quint32 id;
    quint64 n;
    if (!Read(&id, sizeof id) || !Read(&n, sizeof n) || n > Left() / kApfsExtentBytes)
        return false;
    entry.id = id;
    entry.extentCount = n;
    return true;
}

bool ScanInfoReader::NextExtent(quint64& start, quint64& length, quint8& flags)
{
    unsigned char raw[kApfsExtentBytes];
    if (!Read(raw, sizeof raw))
        return false;
    std::memcpy(&start, raw, 8);
    std::memcpy(&length, raw + 8, 8);
    flags = raw[16];
    return true;
}

bool ScanInfoReader::NextCompressionEntry(quint32& id, QByteArray& bytes)
{
    quint32 length;
    if (!Read(&id, sizeof id) || !Read(&length, sizeof length) || length > kMaxCompressionBytes || length > Left())
        return false;
    bytes.resize(static_cast<int>(length));
    return Read(bytes.data(), length);
}

bool ScanInfoReader::NextKeptEntry(KeptEntry& entry)
{
    // Clears what a reused entry held, since each kind fills only some of the members.
    entry = KeptEntry();
    if (!Read(&entry.id, sizeof entry.id) || !Read(&entry.kind, sizeof entry.kind))
        return false;
    if (entry.kind == kKeptAttribute || entry.kind == kKeptAttributeStream) {
        quint16 nameBytes;
        if (!Read(&nameBytes, sizeof nameBytes) || nameBytes == 0 || nameBytes > kMaxKeptNameBytes
            || nameBytes > Left())
            return false;
        entry.name.resize(nameBytes);
        if (!Read(entry.name.data(), nameBytes))
            return false;
    }
    if (entry.kind == kKeptLinkTarget || entry.kind == kKeptAttribute) {
        quint32 length;
        if (!Read(&length, sizeof length) || length > kMaxKeptValueBytes || length > Left())
            return false;
        entry.value.resize(static_cast<int>(length));
        return Read(entry.value.data(), length);
    }
    // The length of an unknown kind cannot be told, so the walk cannot step over it and fails.
    if (entry.kind != kKeptAttributeStream)
        return false;
    quint64 count;
    if (!Read(&entry.streamSize, sizeof entry.streamSize) || !Read(&count, sizeof count)
        || count > Left() / kApfsExtentBytes)
        return false;
    entry.extents.resize(static_cast<size_t>(count));
    for (KeptExtent& e : entry.extents)
        if (!NextExtent(e.start, e.length, e.flags))
            return false;
    return true;
}

bool ScanInfoReader::NextNode(ScanInfoNode& node)
{
    // Lets the node walk start after block reads that left the cursor earlier in the file. A block
    // read between two nodes would restart the walk at the first node.
    if (m_pos < nodesAt)
        m_pos = nodesAt;
    // Zeroing also terminates the name: at most 255 units are read into 256 places.
    std::memset(&node, 0, sizeof node);
    unsigned char units = 0;
    if (!Read(&units, 1) || !Read(&node.record, sizeof node.record) || !Read(node.name, 2u * units))
        return false;
    node.nameUnits = units;
    tagNTDIR& r = node.record;
    r.pNext = nullptr;
    r.pListCopy = nullptr;
    r.pName = nullptr;
    r.pTreeItem = nullptr;
    r.pHfsExtra = nullptr;
    r.pCarveExtra = nullptr;
    // Entries with this attribute bit end after the name, with neither fork nor location.
    if (r.bAttributes & 0x10)
        return true;
    if (r.bFileSystem == 5) {
        if (!Read(&node.fork, sizeof node.fork))
            return false;
        node.hasFork = true;
    }
    // Nothing in the file marks whether a location follows, so this test must agree with what the
    // writer stored; otherwise every later node is read from the wrong offset.
    if (r.bExtraKind == 8 || (r.bEntryFlags & EntryFlag::Deleted) || r.bFileSystem == 1 || r.bFileSystem == 2) {
        if (!Read(&node.location, sizeof node.location))
            return false;
        node.hasLocation = true;
    }
    return true;
}
