#pragma once

#include <cstddef>
#include <cstdint>

// Signature records of HeaderFile.cfg. In the file the integers are big-endian
// and the two name lengths are 16-bit; in memory the same 336 bytes are a list
// node with host-order 32-bit lengths (the header conversion switches forms).

#pragma pack(push, 1)

struct tagAppendHdrFile
{
    tagAppendHdrFile* pNext;       // 0, zero in the file
    tagAppendHdrFile* pPrev;       // 8, zero in the file
    char szFileType[260];          // 16, UTF-8
    uint32_t dwFileTypeLen;        // 276
    char szExtension[16];          // 280, may fill all 16 bytes
    uint32_t dwExtensionLen;       // 296
    uint32_t dwSignatureOffset;    // 300
    uint8_t bySignatureLen;        // 304, 1 to 15
    uint8_t bySignature[15];       // 305
    uint8_t bSelected;             // 320
    uint8_t byReserved;            // 321, 1
    uint8_t byTypeId;              // 322
    uint32_t dwMaxSizeKB;          // 323 (unaligned)
    uint8_t bBuiltIn;              // 327
    uint8_t byGroup;               // 328, a SignatureGroup value
    uint32_t dwListed;             // 329, host order
    uint8_t byPad[3];              // 333
};

// Node of the list of wanted extensions: upper-case 8-bit text.
struct tagWantedExt
{
    tagWantedExt* pNext;
    char szExtension[32];
};

#pragma pack(pop)

static_assert(sizeof(tagAppendHdrFile) == 336, "signature record is 336 bytes");
static_assert(offsetof(tagAppendHdrFile, pPrev) == 8);
static_assert(offsetof(tagAppendHdrFile, szFileType) == 16);
static_assert(offsetof(tagAppendHdrFile, dwFileTypeLen) == 276);
static_assert(offsetof(tagAppendHdrFile, szExtension) == 280);
static_assert(offsetof(tagAppendHdrFile, dwExtensionLen) == 296);
static_assert(offsetof(tagAppendHdrFile, dwSignatureOffset) == 300);
static_assert(offsetof(tagAppendHdrFile, bySignatureLen) == 304);
static_assert(offsetof(tagAppendHdrFile, bySignature) == 305);
static_assert(offsetof(tagAppendHdrFile, bSelected) == 320);
static_assert(offsetof(tagAppendHdrFile, byReserved) == 321);
static_assert(offsetof(tagAppendHdrFile, byTypeId) == 322);
static_assert(offsetof(tagAppendHdrFile, dwMaxSizeKB) == 323);
static_assert(offsetof(tagAppendHdrFile, bBuiltIn) == 327);
static_assert(offsetof(tagAppendHdrFile, byGroup) == 328);
static_assert(offsetof(tagAppendHdrFile, dwListed) == 329);
static_assert(offsetof(tagAppendHdrFile, byPad) == 333);

// Three different numberings of "kind of file"; they are never mixed.

// Category ids of the extension catalogue.
enum class CatalogueCategory : uint32_t {
    Photos = 0x800F3B09,
    Audio = 0x800F3B0A,
    Video = 0x800F3B0B,
    Document = 0x800F3B0C,
    Text = 0x800F3B0D,
    Archive = 0x800F3B0E,
    Applications = 0x800F3B0F,
    Miscellaneous = 0x800F3B10,
};

// Group byte of a signature record.
enum class SignatureGroup : uint8_t {
    ApplicationFiles = 1,
    Document = 2,
    Video = 3,
    Text = 4,
    Audio = 5,
    Photos = 6,
    Archive = 7,
    Miscellaneous = 8,
};

// Kind of a "Raw Data" folder; its folder id is 0x801E7D48 + kind.
enum class RawFolderKind : uint8_t {
    Photos = 1,
    Audio = 2,
    Video = 3,
    Document = 4,
    Archive = 5,
    Application = 6,
    Others = 7,
};

constexpr uint32_t RawFolderId(RawFolderKind kind)
{
    return 0x801E7D48u + static_cast<uint32_t>(kind);
}
