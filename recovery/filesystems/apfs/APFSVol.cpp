/*
 * Turns an APFS container on a device or image into a list of volume entries.
 * ValidateContainerSuperBlocks reads block 0, or a checkpoint copy when that is unusable, takes
 * the newest valid superblock, resolves each volume's object id through the object map's B-tree
 * and appends one entry per volume superblock it reaches. InitNXSBList has to run first, since its
 * sector multiplier scales the reads. The superblock copies met on the way go into a map in pApp
 * that the deep scan shares. FillCurrentVolumeSuperBlockList then hands the finished list to the
 * scanner.
 */
#include "recovery/filesystems/apfs/APFSVol.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/ApfsSuperblockCopies.h"
#include "recovery/filesystems/apfs/ApfsVolumeEntry.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <climits>
#include <cstring>

namespace {

constexpr uint32_t kTypeSuperblock = 0x0001;
constexpr uint16_t kNodeLeaf = 0x0002;
constexpr uint16_t kNodeFixedSize = 0x0004;
constexpr uint16_t kNodeRoot = 0x0001;
constexpr int kNodeHeader = 56;
// A root node ends with this many bytes of tree information, so its values are counted back from
// before them.
constexpr int kTreeInfoBytes = 40;
// Bounds the walk down a tree, so a damaged node that points back to itself cannot loop forever.
constexpr int kMaxTreeDepth = 8;
// Caps the object id array read from the superblock: 184 + 100 * 8 = 984, well inside the smallest
// block of 4096 bytes.
constexpr uint32_t kMaxFileSystems = 100;
// Checkpoint descriptor areas of real containers are a few hundred blocks.
constexpr uint32_t kMaxDescriptorBlocks = 65536;

// Volume superblock offsets.
constexpr int kFsIndex = 36;
constexpr int kReserveBlocks = 72;
constexpr int kMetaCrypto = 96;
constexpr int kOmapOid = 128;
constexpr int kNextObjId = 176;
constexpr int kNumFiles = 184;
constexpr int kNumDirectories = 192;
constexpr int kNumSnapshots = 216;
constexpr int kTotalBlocksAlloced = 224;
constexpr int kVolumeUuid = 240;
constexpr int kFsFlags = 264;
constexpr int kVolumeName = 704;
constexpr int kRole = 964;
constexpr int kVolumeGroupId = 1008;
constexpr int kFusionUuid = 1280;

bool ChecksumValid(const QByteArray& block)
{
    return VerifyBlock(block.constData(), static_cast<size_t>(block.size()));
}

// Compares the whole value: single bits up to 0x0020, then multiples of 0x0040 up to 0x02C0. A mix
// such as 0x0003 is refused.
bool IsPublishedRole(uint16_t role)
{
    static const uint16_t roles[] = {0x0000, 0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
                                     0x00C0, 0x0100, 0x0140, 0x0180, 0x01C0, 0x0200, 0x0240, 0x0280, 0x02C0};
    for (uint16_t known : roles) {
        if (known == role)
            return true;
    }
    return false;
}

// Maps container blocks to sectors of multiplier * 512 bytes. With 4096-byte blocks and multiplier
// 1, block 10 starts at firstSector + 80.
struct Container
{
    QString path;
    long long firstSector = 0;
    unsigned int multiplier = 1;
    uint32_t blockSize = 0;
    uint64_t blockCount = 0;
    // A read met the end of the source: the block count of a damaged
    // superblock may lie far beyond it.
    mutable bool endReached = false;

    // One block of the container; empty when it lies outside or cannot be read.
    QByteArray Block(uint64_t block) const
    {
        // A block past the container's own count does not set endReached, which speaks of the
        // source alone.
        if (blockSize == 0 || block >= blockCount)
            return QByteArray();
        // The block size must be a multiple of the sector size, which ValidateContainerSuperBlocks
        // checks before filling the container; a zero here would be divided by below.
        const uint64_t sectorsPerBlock = blockSize / (multiplier * 512u);
        // A block no byte offset can reach lies past any source.
        const long long lastSector = LLONG_MAX / (multiplier * 512u);
        // Compares by subtraction and division, because multiplying the block number first could
        // overflow before the test.
        if (firstSector > lastSector || block > static_cast<uint64_t>(lastSector - firstSector) / sectorsPerBlock) {
            endReached = true;
            return QByteArray();
        }
        QByteArray data(static_cast<int>(blockSize), '\0');
        QString p = path;
        const int got = _ReadDisk(multiplier, p.data(), firstSector + static_cast<long long>(block * sectorsPerBlock),
                                  reinterpret_cast<unsigned char*>(data.data()), blockSize);
        if (got != static_cast<int>(blockSize)) {
            // A result of 0 bytes marks the end of the source. A failed or short read leaves the
            // flag alone, so a loop over blocks may go on past one bad block.
            endReached = endReached || got == 0;
            return QByteArray();
        }
        return data;
    }
};

const unsigned char* Bytes(const QByteArray& block)
{
    return reinterpret_cast<const unsigned char*>(block.constData());
}

// Physical address of virtual object `oid` in the object map's B-tree, newest
// version not after `xid`; 0 when not found.
uint64_t LookUpObject(const Container& container, uint64_t treeOid, uint64_t oid, uint64_t xid)
{
    // Walks from the root to a leaf, one node per round. Each child value is used directly as the
    // block number of the next node.
    uint64_t node = treeOid;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        const QByteArray block = container.Block(node);
        if (block.isEmpty() || !ChecksumValid(block))
            return 0;
        const unsigned char* b = Bytes(block);
        const uint16_t flags = LoadLE16(b + 32);
        // The table of contents is read as 4-byte entries, a key offset and a value offset, which
        // holds for fixed-size nodes alone.
        if (!(flags & kNodeFixedSize))
            return 0;
        const uint32_t keys = LoadLE32(b + 36);
        // The table, the keys and the values follow one another: with table offset 0 and length
        // 448, the table starts at 56 and the keys at 504, while the values of a 4096-byte root
        // end at 4056.
        const uint32_t tocStart = kNodeHeader + LoadLE16(b + 40);
        const uint32_t keyStart = tocStart + LoadLE16(b + 42);
        const uint32_t valueEnd = container.blockSize - ((flags & kNodeRoot) ? kTreeInfoBytes : 0);
        if (keyStart > valueEnd)
            return 0;
        const bool leaf = flags & kNodeLeaf;
        // A leaf value is 16 bytes with the address in its second half; an inner value is the
        // 8-byte child.
        const uint32_t valueBytes = leaf ? 16 : 8;

        uint64_t best = 0;
        uint64_t bestXid = 0;
        bool found = false;
        for (uint32_t i = 0; i < keys; ++i) {
            const uint32_t toc = tocStart + i * 4;
            // The key count comes from the disk, so the table's own end stops the loop too.
            if (toc + 4 > keyStart)
                break;
            const uint32_t keyAt = keyStart + LoadLE16(b + toc);
            const uint32_t valueOffset = LoadLE16(b + toc + 2);
            // An entry whose key or value would leave its area is skipped, and the others are
            // still tried.
            if (keyAt + 16 > container.blockSize || valueOffset > valueEnd || valueOffset < valueBytes)
                continue;
            // Value offsets count backwards from the end of the value area: offset 16 in a
            // 4096-byte root gives 4056 - 16 = 4040.
            const uint32_t valueAt = valueEnd - valueOffset;
            const uint64_t keyOid = LoadLE64(b + keyAt);
            const uint64_t keyXid = LoadLE64(b + keyAt + 8);
            if (leaf) {
                // With versions 5, 9 and 12 of the object and an xid of 10, version 9 wins: 12 is
                // too new and 9 replaces 5.
                if (keyOid == oid && keyXid <= xid && (!found || keyXid >= bestXid)) {
                    best = LoadLE64(b + valueAt + 8);
                    bestXid = keyXid;
                    found = true;
                }
            } else if (keyOid < oid || (keyOid == oid && keyXid <= xid)) {
                // Keys are sorted by object id, then transaction, so the last one not after the
                // target names the child that covers it. Later matches overwrite earlier ones for
                // that reason.
                best = LoadLE64(b + valueAt);
                found = true;
            }
        }
        if (!found)
            return 0;
        if (leaf)
            return best;
        node = best;
    }
    return 0;
}

// The newest valid container superblock: block 0 or a copy in the checkpoint
// descriptor area.
QByteArray NewestSuperblock(const Container& container, const QByteArray& first)
{
    // Block 0 competes only when its checksum holds, yet it is still returned as it stands when no
    // valid copy turns up.
    QByteArray newest = ChecksumValid(first) ? first : QByteArray();
    const unsigned char* b = Bytes(first);
    const uint32_t descBlocks = LoadLE32(b + 104);
    const uint64_t descBase = LoadLE64(b + 112);
    // A set high bit means the area is itself a tree; block 0 then stands.
    if (descBlocks & 0x80000000u)
        return newest.isEmpty() ? first : newest;
    // A damaged count could otherwise ask for billions of reads.
    const uint32_t blocks = qMin(descBlocks, kMaxDescriptorBlocks);
    for (uint32_t i = 0; i < blocks; ++i) {
        const QByteArray block = container.Block(descBase + i);
        // Past the end of the source the remaining reads would fail as well; a single unreadable
        // block is merely skipped.
        if (block.isEmpty() && container.endReached)
            break;
        if (block.isEmpty() || memcmp(block.constData() + 32, "NXSB", 4) != 0)
            continue;
        if ((LoadLE32(Bytes(block) + 24) & 0xFFFF) != kTypeSuperblock || !ChecksumValid(block))
            continue;
        // Shared with the deep scan: transaction id -> object map of each copy.
        const long long xid = static_cast<long long>(LoadLE64(Bytes(block) + 16));
        // The first copy met of a transaction stays in the map; later ones with the same id are
        // ignored.
        if (!pApp.m_mapNXSBCopies.contains(xid))
            pApp.m_mapNXSBCopies.insert(xid, static_cast<long long>(LoadLE64(Bytes(block) + 160)));
        // Strictly greater, so on equal transaction ids the block already held is kept.
        if (newest.isEmpty() || LoadLE64(Bytes(block) + 16) > LoadLE64(Bytes(newest) + 16))
            newest = block;
    }
    return newest.isEmpty() ? first : newest;
}

} // namespace

// Expects a whole block whose signature the caller has checked. The entry belongs to the caller,
// and is null when memory runs out; fields not set here, such as the Fusion ones, stay zero from
// calloc.
_APFSVolumeEntry* EntryFromVolumeSuperblock(const QByteArray& block, uint64_t address, uint32_t blockSize)
{
    const unsigned char* b = Bytes(block);
    auto* entry = static_cast<_APFSVolumeEntry*>(calloc(1, sizeof(_APFSVolumeEntry)));
    if (!entry)
        return nullptr;
    entry->dwVolumeIndex = LoadLE32(b + kFsIndex);
    entry->dwVolumeOid = static_cast<uint32_t>(LoadLE64(b + 8));
    entry->dwBlockSize = blockSize;
    entry->qwVolumeSuperBlock = address;
    entry->qwReserveBlocks = LoadLE64(b + kReserveBlocks);
    entry->qwQuotaBlocks = LoadLE64(b + kReserveBlocks + 8);
    entry->qwAllocBlocks = LoadLE64(b + kReserveBlocks + 16);
    entry->qwMetaCrypto = LoadLE64(b + kMetaCrypto);
    entry->qwOmapOid = LoadLE64(b + kOmapOid);
    entry->qwRootTreeOid = LoadLE64(b + kOmapOid + 8);
    entry->qwExtentRefTreeOid = LoadLE64(b + kOmapOid + 16);
    entry->qwSnapMetaTreeOid = LoadLE64(b + kOmapOid + 24);
    entry->qwNextObjId = LoadLE64(b + kNextObjId);
    entry->qwNumFiles = LoadLE64(b + kNumFiles);
    entry->qwNumDirectories = LoadLE64(b + kNumDirectories);
    entry->qwNumSnapshots = LoadLE64(b + kNumSnapshots);
    entry->qwTotalBlocksAlloced = LoadLE64(b + kTotalBlocksAlloced);
    // Zero bytes become 0x11 so the UUID reads as a terminated text.
    for (int i = 0; i < 16; ++i)
        entry->abyVolumeUuid[i] = b[kVolumeUuid + i] ? b[kVolumeUuid + i] : 0x11;
    memcpy(entry->abyGroupId, b + kVolumeGroupId, 16);
    static const unsigned char noGroup[16] = {};
    entry->bGroupMember = memcmp(entry->abyGroupId, noGroup, 16) != 0 ? 1 : 0;
    // One byte less than the field is searched, so the zero from calloc still terminates a name
    // that fills it.
    const size_t nameLength = strnlen(reinterpret_cast<const char*>(b + kVolumeName), sizeof(entry->szVolumeName) - 1);
    memcpy(entry->szVolumeName, b + kVolumeName, nameLength);
    entry->dwVolumeNameLength = static_cast<uint32_t>(nameLength);
    const uint16_t role = LoadLE16(b + kRole);
    // A role outside the list is stored as 0, the same as a volume with no role.
    entry->wRole = IsPublishedRole(role) ? role : 0;
    entry->bKind = 5;
    // The low two bits must be exactly 1 for an unencrypted volume: flags 0x9 give 1 and clear the
    // mark, while 0, 2 or 3 set it.
    entry->bEncrypted = (LoadLE64(b + kFsFlags) & 3) == 1 ? 0 : 1;
    return entry;
}

// The two lists hold separate records, as the current one is made of copies, so each is freed on
// its own.
APFSVol::~APFSVol()
{
    FillVolumeSuperBlockList();
    FreeList(m_pCurrentVolumeHead, m_pCurrentVolumeTail);
}

void APFSVol::InitNXSBList(unsigned int multiplier)
{
    // Sector sizes are computed as multiplier * 512 and divided by, so 0 must not get through.
    m_nSectorMultiplier = multiplier == 0 ? 1 : multiplier;
    m_dwBlockSize = 0;
    m_qwBlockCount = 0;
    m_qwCheckpointDescBase = 0;
    m_dwCheckpointDescBlocks = 0;
    m_qwObjectMapOid = 0;
    m_qwCheckpointXid = 0;
}

void APFSVol::AppendVolumeEntry(_APFSVolumeEntry* entry)
{
    AppendListRecord(m_pVolumeEntryHead, m_pVolumeEntryTail, entry);
}

bool APFSVol::ValidateContainerSuperBlocks(QChar* path, long long sector)
{
    if (!path)
        return false;
    // The block size is not known yet; 4096 bytes is the smallest allowed and holds the fields
    // needed to learn it.
    QByteArray first(4096, '\0');
    const int got = _ReadDisk(m_nSectorMultiplier, path, sector, reinterpret_cast<unsigned char*>(first.data()), 4096);
    if (got == 0)
        return false;
    // The callers know a container to be here: one whose block 0 cannot be
    // read or was overwritten is known by the copies of its checkpoint area.
    const bool fromCopy = got < 0 || memcmp(first.constData() + 32, "NXSB", 4) != 0;
    if (fromCopy) {
        const QString source(path);
        const unsigned int multiplier = m_nSectorMultiplier;
        // The lambda turns byte offsets within the container into sectors of the source, counted
        // from the container's first sector.
        first = CheckpointSuperblockCopy([&source, sector, multiplier](uint64_t offset, unsigned char* buffer,
                                                                        unsigned int size) {
            return _ReadDisk(multiplier, source, sector + static_cast<long long>(offset / (multiplier * 512u)),
                             buffer, size, 0);
        });
        if (first.isEmpty())
            return false;
    }

    Container container;
    container.path = QString(path);
    container.firstSector = sector;
    container.multiplier = m_nSectorMultiplier;
    const uint32_t blockSize = LoadLE32(Bytes(first) + 36);
    // Block sizes are powers of two from 4 KiB to 64 KiB.
    if (blockSize < 4096 || blockSize > 65536 || (blockSize & (blockSize - 1)) != 0
        || blockSize % (m_nSectorMultiplier * 512u) != 0)
        return false;
    container.blockSize = blockSize;
    container.blockCount = LoadLE64(Bytes(first) + 40);
    // The checksum covers the whole block, so a larger block 0 is read again in full. A superblock
    // taken from a copy is kept, since block 0 has already proved unusable.
    if (blockSize != 4096 && !fromCopy) {
        first = container.Block(0);
        if (first.isEmpty())
            return false;
    }

    // Cleared only once the block size is accepted: an earlier return of false leaves the previous
    // container's copies in place.
    pApp.m_mapNXSBCopies.clear();
    const QByteArray superblock = NewestSuperblock(container, first);
    const unsigned char* sb = Bytes(superblock);
    m_dwBlockSize = blockSize;
    m_qwBlockCount = container.blockCount;
    m_dwCheckpointDescBlocks = LoadLE32(sb + 104);
    m_qwCheckpointDescBase = LoadLE64(sb + 112);
    m_qwObjectMapOid = LoadLE64(sb + 160);
    m_qwCheckpointXid = LoadLE64(sb + 16);

    const QByteArray objectMap = container.Block(m_qwObjectMapOid);
    // Still true without a readable object map: the container was found and its values are set, it
    // just lists no volumes.
    if (objectMap.isEmpty() || (LoadLE32(Bytes(objectMap) + 24) & 0xFFFF) != ApfsIds::kTypeObjectMap)
        return true;
    const uint64_t tree = LoadLE64(Bytes(objectMap) + 48);
    const uint32_t fileSystems = qMin(LoadLE32(sb + 180), kMaxFileSystems);
    // A Fusion pair names its set in the superblock; a single device leaves it zero.
    static const unsigned char noFusion[16] = {};
    const bool fusion = memcmp(sb + kFusionUuid, noFusion, 16) != 0;
    // The lowest bit of the Fusion UUID's last byte marks the second device.
    const uint8_t fusionRole = static_cast<uint8_t>(1 + (sb[kFusionUuid + 15] & 1));
    for (uint32_t i = 0; i < fileSystems; ++i) {
        const uint64_t oid = LoadLE64(sb + 184 + i * 8);
        // An empty slot does not end the array; later slots may still hold volumes.
        if (oid == 0)
            continue;
        const uint64_t address = LookUpObject(container, tree, oid, m_qwCheckpointXid);
        const QByteArray volume = container.Block(address);
        // Address 0 is the lookup's "not found" and would otherwise name the container superblock
        // itself.
        if (address == 0 || volume.isEmpty() || memcmp(volume.constData() + 32, "APSB", 4) != 0)
            continue;
        if (_APFSVolumeEntry* entry = EntryFromVolumeSuperblock(volume, address, blockSize)) {
            memcpy(m_sb, volume.constData(), sizeof m_sb);
            entry->bFusion = fusion ? 1 : 0;
            // The drive list hides entries of role 2, so the volumes keep role 0.
            if (fusion)
                memcpy(entry->abyFusionUuid, sb + kFusionUuid, 16);
            AppendVolumeEntry(entry);
        }
    }
    // Only the second device of a Fusion pair lists the bare entry of its role.
    if (fusion && fusionRole == 2) {
        if (auto* second = static_cast<_APFSVolumeEntry*>(calloc(1, sizeof(_APFSVolumeEntry)))) {
            // This entry has no volume superblock behind it, so its address, name and counts stay
            // zero.
            second->dwBlockSize = 4096;
            second->bKind = 5;
            second->bFusion = 1;
            second->bFusionRole = 2;
            memcpy(second->abyFusionUuid, sb + kFusionUuid, 16);
            AppendVolumeEntry(second);
        }
    }
    return true;
}

void APFSVol::FillVolumeSuperBlockList()
{
    FreeList(m_pVolumeEntryHead, m_pVolumeEntryTail);
}

void APFSVol::FillCurrentVolumeSuperBlockList()
{
    FreeList(m_pCurrentVolumeHead, m_pCurrentVolumeTail);
    for (const _APFSVolumeEntry* e = m_pVolumeEntryHead; e; e = e->pNext) {
        auto* copy = static_cast<_APFSVolumeEntry*>(calloc(1, sizeof(_APFSVolumeEntry)));
        // When memory runs short, the current list keeps the entries copied so far.
        if (!copy)
            break;
        memcpy(copy, e, sizeof *copy);
        // The copied link still points into the old list, which is freed below.
        copy->pNext = nullptr;
        // The scanner's copy carries no allocation count and no volume key.
        copy->qwTotalBlocksAlloced = 0;
        memset(copy->abyVolumeKey, 0, sizeof copy->abyVolumeKey);
        AppendListRecord(m_pCurrentVolumeHead, m_pCurrentVolumeTail, copy);
    }
    // Done last, because the loop above reads these records.
    FillVolumeSuperBlockList();
}
