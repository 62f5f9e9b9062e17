#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// On-disk and stored records of the NTFS engine. The run tables and the
// searched-record rows are written whole into scan-information files, so
// their layouts are fixed (packed, host order).

#pragma pack(push, 1)

// Where the run list (or the resident content) of a record's data or index lies.
struct tagRoffset
{
    uint16_t wPosition;          // run list, or the resident attribute's header
    uint8_t bResident;           // 1: resident data, or an index held in the root only
    uint8_t bKind;               // 0x20 data, 0x10 index (position 0: in the attribute list)
    uint16_t wFirstIndexEntry;   // first entry of $INDEX_ROOT when it holds one
    uint8_t bCompression;        // 0 none, 1 compressed, 2 encrypted
};

// One decoded data run (array element, or list node chained through pNext).
struct tagNTRun
{
    tagNTRun* pNext;
    uint32_t dwLength;           // clusters
    uint32_t dwOffset;           // offset field as stored, zero-extended
    uint8_t bOffsetWidth;        // bytes of the offset field; 0 sparse
    uint8_t bMarker;             // 'S' absolute start, 'M' relative to the previous run
};

// One run of a compressed file, split at compression-unit boundaries.
struct tagNTCompRun
{
    uint32_t dwLength;
    uint32_t dwOffset;
    uint8_t bOffsetWidth;
    uint8_t bMarker;             // 'S', 'M', or 0 for a filler entry
    uint8_t bCompressed;         // the clusters hold one compressed unit
    uint8_t bSparse;             // reads as zeros
};

// A FILE record taken in by the deep scan, found again by its number.
struct tagSearchedMft
{
    uint64_t qwSector;           // volume-relative sector of the read unit
    uint16_t wOffset;            // byte offset of the record in that unit
    uint32_t dwId;               // entry id given to the record
    uint32_t dwParent;           // parent record number
    uint32_t dwRecord;           // the record's own number
    uint8_t bNotFolder;
    uint8_t bOrphan;             // parent reference 0 (or any folder of a volume search)
};

// Totals that the run decoders hand back besides their result.
struct tagRunTotals
{
    uint8_t bUnused;
    uint64_t qwBufferSize;
    uint64_t qwTotal;
};

// A run of consecutive HFS+ catalog leaf nodes met by a volume search.
struct tagCatalogFrag
{
    uint64_t qwFirstSector;      // absolute
    uint32_t dwSectors;
    uint32_t dwNodeSize;         // bytes, 4096 or 8192
    uint32_t dwReserved;
    uint8_t bKind;               // kind reported by the catalog-leaf test: 2 undecided, else 0 or 1
    tagCatalogFrag* pNext;
};

// One HFS+ extents-overflow leaf node met by a volume search.
struct tagExtentNode
{
    uint64_t qwFirstSector;      // absolute
    uint32_t dwSectors;
    uint32_t dwBackLink;
    uint32_t dwForwardLink;
    uint32_t dwMark;             // 10000000
    tagExtentNode* pNext;
};

#pragma pack(pop)

static_assert(sizeof(tagCatalogFrag) == 29, "catalog fragment is 29 bytes");
static_assert(sizeof(tagExtentNode) == 32, "extents node is 32 bytes");
static_assert(sizeof(tagRoffset) == 7, "roffset is 7 bytes");
static_assert(sizeof(tagNTRun) == 18, "run is 18 bytes");
static_assert(sizeof(tagNTCompRun) == 12, "compressed run is 12 bytes");
static_assert(sizeof(tagSearchedMft) == 24, "searched row is 24 bytes");
static_assert(offsetof(tagSearchedMft, dwRecord) == 18);

namespace Ntfs {

constexpr uint32_t kStandardInformation = 0x10;
constexpr uint32_t kAttributeList = 0x20;
constexpr uint32_t kFileName = 0x30;
constexpr uint32_t kData = 0x80;
constexpr uint32_t kIndexRoot = 0x90;
constexpr uint32_t kIndexAllocation = 0xA0;
constexpr uint32_t kEndMarker = 0xFFFFFFFF;

constexpr unsigned long kRootId = 5;
constexpr unsigned long kLostFoldersId = 0x7FFFFFFF;
constexpr unsigned long kFatFoldersId = 0xFFFFFE;
constexpr unsigned long kReservedId = 0xFFFFFC;
constexpr unsigned long kFirstMadeUpId = 10;
constexpr unsigned int kFirstUserRecord = 15;     // records below are the volume's own files
constexpr unsigned long kExtendRecord = 11;       // $Extend, whose entries are the volume's own files too

constexpr unsigned int kCompressionUnit = 16;     // clusters
constexpr uint64_t kRunBufferBytes = 0x800000;    // 8 MiB

constexpr uint64_t kMaxClusterBytes = 2u << 20;   // the largest cluster a volume may have

// Bytes per sector of a boot sector (its bytes 11-12): 256 (mkntfs makes
// them) to 4096, 0 for any other value.
inline unsigned int BootSectorBytes(const unsigned char* boot)
{
    const unsigned int bytes = boot[11] | (boot[12] << 8);
    return bytes >= 256 && bytes <= 4096 && (bytes & (bytes - 1)) == 0 ? bytes : 0;
}

// Sectors per cluster of a boot sector's byte 13. Clusters above 128 sectors
// do not fit the byte: it then holds -n for 2^n sectors. 0 when invalid.
inline unsigned int BootClusterSectors(uint8_t byte)
{
    if (byte <= 0x80)
        return byte == 0x80 || (byte & (byte - 1)) == 0 ? byte : 0;
    const unsigned int shift = 256u - byte;
    return shift <= 12 ? 1u << shift : 0;
}

// Sectors per cluster of a boot sector in sectors of `unitBytes`, those the
// volume is read in (sectors below 512 bytes are read two or more at a
// time): 0 when a cluster is no whole number of them. A boot sector of
// unknown sector size counts its clusters in those sectors.
inline unsigned int BootClusterUnits(const unsigned char* boot, unsigned int unitBytes)
{
    const unsigned int sectors = BootClusterSectors(boot[13]);
    const unsigned long long bytes = static_cast<unsigned long long>(sectors) * BootSectorBytes(boot);
    if (bytes == 0 || unitBytes == 0)
        return sectors;
    return bytes % unitBytes == 0 ? static_cast<unsigned int>(bytes / unitBytes) : 0;
}

// A cluster of `sectors` sectors of `sectorBytes` that a volume may have.
inline bool ValidClusterSectors(unsigned int sectors, unsigned int sectorBytes)
{
    return sectors != 0 && (sectors & (sectors - 1)) == 0
           && static_cast<uint64_t>(sectors) * sectorBytes <= kMaxClusterBytes;
}

// The signed start offset of a run's offset field of `width` bytes.
inline int64_t SignedOffset(uint32_t field, uint8_t width)
{
    if (width == 0 || width > 4)
        return 0;
    const unsigned bits = width * 8u;
    const uint64_t value = field;
    if (bits < 64 && (value >> (bits - 1)) & 1)
        return static_cast<int64_t>(value) - (static_cast<int64_t>(1) << bits);
    return static_cast<int64_t>(value);
}

// Start cluster of a run, from the previous run's start.
inline int64_t RunStart(int64_t previous, uint32_t field, uint8_t width, uint8_t marker)
{
    if (width == 0)
        return previous;
    return marker == 'S' ? static_cast<int64_t>(field) : previous + SignedOffset(field, width);
}

}  // namespace Ntfs

// A work table of decoded runs: room for kRunBufferBytes, left unfilled so
// that only the pages a decoder writes are ever touched. A released table
// goes back to its thread's pool: a save or scan of thousands of files would
// otherwise map and unmap 8 MiB for each of them.
struct RunScratchRelease
{
    void operator()(unsigned char* table) const;
};
using RunScratch = std::unique_ptr<unsigned char[], RunScratchRelease>;
RunScratch NewRunScratch();

// Frees a chain of calloc'd nodes linked through pNext.
template <typename Node>
void FreeChain(Node* head)
{
    while (head) {
        Node* next = head->pNext;
        std::free(head);
        head = next;
    }
}
