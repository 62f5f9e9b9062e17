/*
 * Turns the raw bytes of one catalog leaf node into CatalogRecord values. ReadCatalogLeaf lets
 * IsCatalogLeaf accept the node, then walks the records by index and hands each offset to
 * ReadClassic or ReadPlus, which follow the same steps with different field widths and offsets.
 * The Step they return steers the walk: Take appends the record, Skip moves on to the next, Stop
 * ends the walk. Both readers compare lengths taken from the node with the node size before they
 * read the fields behind them.
 */
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"

#include <cstring>

namespace {

// Full record sizes: a record is read only when all of it lies in the node.
constexpr uint32_t kHfsFolderBytes = 70;
constexpr uint32_t kHfsFileBytes = 102;
constexpr uint32_t kHfsPlusFolderBytes = 88;
constexpr uint32_t kHfsPlusFileBytes = 248;

enum RecordType { kFolder = 1, kFile = 2, kFolderThread = 3, kFileThread = 4 };

// Skip is for a well-formed record that yields nothing. Stop is for bytes that do not fit a
// catalog record, after which the rest of the node is left unread.
enum class Step { Take, Skip, Stop };

QString ClassicName(const unsigned char* bytes, uint32_t length)
{
    // A stored length of 4 over the bytes 'a', 'b', 0, 'c' gives the two-character name "ab".
    uint32_t n = 0;
    while (n < length && bytes[n] != 0)
        ++n;
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes), static_cast<int>(n));
}

QString UnicodeName(const unsigned char* bytes, uint32_t units)
{
    // The loop fills the whole uninitialized buffer. Units are copied without a check, so zero
    // units and unpaired surrogates survive in the name.
    QString name(static_cast<int>(units), Qt::Uninitialized);
    QChar* unit = name.data();
    for (uint32_t i = 0; i < units; ++i)
        unit[i] = QChar(LoadBE16(bytes + 2 * i));
    return name;
}

Step ReadClassic(const unsigned char* node, uint32_t nodeSize, uint32_t offset, CatalogRecord& r)
{
    // The seven bytes are the key length, one byte not read here, the four-byte parent id and the
    // name length.
    if (offset + 7 > nodeSize)
        return Step::Stop;
    const uint32_t keyLength = node[offset];
    const uint32_t nameLength = node[offset + 6];
    if (nameLength > kMaxCatalogNameLength || offset + 7 + nameLength > nodeSize)
        return Step::Stop;
    // The data starts at the first even offset behind the key: with offset 14 and key length 12
    // the sum is 27, so the data lies at 28.
    uint32_t data = offset + 1 + keyLength;
    data += data & 1;
    if (data + 2 > nodeSize)
        return Step::Stop;
    const unsigned char type = node[data];
    if (type == kFolderThread || type == kFileThread)
        return Step::Skip;
    if (type != kFolder && type != kFile)
        return Step::Stop;
    if (data + (type == kFolder ? kHfsFolderBytes : kHfsFileBytes) > nodeSize)
        return Step::Stop;
    // Tested after the size check, so an unnamed record that is cut off still ends the walk
    // instead of being passed over.
    if (nameLength == 0)
        return Step::Skip;
    const unsigned char* d = node + data;
    r.parentId = LoadBE32(node + offset + 2);
    r.name = ClassicName(node + offset + 7, nameLength);
    if (type == kFolder) {
        r.kind = CatalogRecordKind::Folder;
        r.id = LoadBE32(d + 6);
        r.createDate = LoadBE32(d + 10);
        return Step::Take;
    }
    r.kind = CatalogRecordKind::File;
    std::memcpy(r.finderInfo, d + 4, 16);
    r.id = LoadBE32(d + 20);
    r.dataSize = LoadBE32(d + 26);
    r.resourceSize = LoadBE32(d + 36);
    r.createDate = LoadBE32(d + 44);
    r.modifyDate = LoadBE32(d + 48);
    r.accessDate = r.modifyDate;
    std::memcpy(r.extendedFinderInfo, d + 56, 16);
    for (int i = 0; i < 3; ++i) {
        r.dataExtents[i] = {LoadBE16(d + 74 + 4 * i), LoadBE16(d + 76 + 4 * i)};
        r.resourceExtents[i] = {LoadBE16(d + 86 + 4 * i), LoadBE16(d + 88 + 4 * i)};
    }
    return Step::Take;
}

Step ReadPlus(const unsigned char* node, uint32_t nodeSize, uint32_t offset, CatalogRecord& r)
{
    if (offset + 8 > nodeSize)
        return Step::Stop;
    const uint32_t keyLength = LoadBE16(node + offset);
    const uint32_t nameLength = LoadBE16(node + offset + 6);
    // The name length counts 16-bit units, hence the doubling. The limit is tested first, which
    // keeps the product small.
    if (nameLength > kMaxCatalogNameLength || offset + 8 + 2 * nameLength > nodeSize)
        return Step::Stop;
    uint32_t data = offset + 2 + keyLength;
    data += data & 1;
    if (data + 2 > nodeSize)
        return Step::Stop;
    const uint16_t type = LoadBE16(node + data);
    if (type == kFolderThread || type == kFileThread)
        return Step::Skip;
    if (type != kFolder && type != kFile)
        return Step::Stop;
    if (data + (type == kFolder ? kHfsPlusFolderBytes : kHfsPlusFileBytes) > nodeSize)
        return Step::Stop;
    if (nameLength == 0)
        return Step::Skip;
    const unsigned char* d = node + data;
    r.parentId = LoadBE32(node + offset + 2);
    r.name = UnicodeName(node + offset + 8, nameLength);
    r.id = LoadBE32(d + 8);
    r.createDate = LoadBE32(d + 12);
    // A folder leaves here, so its modification and access dates stay 0.
    if (type == kFolder) {
        r.kind = CatalogRecordKind::Folder;
        return Step::Take;
    }
    r.kind = CatalogRecordKind::File;
    r.modifyDate = LoadBE32(d + 16);
    r.accessDate = LoadBE32(d + 24);
    r.ownerFlags = d[41];
    r.linkTarget = LoadBE32(d + 44);
    std::memcpy(r.finderInfo, d + 48, 16);
    std::memcpy(r.extendedFinderInfo, d + 64, 16);
    r.dataSize = LoadBE64(d + 88);
    r.resourceSize = LoadBE64(d + 168);
    // The last resource descriptor ends at 184 + 8 * 7 + 8 = 248, exactly kHfsPlusFileBytes, so
    // the size check above covers these reads.
    for (int i = 0; i < 8; ++i) {
        r.dataExtents[i] = {LoadBE32(d + 104 + 8 * i), LoadBE32(d + 108 + 8 * i)};
        r.resourceExtents[i] = {LoadBE32(d + 184 + 8 * i), LoadBE32(d + 188 + 8 * i)};
    }
    return Step::Take;
}

}  // namespace

bool IsCatalogLeaf(const unsigned char* node, uint32_t nodeSize)
{
    BTreeNodeDescriptor d;
    if (!ReadNodeDescriptor(node, nodeSize, d) || d.kind != kLeafNode || d.height != 1 || d.records == 0)
        return false;
    return EndsWithFirstRecordOffset(node, nodeSize);
}

bool ReadCatalogLeaf(const unsigned char* node, uint32_t nodeSize, bool classic, std::vector<CatalogRecord>& records)
{
    if (!IsCatalogLeaf(node, nodeSize))
        return false;
    const uint16_t count = LoadBE16(node + 10);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = RecordOffset(node, nodeSize, i);
        if (offset == 0)
            break;
        // A fresh record each time: fields a reader leaves unset hold their defaults, not values
        // of the record before.
        CatalogRecord record;
        const Step step = classic ? ReadClassic(node, nodeSize, offset, record) : ReadPlus(node, nodeSize, offset, record);
        if (step == Step::Stop)
            break;
        if (step == Step::Take)
            records.push_back(std::move(record));
    }
    // True even when the walk stopped at the first record, since the result speaks of the node and
    // not of how much was read.
    return true;
}
