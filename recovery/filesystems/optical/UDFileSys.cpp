/*
 * Finds a UDF volume in the reader's current session and adds it to the results tree. ReadMedia
 * drives the work: FillAnchorToLVD finds the anchor, ReadValidPVDLVD takes the partition and
 * logical volume from the sequence the anchor names, and ListVolume adds the volume's row and
 * reads its directories. The members these steps fill are used again for an older volume, so the
 * current volume's values go into the session record first. Block numbers count in m_nBlockSize,
 * which the anchor search has to settle before the sequence is read.
 */
#include "recovery/filesystems/optical/UDFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/IsoBytes.h"
#include "recovery/filesystems/optical/OpticalViewTitle.h"
#include "recovery/filesystems/optical/UdfBlockSizes.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstring>

namespace {

// The backward steps grow by one block each time, so the last of these probes lies 259 * 260 / 2 =
// 33670 blocks back.
constexpr int kAnchorProbes = 259;
constexpr uint32_t kLongestSequence = 64;   // blocks of a volume descriptor sequence read
constexpr int kIdentifierBytes = 128;

// The tag number opens each descriptor: 2 is an anchor, 5 a partition, 6 a logical volume and 8
// the end of the sequence.
uint16_t TagOf(const unsigned char* s)
{
    return IsoLe16(s);
}

} // namespace

UDFileSys::UDFileSys(QObject* parent) : QObject(parent), m_anchor(kSectorBytes, 0)
{
    pApp.m_nProgressCount = 0;
}

UDFileSys::~UDFileSys() = default;

void UDFileSys::SetParameters(unsigned char imageMode)
{
    m_bImageMode = imageMode;
}

void UDFileSys::CleanUp() {}

// The revision is recorded as hexadecimal digits, so bytes 0x02 and 0x01 give "2.01", and 0x02 and
// 0x50 give "2.50".
QString UDFileSys::RevisionText(unsigned char high, unsigned char low)
{
    return QString::asprintf(low < 10 ? "%x.0%x" : "%x.%x", high, low);
}

QString UDFileSys::GetVolIdentifier(const unsigned char* field, unsigned short length)
{
    if (length < 2)
        return QString();
    // The last byte of a dstring field holds the length used.
    int used = field[length - 1];
    // The count includes the leading compression byte, so 5 means four 8-bit characters. A count
    // of 0 or one beyond the field falls back to the whole field, and 8-bit text is then cut at
    // its first NUL.
    if (used == 0 || used > length - 1)
        used = length - 1;
    if (field[0] == 8) {
        QByteArray text(reinterpret_cast<const char*>(field + 1), used - 1);
        const int nul = text.indexOf('\0');
        return QString::fromLatin1(nul >= 0 ? text.left(nul) : text);
    }
    if (field[0] == 16)
        return IsoUcs2Name(field + 1, used - 1);
    return QString();
}

// One 2048-byte sector through the reader, which ReadMedia must have set. An image is read by the
// session's mode, or as mode 1 without a session.
bool UDFileSys::ReadSector(uint64_t sector, unsigned char* out)
{
    if (m_bImageMode) {
        const _CD_SESSION_SCAN_RECORD* scan = m_pReader->CurrentSession();
        return m_pReader->ReadFromFile(sector, 1, out, scan ? scan->session.bSessionMode : 1, m_pReader->m_bMediaClass);
    }
    return m_pReader->ReadFromDisc(sector, 1, out, 1, 1);
}

// Counts in 2048-byte sectors whatever block size the volume uses, unlike ReadBlock.
bool UDFileSys::ReadDiscSector(uint64_t sector, std::vector<unsigned char>* out)
{
    return ReadUdfBlockOfSize(
        sector, kSectorBytes, [this](uint64_t at, unsigned char* data) { return ReadSector(at, data); }, out);
}

// The same number means another place on the disc once m_nBlockSize changes, so the size has to be
// set before a block number is used.
bool UDFileSys::ReadBlock(uint64_t block, std::vector<unsigned char>* out)
{
    return ReadUdfBlockOfSize(
        block, m_nBlockSize, [this](uint64_t sector, unsigned char* data) { return ReadSector(sector, data); }, out);
}

bool UDFileSys::FindBlockSize(uint64_t startSector, uint64_t* anchor)
{
    // Another block size: the anchor at block 256 of that size names its
    // own block.
    const uint64_t start = startSector * kSectorBytes;
    for (uint32_t size : kUdfOtherBlockSizes) {
        // The volume must start on a whole block: sector 3 is byte 6144, which is block 12 of 512
        // bytes but no whole number of 4096-byte blocks.
        if (start % size)
            continue;
        m_nBlockSize = size;
        m_nBase = start / size;
        *anchor = m_nBase + 256;
        // The location stored at byte 12 must match as well as the tag, so an anchor met under the
        // wrong block size is not taken.
        if (ReadBlock(*anchor, &m_anchor) && TagOf(m_anchor.data()) == 2 && IsoLe32(m_anchor.data() + 12) == *anchor)
            return true;
    }
    // Back to 2048-byte blocks, in which the caller's backward search counts.
    m_nBlockSize = kSectorBytes;
    m_nBase = start / kSectorBytes;
    return false;
}

// True once an anchor leads to both a partition and a logical volume descriptor. The current
// session must exist.
bool UDFileSys::FillAnchorToLVD(bool old)
{
    const _CD_SESSION_INFO& s = m_pReader->CurrentSession()->session;
    m_bOldPass = old;
    m_nBlockSize = kSectorBytes;
    m_nBase = old ? m_nOldBase : s.dwStart;
    // The anchor the probe found is the current volume's: an older volume's
    // lies at block 256 of its own start.
    const uint64_t recorded = old ? 0 : s.dwAnchorSector;
    uint64_t anchor = recorded ? recorded : m_nBase + 256;
    bool found = ReadBlock(anchor, &m_anchor) && TagOf(m_anchor.data()) == 2;
    if (!found && !recorded)
        found = FindBlockSize(m_nBase, &anchor);
    if (!found) {
        // Backwards from the anchor's place; for the current volume without
        // one, from the session's end.
        const uint64_t from = recorded ? recorded : old ? m_nBase + 256 : s.dwEnd;
        for (int i = 1; i <= kAnchorProbes && !found && !pApp.m_bStopProcess; ++i) {
            // Triangular steps: from block 1000 the probes are 999, 997, 994, 990 and so on, close
            // together near the start and wider further back.
            const uint64_t back = uint64_t(i) * uint64_t(i + 1) / 2;
            if (back > from)
                break;
            const uint64_t block = from - back;
            found = ReadBlock(block, &m_anchor) && TagOf(m_anchor.data()) == 2 && IsoLe32(m_anchor.data() + 12) == block;
        }
    }
    // The reserve sequence is read only when the main one does not give both descriptors.
    if (!found || !(ReadValidPVDLVD(1) || ReadValidPVDLVD(2)))
        return false;
    FindVAT_FSD();
    return true;
}

// `which` 1 takes the main sequence's extent from the anchor, any other value the reserve's.
bool UDFileSys::ReadValidPVDLVD(int which)
{
    const uint32_t length = IsoLe32(m_anchor.data() + (which == 1 ? 16 : 24));
    const uint32_t location = IsoLe32(m_anchor.data() + (which == 1 ? 20 : 28));
    // The length is in bytes: 32768 in 2048-byte blocks gives 16 blocks to read.
    const uint32_t blocks = std::min<uint32_t>(length / m_nBlockSize, kLongestSequence);
    if (!location || !blocks)
        return false;
    m_nSequenceSector = location;
    bool partition = false, logical = false;
    std::vector<unsigned char> block;
    for (uint32_t i = 0; i < blocks && !pApp.m_bStopProcess; ++i) {
        const uint64_t at = uint64_t(location) + i;
        // A block that cannot be read is passed over, as the descriptors needed may still follow.
        if (!ReadBlock(at, &block))
            continue;
        const unsigned char* s = block.data();
        const uint16_t tag = TagOf(s);
        if (tag == 8)
            break;   // terminating descriptor
        if (tag == 5) {
            m_nPartitionStart = IsoLe32(s + 188);
            m_nPartitionLength = IsoLe32(s + 192);
            // Counts towards success only when the descriptor's recorded location is the block it
            // was read from; once set, it stays set.
            partition = partition || IsoLe32(s + 12) == at;
        } else if (tag == 6) {
            // Each logical volume descriptor starts the maps afresh, so one read later does not
            // add to those of an earlier one.
            m_nVirtualMap = m_nSparableMap = m_nMetadataMap = 0;
            m_maps.clear();
            m_nFileSetBlock = IsoLe32(s + 252);
            m_nFileSetReference = IsoLe16(s + 256);
            m_strRevision = RevisionText(s[241], s[240]);
            m_strVolumeIdentifier = GetVolIdentifier(s + 84, kIdentifierBytes);
            const uint32_t tableLength = IsoLe32(s + 264);
            const uint32_t maps = IsoLe32(s + 268);
            if (tableLength + 440 > m_nBlockSize)
                return false;
            uint32_t where = 440;
            for (uint32_t m = 0; m < maps && where + 2 <= 440 + tableLength; ++m) {
                const uint8_t mapLength = s[where + 1];
                if (mapLength == 0 || where + mapLength > m_nBlockSize)
                    break;
                MapKind kind = MapKind::Physical;
                // The identifier compared takes bytes 5 to 27 of the map. A shorter map, such as
                // the 6-byte type 1, stays physical, as does one with another identifier.
                if (mapLength > 30) {
                    const char* id = reinterpret_cast<const char*>(s + where + 5);
                    if (std::memcmp(id, "*UDF Virtual Partition", 23) == 0) {
                        m_nVirtualMap = 1;
                        kind = MapKind::Virtual;
                    } else if (std::memcmp(id, "*UDF Sparable Partition", 23) == 0) {
                        m_nSparableMap = 1;
                        kind = MapKind::Sparable;
                    } else if (std::memcmp(id, "*UDF Metadata Partition", 23) == 0 && mapLength >= 48) {
                        m_nMetadataMap = 1;
                        kind = MapKind::Metadata;
                        m_nMetadataFile = IsoLe32(s + where + 40);
                        m_nMetadataMirror = IsoLe32(s + where + 44);
                    }
                }
                // Physical maps are kept too, so positions here match the table's order, which
                // partition reference numbers count by.
                m_maps.push_back(kind);
                where += mapLength;
            }
            logical = logical || IsoLe32(s + 12) == at;
        }
        if (partition && logical)
            return true;
    }
    return false;
}

// `reader` must point to a CDFilesys. Older volumes are looked for even when the current one is
// not found.
void UDFileSys::ReadMedia(void* reader)
{
    m_pReader = static_cast<CDFilesys*>(reader);
    _CD_SESSION_SCAN_RECORD* scan = m_pReader ? m_pReader->CurrentSession() : nullptr;
    if (!scan || !pApp.m_pScanResults)
        return;
    if (FillAnchorToLVD(false)) {
        const uint64_t rootBlock = ListVolume(QString());
        _CD_SESSION_INFO& s = scan->session;
        // Copied before ReadOlderVolumes, because FillAnchorToLVD for an older volume overwrites
        // the same members.
        s.dwUdfVirtualMap = m_nVirtualMap;
        s.dwUdfMetadataMap = m_nMetadataMap;
        s.dwUdfSequenceSector = uint32_t(m_nSequenceSector);
        s.dwUdfPartitionStart = uint32_t(m_nPartitionStart);
        s.dwUdfFileSetSector = uint32_t(m_nFileSetSector);
        s.dwUdfRootIcb = uint32_t(rootBlock);
        s.dwUdfVatEntry = uint32_t(m_nVatEntry);
        s.dwUdfMetadataFile = uint32_t(m_nMetadataFile);
        KeepRevision(s.szUdfRevision);
    }
    ReadOlderVolumes();
}

void UDFileSys::KeepRevision(char* text) const
{
    // Five characters at most, so that the last of the six zeroed bytes still ends the text.
    const QByteArray revision = m_strRevision.toLatin1().left(5);
    std::memset(text, 0, 6);
    std::memcpy(text, revision.constData(), size_t(revision.size()));
}

uint64_t UDFileSys::ListVolume(const QString& suffix)
{
    const _CD_SESSION_INFO& s = m_pReader->CurrentSession()->session;
    const QString name = OpticalViewTitle(m_strVolumeIdentifier, QStringLiteral("UDF"), QStringLiteral("UDF Volume"));
    tagNTDIR entry{};
    entry.bAttributes = 0x10;
    entry.bDiscFileSystem = 3;
    entry.llFileSize = 2048;
    entry.qwStartLocation = m_nSequenceSector;
    entry.bCameraModel = s.bSessionMode;
    entry.bRecordSlot = s.bSessionNumber;
    ++pApp.m_nFoldersFound;
    ++pApp.m_nEntriesFound;
    pApp.m_pScanResults->AddSessionTrackFileToTree(&entry, 201, 0, (name + suffix).constData());
    emit SetStatusMsg(false);

    uint64_t rootBlock = 0;
    uint16_t rootReference = 0;
    uint32_t rootInPartition = 0;
    // The volume's row is already in the tree and stays there; the 0 returned is what ReadMedia
    // stores as the root's block.
    if (!ReadFSDandRootDir(&rootBlock, &rootReference, &rootInPartition))
        return 0;
    m_viewTitle = name + suffix;
    ReadDirectories(uint64_t(g_FileSystemID), rootReference, rootInPartition);
    return rootBlock;
}
