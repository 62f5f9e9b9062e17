#pragma once

#include <cstdint>

// Ids and codes the scanner gives its folders and entries.
namespace ApfsIds {
constexpr long long kRoot = 2;
constexpr long long kLostFolders = 2147483647;   // "Lost Folders"
constexpr uint16_t kFolder = 4;
constexpr uint16_t kFile = 8;
constexpr uint16_t kLink = 10;
constexpr uint8_t kFileSystemCode = 6;
// The object id of a record's key, below its type's four bits and its flags.
constexpr uint64_t kOidMask = 0x00FFFFFFFFFFFFFFull;
// Record types of the file-system tree's keys (their top four bits).
constexpr int kTypeInode = 3;
constexpr int kTypeExtent = 8;
// The object map's object type (the low half of an object's type word).
constexpr uint32_t kTypeObjectMap = 0x000B;
} // namespace ApfsIds

// In-memory records of the APFS scanner. They are never stored, so only their
// fields matter. All are zero-filled plain blocks chained by pNext.


// One extent of a file: where its bytes lie in the container.
struct _APFSFileExtent
{
    _APFSFileExtent* pNext;
    uint64_t qwPhysicalBlock;   // tier bit cleared on a Fusion container
    uint64_t qwLengthAndFlags;  // length in bits 0..55
    uint64_t qwLogicalOffset;
    uint8_t bDevice;            // 0 single device; Fusion: 1 main, 2 second device
};

// One file-system object (and name) met in the leaves. A volume has one per
// file and folder, all held at once: the narrow fields close the record, so
// that no padding lies between them.
struct _APFSTempList
{
    _APFSTempList* pNext;
    long long llParent;
    long long llId;
    long long llObjectId;
    long long llAttributeStream;  // a raw folder: files placed in it
    long long llCreateTime;       // nanoseconds since 1970 UTC
    long long llModifyTime;
    uint64_t qwSize;
    long long llChildCount;
    char16_t* pName;
    _APFSFileExtent* pExtents;
    unsigned char* pDecmpfs;    // a compressed file's com.apple.decmpfs attribute
    char* pLinkTarget;          // a symbolic link's target path, without its NUL
    uint16_t wNameLength;       // UTF-16 units
    uint16_t wKind;             // 4 folder, 8 file, or a directory record's type
    uint16_t wFlags;            // 4 when the uncompressed size is valid
    uint16_t wDecmpfsLength;
    uint16_t wLinkTargetLength;
    uint8_t bPlaceholder;
    uint8_t bMarked;
    uint8_t bAttributeAdopted;
    uint8_t bRawFolder;
    uint8_t bExtentsHandedOver; // pExtents went to the found file's record, which frees it
    uint8_t bInodeRead;         // a file's own record was read: its size, 0 too, is the file's
};

// The extents of one found file, for the savers and the preview; one per
// file, kept as long as the results, so its narrow fields close it too.
struct _APFSExtentsOfFile
{
    _APFSExtentsOfFile* pNext;
    _APFSFileExtent* pExtents;  // sorted by logical offset; of a compressed
                                // file: its resource fork
    unsigned char* pDecmpfs;    // a compressed file's com.apple.decmpfs attribute
    char* pLinkTarget;          // a symbolic link's target path, without its NUL
    struct ApfsAttributeSet* pAttributes;   // kept beside the saved bytes (owned; null: none)
    uint32_t dwFileId;          // low 32 bits of the found entry's id
    uint32_t dwDecmpfsLength;
    uint32_t dwLinkTargetLength;
};

// A copy of an extent chain in logical order, without the repeats that
// several versions of one leaf leave.
_APFSFileExtent* SortedExtentCopy(const _APFSFileExtent* chain);

// One leaf entry of the volume's object map.
struct _ObjectMapNode
{
    _ObjectMapNode* pNext;
    long long llObjectId;
    long long llTransactionId;
    long long llPhysicalBlock;
};

// One version of a file-system leaf to collect.
struct _LeafNodeSequence
{
    _LeafNodeSequence* pNext;
    long long llObjectId;
    long long llTransactionId;
    long long llPhysicalBlock;
    uint64_t qwSequence;
};

// Where one record's key and value lie within its leaf block.
struct _KeyValueLocation
{
    _KeyValueLocation* pNext;
    uint16_t wKeyOffset;
    uint16_t wKeyLength;
    uint16_t wValueOffset;
    uint16_t wValueLength;
};

struct _FolderQueueNode
{
    long long llId;
    _FolderQueueNode* pNext;
};

// Deep scan: free extents and leaf nodes found.
struct _APFSFreeExtent
{
    uint64_t qwFirstBlock;
    uint64_t qwEndBlock;        // past the last
    _APFSFreeExtent* pNext;
};

struct _APFSLeafNodeRef
{
    _APFSLeafNodeRef* pNext;
    uint8_t bEncrypted;
    long long llSectorOffset;     // 512-byte units from the container start
};

