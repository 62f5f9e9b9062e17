/*
 * Reads an HFS or HFS+ volume of a disc session into the results. ReadMedia first calls
 * FindHFSType, which takes the block size and the extents of the catalogue and overflow trees from
 * the volume header. FillLeafNodes then follows the leaf chain, and DecodeNode and DecodeRecord
 * turn its records into entries. If the chain breaks, SearchForBrokenLeaf tries the nodes not yet
 * decoded, and folders that may lack files are named. Positions count 512-byte blocks from the
 * start of the disc until ReadBlocks512 turns them into sectors. Volume facts go into the session
 * record, from which CDFilesys copies them.
 */
#include "recovery/filesystems/optical/HFSFileSys.h"

#include "recovery/DiskManager/HfsHeaderConversion.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FolderPathUp.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/IsoBytes.h"
#include "recovery/filesystems/optical/OpticalViewTitle.h"
#include "recovery/filesystems/optical/UnreadableDiscFolders.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <QTextCodec>

#include <cstdlib>
#include <cstring>

namespace {

// The largest power of two that the 16-bit node size field can hold.
constexpr uint64_t kLargestNode = 32768;
constexpr int kMacRomanNameLength = 31;

// Copies the bytes instead of casting the pointer, because the fields need not be aligned for T.
// The value is taken in the machine's own byte order, so big-endian disc data has to be converted
// first.
template <typename T>
T Host(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The codec is looked up once and kept. If Qt has no such codec, the bytes are read as Latin-1,
// which keeps ASCII names right and changes accented letters.
QString MacRoman(const unsigned char* p, int length)
{
    static QTextCodec* codec = QTextCodec::codecForName("Apple Roman");
    const QByteArray bytes(reinterpret_cast<const char*>(p), length);
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

} // namespace

HFSFileSys::HFSFileSys(QObject* parent) : QObject(parent)
{
    pApp.m_nProgressCount = 0;
}

HFSFileSys::~HFSFileSys() = default;

void HFSFileSys::SetParameters(unsigned char imageMode)
{
    m_bImageMode = imageMode;
}

void HFSFileSys::CleanUp()
{
    m_decoded.clear();
    m_catalog.clear();
    m_folders.clear();
    m_catalogGaps.Clear();
}

// Turns an allocation block into a disc position. With 4096-byte blocks, block 10 lies 10 * 8 = 80
// positions after the first block. The division is exact because FindHFSType refuses block sizes
// that are not multiples of 512.
uint64_t HFSFileSys::BlockPosition(uint64_t allocationBlock) const
{
    return m_nVolumeStart + m_nFirstBlock + allocationBlock * (m_nBlockSize / 512);
}

// Reads `count` 512-byte blocks from `position` (512-byte blocks from the
// start of the disc) through the reader's sector reads.
bool HFSFileSys::ReadBlocks512(uint64_t position, uint64_t count, std::vector<unsigned char>& out)
{
    // Four blocks make a 2048-byte sector, so the range is widened to whole sectors: position 6
    // with count 3 reads sectors 1 and 2, and the wanted 1536 bytes start at offset 1024. The
    // buffer has room for 2352 bytes a sector, although the data is taken as packed at 2048.
    const uint64_t first = position / 4;
    const uint64_t last = (position + count + 3) / 4;
    std::vector<unsigned char> sectors(size_t((last - first) * 2352));
    const unsigned char kind = m_pSession->bSessionMode ? m_pSession->bSessionMode : 1;
    const bool ok = m_bImageMode ? m_pReader->ReadFromFile(first, last - first, sectors.data(), kind, m_pReader->m_bMediaClass)
                                 : m_pReader->ReadFromDisc(first, last - first, sectors.data(), 1, 1);
    // Filled also when the read failed, so the caller gets count * 512 bytes either way and has to
    // look at the result to know whether they are good.
    out.assign(sectors.begin() + long((position % 4) * 512), sectors.begin() + long((position % 4) * 512 + count * 512));
    return ok;
}

// Returns true when the catalogue can be located, even if its header node cannot be read. It fills
// the extents, block size and node size that the other methods need, so it has to run before them.
bool HFSFileSys::FindHFSType()
{
    m_nVolumeStart = uint64_t(m_pSession->dwProbeStart) * 4 + m_pSession->dwHfsPartitionStart;
    std::vector<unsigned char> header;
    // Both kinds of volume keep their header 1024 bytes in, which is two blocks after the volume's
    // start.
    const bool read = ReadBlocks512(m_nVolumeStart + 2, 1, header);
    const auto known = [](const unsigned char* h) {
        return (h[0] == 'H' && (h[1] == '+' || h[1] == 'X')) || (h[0] == 'B' && h[1] == 'D');
    };
    // A damaged or unreadable volume header: its copy 1024 bytes before the
    // end of the partition describes the same volume.
    const uint32_t blocks = m_pSession->dwHfsPartitionBlocks;
    // In a partition of 1000 blocks the copy is block 998. The size test keeps the subtraction
    // from going below the start when the partition size is zero or tiny. If the copy is no
    // better, a header that was read but not recognised goes on to the kind 5 branch below, while
    // an unread one ends here.
    if ((!read || !known(header.data())) && blocks > 4) {
        std::vector<unsigned char> alternate;
        if (ReadBlocks512(m_nVolumeStart + blocks - 2, 1, alternate) && known(alternate.data()))
            header.swap(alternate);
        else if (!read)
            return false;
    } else if (!read) {
        return false;
    }
    const unsigned char* h = header.data();
    if (h[0] == 'H' && (h[1] == '+' || h[1] == 'X')) {
        // The conversion works on a copy, after which Host can read the fields in native order.
        unsigned char vib[kHfsPlusHeaderSize];
        std::memcpy(vib, h, sizeof vib);
        Convert_Vib(vib);
        m_bPlus = true;
        m_nBlockSize = Host<uint32_t>(vib + 40);
        m_nFirstBlock = 0;
        // The first zero count ends the list, so a fork with three extents in use leaves three
        // here. Their order matters, because ReadForkNode counts through them to find a node.
        for (int i = 0; i < 8; ++i) {
            const uint32_t start = Host<uint32_t>(vib + 288 + 8 * i);
            const uint32_t count = Host<uint32_t>(vib + 292 + 8 * i);
            if (!count)
                break;
            m_catalog.push_back({start, count});
        }
        // The extents of the overflow tree, which AddOverflowExtents searches for files with more
        // extents than fit in their catalogue record.
        for (int i = 0; i < 8; ++i) {
            const uint32_t start = Host<uint32_t>(vib + 208 + 8 * i);
            const uint32_t count = Host<uint32_t>(vib + 212 + 8 * i);
            if (!count)
                break;
            m_overflow.push_back({start, count});
        }
        m_pSession->bHfsKind = 0;
        m_pSession->dwTotalBlocks = Host<uint32_t>(vib + 44);
    } else if (h[0] == 'B' && h[1] == 'D') {
        unsigned char mdb[kMdbConvertedSize];
        std::memcpy(mdb, h, sizeof mdb);
        Convert_MDB(mdb);
        m_bPlus = false;
        m_nBlockSize = Host<uint32_t>(mdb + 20);
        // Classic HFS counts its allocation blocks from this 512-byte block of the volume, while
        // HFS+ counts from the volume's start and so uses 0.
        m_nFirstBlock = Host<uint16_t>(mdb + 28);
        for (int i = 0; i < 3; ++i) {
            const uint16_t start = Host<uint16_t>(mdb + 150 + 4 * i);
            const uint16_t count = Host<uint16_t>(mdb + 152 + 4 * i);
            if (!count)
                break;
            m_catalog.push_back({start, count});
        }
        for (int i = 0; i < 3; ++i) {
            const uint16_t start = Host<uint16_t>(mdb + 134 + 4 * i);
            const uint16_t count = Host<uint16_t>(mdb + 136 + 4 * i);
            if (!count)
                break;
            m_overflow.push_back({start, count});
        }
        m_pSession->bHfsKind = 2;
        m_pSession->dwTotalBlocks = Host<uint16_t>(mdb + 18);
        // Taken from the unconverted header: a length byte at 36, then the characters. The cap of
        // 27 is the longest volume name classic HFS has, so a damaged length does not read on into
        // other fields.
        m_strVolumeName = MacRoman(h + 37, std::min<int>(h[36], 27));
    } else {
        m_pSession->bHfsKind = 5;
        return false;
    }
    // BlockPosition divides by 512 and the code below takes the first catalogue extent, so neither
    // may go on with a bad block size or an empty list.
    if (m_nBlockSize < 512 || m_nBlockSize % 512 || m_catalog.empty())
        return false;
    m_pSession->dwAllocationBlockSize = uint32_t(m_nBlockSize);
    m_pSession->dwHfsVolumeStartSector = uint32_t(m_nVolumeStart / 4);
    const uint64_t headerPosition = BlockPosition(m_catalog.front().start);
    m_pSession->dwCatalogHeaderSector = uint32_t(headerPosition / 4);
    std::vector<unsigned char> node;
    if (!ReadBlocks512(headerPosition, 1, node))
        return true;   // no header: the broken-leaf search looks for nodes
    // Node 0 starts with a 14-byte descriptor, followed by the header record: first leaf at 24,
    // node size at 32, node count at 36, all big-endian. The node size is not known yet, so just
    // the first 512 bytes were read.
    m_nFirstLeaf = IsoBe32(node.data() + 24);
    m_nNodeSize = IsoBe16(node.data() + 32);
    m_nTotalNodes = IsoBe32(node.data() + 36);
    // A valid node size is a power of two, for which n & (n - 1) is 0: 4096 passes and 3000 does
    // not. A bad value falls back to the common size of the volume's kind, so that a damaged
    // header still lets nodes be read.
    if (m_nNodeSize < 512 || m_nNodeSize > kLargestNode || (m_nNodeSize & (m_nNodeSize - 1)))
        m_nNodeSize = m_bPlus ? 4096 : 512;
    m_pSession->dwCatalogNodeSize = uint32_t(m_nNodeSize);
    return true;
}

// Finds a node by its number across the fork's extents. With 4096-byte nodes and blocks, node 5 is
// at byte 20480; a first extent of 4 blocks covers 16384, so the node is 4096 bytes into the
// second. A node that would cross the end of an extent, or lies after the last one, gives false.
bool HFSFileSys::ReadForkNode(const std::vector<Extent>& fork, uint64_t nodeSize, uint64_t node,
                              std::vector<unsigned char>& out)
{
    uint64_t offset = node * nodeSize;
    for (const Extent& e : fork) {
        const uint64_t bytes = e.count * m_nBlockSize;
        if (offset < bytes)
            return offset + nodeSize <= bytes && ReadBlocks512(BlockPosition(e.start) + offset / 512, nodeSize / 512, out);
        offset -= bytes;
    }
    return false;
}

bool HFSFileSys::ReadNode(uint64_t node, std::vector<unsigned char>& out)
{
    return ReadForkNode(m_catalog, m_nNodeSize, node, out);
}

// Completes a file's extent list from the overflow tree. Nothing is looked up when the extents at
// hand already cover the size, which includes an empty file. If the tree cannot be read, the list
// stays as it was and the file is still added.
void HFSFileSys::AddOverflowExtents(uint32_t fileId, uint64_t size, std::vector<Extent>& extents)
{
    uint64_t covered = 0;
    for (const Extent& e : extents)
        covered += e.count * m_nBlockSize;
    if (covered >= size || m_overflow.empty())
        return;
    std::vector<unsigned char> header;
    // Read as 512 bytes, whatever the tree's real node size is, because that size stands in this
    // header.
    if (!ReadForkNode(m_overflow, 512, 0, header))
        return;
    OverflowTree tree;
    tree.classic = !m_bPlus;
    tree.nodeSize = IsoBe16(header.data() + 32);
    tree.rootNode = IsoBe32(header.data() + 16);
    if (tree.nodeSize < 512 || tree.nodeSize > kLargestNode || (tree.nodeSize & (tree.nodeSize - 1)) || !tree.rootNode)
        return;
    // The callback refers to the local tree and is used during the search below, while the tree
    // still exists. It copies a whole node, so the buffer must hold nodeSize bytes.
    tree.readNode = [this, &tree](uint32_t number, unsigned char* buffer) {
        std::vector<unsigned char> node;
        if (!ReadForkNode(m_overflow, tree.nodeSize, number, node) || node.size() != tree.nodeSize)
            return false;
        std::memcpy(buffer, node.data(), node.size());
        return true;
    };
    tree.stopRequested = [] { return pApp.m_bStopProcess != 0; };
    std::vector<HfsExtent> further;
    FindOverflowExtents(tree, fileId, kDataFork, further);
    for (const HfsExtent& e : further) {
        // Stops as soon as the size is covered, so extents found beyond the file's end are left
        // out.
        if (covered >= size)
            break;
        extents.push_back({e.start, e.count});
        covered += uint64_t(e.count) * m_nBlockSize;
    }
}

int HFSFileSys::ReadMedia(void* reader)
{
    m_pReader = static_cast<CDFilesys*>(reader);
    _CD_SESSION_SCAN_RECORD* scan = m_pReader ? m_pReader->CurrentSession() : nullptr;
    if (!scan || !pApp.m_pScanResults)
        return 0;
    m_pSession = &scan->session;
    // Catalogue ids are small numbers that other views of the disc could use too, so they are
    // shifted by the next free entry id: with a base of 2001, id 16 becomes 2017. The highest one
    // used is tracked, and the counter moves past it when the walk is done.
    m_nIdBase = m_pReader->m_nNextEntryId;
    m_nHighestId = m_nIdBase;
    if (!FindHFSType())
        return 0;
    // Node 0 is the header, so a first leaf of 0 means that no chain is known, and the search
    // below does the work instead.
    if (m_nFirstLeaf)
        FillLeafNodes(m_nFirstLeaf);
    else
        m_bReadError = true;
    emit ProcessInfo(QString());
    if (m_bReadError) {
        SearchForBrokenLeaf();
        // The root folder's record was not found in either pass, so the volume has had no item in
        // the tree yet; it gets one under a substitute name.
        if (!m_bFileSystemAdded) {
            m_strVolumeName = QStringLiteral("Lost HFS Disc");
            m_bLostVolume = true;
            AddHFSFileSystem();
        }
        NameFoldersOfCatalogGaps();
    }
    // Leaf records are ordered by parent id, so an entry can come before the record of the folder
    // it lies in. This call therefore has to wait until the last record is decoded.
    pApp.m_pScanResults->UpdateParentsForHFS(m_bReadError);
    m_pReader->m_nNextEntryId = m_nHighestId + 1;
    return 1;
}

// Follows the forward links, from bytes 0 to 3 of each node, until a link of 0. A broken link, a
// failed read, a node of another kind or a leaf without records sets m_bReadError and ends the
// walk, which makes ReadMedia search the rest.
void HFSFileSys::FillLeafNodes(uint64_t first)
{
    std::vector<unsigned char> node;
    for (uint64_t n = first; n && !pApp.m_bStopProcess;) {
        // A forward link that repeats or leaves the tree ends the walk.
        if (m_decoded.contains(n) || (m_nTotalNodes && n >= m_nTotalNodes)) {
            m_bReadError = true;
            return;
        }
        // Byte 8 is the node's kind, with -1 for a leaf, and bytes 10 and 11 are its record count.
        // The read comes first, so the buffer is not looked at when it failed.
        if (!ReadNode(n, node) || IsoBe16(node.data() + 10) == 0 || static_cast<int8_t>(node[8]) != -1) {
            m_bReadError = true;
            m_catalogGaps.NoteUnreadable(uint32_t(n));
            emit ProcessInfo(QStringLiteral("Leaf node ") + tr("Disk Read Error on sector no ")
                             + QString::number(n));
            return;
        }
        m_decoded.insert(n);
        m_catalogGaps.NoteLeaf(uint32_t(n), node.data(), uint32_t(node.size()));
        DecodeNode(node);
        n = IsoBe32(node.data());
    }
}

void HFSFileSys::SearchForBrokenLeaf()
{
    std::vector<unsigned char> node;
    // The header's node count is believed only as far as the catalogue's
    // extents reach on the disc: a damaged count or extent must not make
    // billions of reads of sectors that are not there.
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    // Without a known disc size there is no limit here. Otherwise 300000 sectors make 1200000
    // blocks of 512 bytes.
    const uint64_t discBlocks = drive && drive->llDiscSectors > 0 ? uint64_t(drive->llDiscSectors) * 4 : UINT64_MAX;
    uint64_t bytes = 0;
    for (const Extent& e : m_catalog) {
        const uint64_t first = BlockPosition(e.start);
        const uint64_t extentBytes = e.count * m_nBlockSize;
        // Node numbers run through the extents in order, so the count has to stop at the first
        // extent that leaves the disc; adding later extents would give a number of nodes that
        // cannot be reached in sequence.
        if (first >= discBlocks)
            break;
        bytes += std::min(extentBytes, (discBlocks - first) * 512);
        if (extentBytes / 512 > discBlocks - first)
            break;
    }
    const uint64_t inExtents = m_nNodeSize ? bytes / m_nNodeSize : 0;
    // The smaller number wins: extents of 8388608 bytes hold 2048 nodes of 4096 bytes, so a header
    // that claims five million still leads to at most 2047 reads. Node 0 is the header and is left
    // out.
    const uint64_t nodes = m_nTotalNodes ? std::min<uint64_t>(m_nTotalNodes, inExtents) : inExtents;
    for (uint64_t n = 1; n < nodes && !pApp.m_bStopProcess; ++n) {
        // Nodes that the leaf chain already delivered are skipped, or their files would appear
        // twice. An unreadable node is passed over here, as the aim is to save what can still be
        // read.
        if (m_decoded.contains(n) || !ReadNode(n, node))
            continue;
        // Stricter than the chain walk: the height in byte 9 must also be 1, the level of leaves,
        // because the nodes are tried by number and not reached through a link.
        if (static_cast<int8_t>(node[8]) != -1 || node[9] != 1 || IsoBe16(node.data() + 10) == 0)
            continue;
        m_decoded.insert(n);
        m_catalogGaps.NoteLeaf(uint32_t(n), node.data(), uint32_t(node.size()));
        DecodeNode(node);
    }
}

void HFSFileSys::DecodeNode(const std::vector<unsigned char>& node)
{
    const uint64_t size = node.size();
    const uint16_t records = IsoBe16(node.data() + 10);
    // Record offsets stand at the end of the node and grow towards its start: record 0 in the last
    // two bytes, record 1 in the two before. The bound keeps the table out of the 14-byte
    // descriptor, so a damaged count in a 512-byte node ends after 249 records.
    for (uint16_t r = 0; r < records && uint64_t(2 * (r + 1) + 14) <= size && !pApp.m_bStopProcess; ++r) {
        const uint16_t g = IsoBe16(node.data() + size - 2 * (r + 1));
        // An offset inside the descriptor or too close to the end is damage to that record alone,
        // and the others are still tried. Eight bytes are enough for the parent id and name length
        // that DecodeRecord reads unchecked.
        if (g < 14 || uint64_t(g) + 8 > size)
            continue;
        const unsigned char* key = node.data() + g;
        // The key length takes two bytes on HFS+ and one on classic HFS, and does not count
        // itself. Data starts at an even offset: a classic key at 14 with length 10 ends at 25, so
        // its data is at 26.
        const uint64_t keyLength = m_bPlus ? IsoBe16(key) : key[0];
        uint64_t data = m_bPlus ? g + 2 + keyLength : g + 1 + keyLength;
        data += data & 1;
        if (data + 2 > size)
            continue;
        DecodeRecord(key, node.data() + data, node.data() + size);
    }
}

// Turns one catalogue record into an entry. A record whose name or fields would run past the
// node's end is dropped whole, without being counted.
void HFSFileSys::DecodeRecord(const unsigned char* key, const unsigned char* data, const unsigned char* end)
{
    const uint32_t parentId = IsoBe32(key + 2);
    QString name;
    if (m_bPlus) {
        const int units = IsoBe16(key + 6);
        if (units == 0 || units > 255 || key + 8 + 2 * units > end)
            return;
        for (int i = 0; i < units; ++i)
            name.append(QChar(char16_t(IsoBe16(key + 8 + 2 * i))));
    } else {
        const int length = std::min<int>(key[6], kMacRomanNameLength);
        if (length == 0 || key + 7 + length > end)
            return;
        name = MacRoman(key + 7, length);
    }
    const int type = m_bPlus ? IsoBe16(data) : data[0];
    // Types 1 and 2 are folders and files. The thread records that share the leaves just lead from
    // an id back to its name and parent, so they would add nothing.
    if (type != 1 && type != 2)
        return;
    const bool folder = type == 1;
    // For a file, the need reaches to the end of the data fork's extents: 104 + 8 * 8 = 168 on
    // HFS+ and 74 + 3 * 4 = 86 on classic HFS.
    const size_t need = m_bPlus ? (folder ? 88 : 168) : (folder ? 18 : 86);
    if (data + need > end)
        return;

    tagNTDIR entry{};
    uint64_t size = 0;
    std::vector<Extent> extents;
    uint32_t cnid = 0;
    uint32_t date = 0;
    if (m_bPlus) {
        cnid = IsoBe32(data + 8);
        // The modification date is used, or the creation date when it is zero; the classic branch
        // below does the same.
        date = IsoBe32(data + 16) ? IsoBe32(data + 16) : IsoBe32(data + 12);
        if (!folder) {
            size = uint64_t(IsoBe32(data + 88)) << 32 | IsoBe32(data + 92);
            for (int i = 0; i < 8; ++i) {
                const uint32_t count = IsoBe32(data + 108 + 8 * i);
                if (!count)
                    break;
                extents.push_back({IsoBe32(data + 104 + 8 * i), count});
            }
        }
    } else {
        cnid = IsoBe32(data + (folder ? 6 : 20));
        date = IsoBe32(data + (folder ? 14 : 48)) ? IsoBe32(data + (folder ? 14 : 48)) : IsoBe32(data + (folder ? 10 : 44));
        if (!folder) {
            size = IsoBe32(data + 26);
            for (int i = 0; i < 3; ++i) {
                const uint16_t count = IsoBe16(data + 76 + 4 * i);
                if (!count)
                    break;
                extents.push_back({IsoBe16(data + 74 + 4 * i), count});
            }
        }
    }
    if (!folder)
        AddOverflowExtents(cnid, size, extents);
    // Parent 1 belongs to the root folder alone. Its record sorts first in the catalogue, so on an
    // intact volume the file system's item is in the tree before its contents. The root gets no
    // entry of its own.
    if (parentId == 1) {
        // The root folder's own record names the volume.
        m_strVolumeName = name.left(64);
        if (!m_bFileSystemAdded)
            AddHFSFileSystem();
        return;
    }
    // Kept for NameFoldersOfCatalogGaps, which builds folder paths from these parent links. The
    // root is not among them, as its record returned above.
    if (folder)
        m_folders.insert(cnid, qMakePair(parentId, name));
    entry.bAttributes = folder ? 0x10 : 0x20;
    entry.llFileSize = int64_t(size);
    entry.qwEntryId = cnid + m_nIdBase;
    // Id 2 is the root folder, and its contents hang directly under the file system's item. Other
    // parents get the same shift as the ids themselves, so that the two still match.
    entry.qwParentId = parentId == 2 ? uint64_t(g_FileSystemID) : parentId + m_nIdBase;
    entry.bDiscFileSystem = 5;
    entry.bCameraModel = m_pSession->bSessionMode;
    entry.bRecordSlot = m_pSession->bSessionNumber;
    entry.qwModifyDate = date;   // seconds since 1904, as on disc
    m_nHighestId = std::max<uint64_t>(m_nHighestId, entry.qwEntryId);
    if (!folder && !extents.empty()) {
        // The data starts at its first extent; further extents are kept for
        // the savers' sector lists.
        const uint64_t start = BlockPosition(extents.front().start);
        // A file can start in the middle of a 2048-byte sector, so the place is split: position
        // 4098 is sector 1024 with 1024 bytes to skip.
        entry.qwStartLocation = start / 4;
        entry.dwReserved60 = uint32_t((start % 4) * 512);
        if (extents.size() > 1 && pApp.m_pCDInfo) {
            std::vector<std::pair<uint64_t, uint64_t>> pieces;
            for (const auto& extent : extents)
                pieces.emplace_back(BlockPosition(extent.start) * 512, uint64_t(extent.count) * m_nBlockSize);
            // The entry is marked as being in pieces once they have been stored, so a marked entry
            // has a list to be read from.
            if (pApp.m_pCDInfo->AddFragment(size, pieces))
                entry.bTypeFlags |= 0x10;
        }
    } else if (folder) {
        // A folder has no data of its own, so it points to the catalogue that lists it.
        entry.qwStartLocation = m_pSession->dwCatalogHeaderSector;
    }
    ++(folder ? pApp.m_nFoldersFound : pApp.m_nFilesFound);
    ++pApp.m_nEntriesFound;
    pApp.m_nBytesFound += size;
    emit SetProgressValue(static_cast<unsigned long>(++pApp.m_nProgressCount));
    emit SetStatusMsg(false);
    emit ProcessInfo(QString::number(pApp.m_nEntriesFound) + QLatin1Char(' ') + tr("Entries Found"));
    pApp.m_pScanResults->AddDirsToTree(&entry, name);
}

void HFSFileSys::AddHFSFileSystem()
{
    // Set first, as the guard that DecodeRecord and ReadMedia check to keep a volume from being
    // added twice.
    m_bFileSystemAdded = true;
    const QByteArray name = m_strVolumeName.toUtf8().left(63);
    // Clearing the field first leaves zeros after a name shorter than an earlier one.
    std::memset(m_pSession->szVolumeName, 0, sizeof m_pSession->szVolumeName);
    std::memcpy(m_pSession->szVolumeName, name.constData(), size_t(name.size()));
    tagNTDIR entry{};
    entry.bAttributes = 0x10;
    entry.bDiscFileSystem = 5;
    entry.llFileSize = 2048;
    entry.qwStartLocation = m_pSession->dwHfsVolumeStartSector;
    entry.bCameraModel = m_pSession->bSessionMode;
    entry.bRecordSlot = m_pSession->bSessionNumber;
    ++pApp.m_nFoldersFound;
    ++pApp.m_nEntriesFound;
    // A volume whose catalogue names it is titled with its kind too; the lost
    // one's title says what it is.
    const QString kind = m_bPlus ? QStringLiteral("HFS+") : QStringLiteral("HFS");
    const QString title =
        m_bLostVolume ? m_strVolumeName : OpticalViewTitle(m_strVolumeName, kind, QStringLiteral("HFS Volume"));
    pApp.m_pScanResults->AddSessionTrackFileToTree(&entry, 201, 0, title.constData());
    // Kept so that the folders of catalogue gaps are reported under the same title the tree shows.
    m_viewTitle = title;
    emit SetStatusMsg(false);
}

// Names the folders whose contents may be incomplete. The gaps are ranges of parent ids, inclusive
// at both ends: a gap from 40 to 60 names the known folders with ids 40 to 60. A folder whose own
// record was lost is not in m_folders and cannot be named.
void HFSFileSys::NameFoldersOfCatalogGaps()
{
    constexpr uint32_t kRootFolder = 2;
    for (const auto& [low, high] : m_catalogGaps.Ranges()) {
        // The root is handled apart, with an empty path, because it has no record in m_folders.
        if (low <= kRootFolder && kRootFolder <= high)
            NameUnreadableDiscFolder(m_viewTitle, {});
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
            if (it.key() < low || it.key() > high || it.key() == kRootFolder)
                continue;
            // Climbs from the folder to the root through the stored parents. The callback returns
            // false for an id without a record, which tells the climb that the parent is unknown.
            const QStringList path = FolderNamesUp<uint32_t>(
                it.key(), kRootFolder, [this](uint32_t at, QString* name, uint32_t* parent) {
                    const auto folder = m_folders.constFind(at);
                    if (folder == m_folders.cend())
                        return false;
                    *name = folder->second;
                    *parent = folder->first;
                    return true;
                });
            NameUnreadableDiscFolder(m_viewTitle, path);
        }
    }
}
