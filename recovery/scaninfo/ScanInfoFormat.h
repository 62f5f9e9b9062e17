#pragma once

#include <cstddef>
#include <cstdint>

// Layout of scan-information files and lost-volume scan files.
//
// A file is: header (2560 bytes), the scanned drive's tagDriveInfo (2531
// bytes), the details block (1024 bytes), then what the writing engine or
// the lost-volume search stores. Everything is packed and in host byte
// order. The same header and details block open both kinds of file; the
// kind is told by the identity texts and by the details block's kind field.

#pragma pack(push, 1)

struct tagScanInfoHeader
{
    // Engine fields (0..206); the meaning of most bytes depends on the
    // engine code at 84. The named ones are common to every engine.
    uint8_t byEngine0[36];                 // 0
    uint32_t dwEntryCount;                 // 36, progress maximum of the reload
    uint8_t byEngine40[44];                // 40
    uint8_t byFileSystem;                  // 84, 0 HFS+, 2 FAT, 3 exFAT, 4 NTFS, 6 APFS, 7 T2/M1
    uint8_t byAlwaysOne;                   // 85
    uint8_t byEngine86[7];                 // 86
    uint8_t byLostVolumeVerified;          // 93, copy of drive record byte 2035
    uint8_t byEngine94[3];                 // 94
    uint8_t byScanMode;                    // 97, 1 quick, 2 deep, 0 neither
    uint8_t byEngine98[9];                 // 98
    uint32_t dwSectorMultiplier;           // 107, sector size in 512-byte units
    uint8_t byEngine111[68];               // 111
    uint64_t qwBytesFound;                 // 179
    uint8_t byEngine187[20];               // 187
    uint16_t wDriveRecordCount;            // 207, lost-volume file: drive records after the details block
    uint8_t byEngine209[88];               // 209
    uint32_t dwDevicePathLength;           // 297, bytes
    uint32_t dwDisplayNameLength;          // 301, bytes
    char szIdentity[46];                   // 305, edition identity, NUL-terminated
    uint8_t byReserved351[82];             // 351
    char szCompany[37];                    // 433, company line, NUL-terminated
    uint8_t byReserved470[91];             // 470
    uint8_t byEngineBuffer[520];           // 561, FAT/exFAT/NTFS engine buffer
    char16_t wszDevicePath[128];           // 1081
    char16_t wszDisplayName[128];          // 1337
    uint8_t byHfsVolumeHeader[512];        // 1593, HFS+ only
    uint8_t byHfsMasterDirectoryBlock[162];// 2105, HFS+ only
    uint8_t byReserved2267[293];           // 2267
};

struct tagScanInfoDetails
{
    char16_t wszSavedAt[32];               // 0, date and time of saving
    char16_t wszDisplayName[260];          // 64
    uint16_t wKind;                        // 584, 11 or 12
    uint8_t byReserved586[32];             // 586
    uint8_t byDiskType;                    // 618, lost-volume file only
    uint8_t byReserved619[405];            // 619
};

#pragma pack(pop)

static_assert(sizeof(tagScanInfoHeader) == 2560, "scan-information header is 2560 bytes");
static_assert(offsetof(tagScanInfoHeader, dwEntryCount) == 36);
static_assert(offsetof(tagScanInfoHeader, byFileSystem) == 84);
static_assert(offsetof(tagScanInfoHeader, byAlwaysOne) == 85);
static_assert(offsetof(tagScanInfoHeader, byLostVolumeVerified) == 93);
static_assert(offsetof(tagScanInfoHeader, byScanMode) == 97);
static_assert(offsetof(tagScanInfoHeader, dwSectorMultiplier) == 107);
static_assert(offsetof(tagScanInfoHeader, qwBytesFound) == 179);
static_assert(offsetof(tagScanInfoHeader, wDriveRecordCount) == 207);
static_assert(offsetof(tagScanInfoHeader, dwDevicePathLength) == 297);
static_assert(offsetof(tagScanInfoHeader, dwDisplayNameLength) == 301);
static_assert(offsetof(tagScanInfoHeader, szIdentity) == 305);
static_assert(offsetof(tagScanInfoHeader, szCompany) == 433);
static_assert(offsetof(tagScanInfoHeader, byEngineBuffer) == 561);
static_assert(offsetof(tagScanInfoHeader, wszDevicePath) == 1081);
static_assert(offsetof(tagScanInfoHeader, wszDisplayName) == 1337);
static_assert(offsetof(tagScanInfoHeader, byHfsVolumeHeader) == 1593);
static_assert(offsetof(tagScanInfoHeader, byHfsMasterDirectoryBlock) == 2105);
static_assert(offsetof(tagScanInfoHeader, byReserved2267) == 2267);

static_assert(sizeof(tagScanInfoDetails) == 1024, "details block is 1024 bytes");
static_assert(offsetof(tagScanInfoDetails, wszDisplayName) == 64);
static_assert(offsetof(tagScanInfoDetails, wKind) == 584);
static_assert(offsetof(tagScanInfoDetails, byDiskType) == 618);

namespace ScanInfoFormat {

// Where the parts of a file start.
constexpr std::size_t kHeaderBytes = sizeof(tagScanInfoHeader);
constexpr std::size_t kDriveRecordBytes = 2531;
constexpr std::size_t kDetailsBytes = sizeof(tagScanInfoDetails);
constexpr std::size_t kDriveRecordAt = kHeaderBytes;
constexpr std::size_t kDetailsAt = kDriveRecordAt + kDriveRecordBytes;
constexpr std::size_t kBodyAt = kDetailsAt + kDetailsBytes;
// Only this much of the header is handed to an engine's restore.
constexpr std::size_t kEngineHeaderBytes = 2267;

// Kinds at details offset 584.
constexpr uint16_t kKindScanInfo = 11;
constexpr uint16_t kKindLostVolume = 12;

// Engine codes at header offset 84.
constexpr uint8_t kEngineHfsPlus = 0;
constexpr uint8_t kEngineFat = 2;
constexpr uint8_t kEngineExFat = 3;
constexpr uint8_t kEngineNtfs = 4;
constexpr uint8_t kEngineApfs = 6;
constexpr uint8_t kEngineT2M1 = 7;

constexpr char kDataIdentity[] = "Zuderaz Talwick - Best Data Recovery Software";
constexpr char kPhotoIdentity[] = "Zuderaz Talwick - Best Phto Recovery Software";
constexpr char kCompanyLine[] = "(C) Zuderaz Information Systems Ltd";
// The line as files saved before its spelling was mended carry it; readers
// take either, so those files still load.
constexpr char kCompanyLineMisspelt[] = "(C) Zuderaz Information Sysytems Ltd";
static_assert(sizeof(kDataIdentity) == 46 && sizeof(kPhotoIdentity) == 46);
static_assert(sizeof(kCompanyLine) <= 37 && sizeof(kCompanyLineMisspelt) == 37);

// The identity text of an edition (32 photo, otherwise data).
constexpr const char* IdentityOf(unsigned int edition)
{
    return edition == 32 ? kPhotoIdentity : kDataIdentity;
}

// Engine-record sizes carried whole in the engine lists and tree nodes.
constexpr std::size_t kNodeRecordBytes = 151;   // tagNTDIR
constexpr std::size_t kHfsForkBytes = 168;
constexpr std::size_t kLocationBytes = 16;
constexpr std::size_t kRecord24Bytes = 24;
constexpr std::size_t kRecord18Bytes = 18;
constexpr std::size_t kRecord29Bytes = 29;
constexpr std::size_t kRecord32Bytes = 32;
constexpr std::size_t kHfsExtentBytes = 20;
constexpr std::size_t kApfsExtentBytes = 17;
// APFS and T2/M1: header field of the number of compression attributes that
// follow the extent entries, each a 32-bit entry id, a 32-bit length and the
// com.apple.decmpfs attribute's bytes. Files saved before they were kept
// hold 0 there, as every unused header byte.
constexpr unsigned kCompressionCountField = 24;
// Past what the engines' restores are handed: where the HFS+ volume whose
// blocks the result's HFS+ files name begins, when a deep scan placed it by
// a volume header away from the scanned volume's start (repartitioning
// moves volumes). The byte at kHfsPlacedField is 1 when the two 64-bit
// fields after it hold the place: sectors from the scanned volume's start
// to that volume's allocation block 0, and that volume's sector count (0:
// up to the scanned volume's end). Files saved before it was kept hold 0
// there, as every unused header byte, and read their blocks from the
// scanned start as before.
constexpr unsigned kHfsPlacedField = 2267;
constexpr unsigned kHfsPlacedStartField = 2268;
constexpr unsigned kHfsPlacedSectorsField = 2276;
// 1 when nothing proved where that volume begins (its headers gone, its
// files not placing it): its files are listed and not read. Files saved
// before it was kept hold 0.
constexpr unsigned kHfsStartUnprovedField = 2284;
constexpr std::size_t kMaxCompressionBytes = 65535;
// APFS and T2/M1: header field of the number of records kept beside the
// files that follow the compression attributes, what a save makes beside a
// file's bytes: each a 32-bit entry id and a kind byte, then
// - kKeptLinkTarget: a 32-bit length and a symbolic link's target path;
// - kKeptAttribute: a 16-bit name length, the attribute's name, a 32-bit
//   length and its value;
// - kKeptAttributeStream: the name as above, the 64-bit size of the data
//   stream that holds the value and its 64-bit extent count, then its
//   extents as the files' (holes as extents of block 0).
// Files saved before they were kept hold 0 there.
constexpr unsigned kKeptBesideCountField = 28;
// APFS and T2/M1: header byte that is 1 in files that hold that part, even
// empty; a file an earlier version saved holds 0, and its files reopen
// without their link targets, attributes and resource forks.
constexpr unsigned kKeptBesideMarkField = 40;
constexpr uint8_t kKeptLinkTarget = 1;
constexpr uint8_t kKeptAttribute = 2;
constexpr uint8_t kKeptAttributeStream = 3;
constexpr std::size_t kMaxKeptValueBytes = 65536;
constexpr std::size_t kMaxKeptNameBytes = 255;
// APFS and T2/M1: header field of a block size that the 16-bit one at 211
// cannot hold (64 KiB); 0 where that one holds it.
constexpr unsigned kWideBlockSizeField = 32;
// exFAT: header field of the sectors per cluster in 32 bits, beside the
// 16-bit one at 205 that cannot hold 65,536 (32 MiB clusters on 512-byte
// sectors); files saved before it was kept hold 0 there.
constexpr unsigned kWideSectorsPerClusterField = 48;
constexpr unsigned kMaxNameUnits = 255;

}  // namespace ScanInfoFormat
