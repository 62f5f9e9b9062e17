#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>

// A disk image is a raw copy of a range of sectors followed by this record as
// the file's last 565 bytes. Images made earlier must keep opening, so every
// offset is fixed.

#pragma pack(push, 1)
struct tagMediaImageTrailer
{
    uint64_t qwSectorCount;        // 0, byte order by bLittleEndian
    uint32_t dwMediaType;          // 8, byte order by bLittleEndian
    uint8_t byDriveName[128];      // 12, raw copy of the source's display name
    char szSignature[306];         // 140, 42 signature characters, then zeros
    uint8_t bFileSystem;           // 446
    uint32_t dwSectorSize;         // 447
    char16_t wszDate[32];          // 451, zero units after the text
    uint8_t bLittleEndian;         // 515
    uint64_t qwApfsBlockA;         // 516, record +2230
    uint64_t qwApfsBlockB;         // 524, record +2238
    uint64_t qwApfsBlocksInUse;    // 532, record +2214
    uint32_t dwApfsVolumeOid;      // 540, record +2182
    uint32_t dwApfsVolumeId;       // 544, record +2178
    uint8_t bApfsEncrypted;        // 548, record +2472
    uint64_t qwApfsSuperBlock;     // 549, record +2190
    uint8_t bHardwareEncryption;   // 557, record +2149
    uint8_t byReserved[7];         // 558
};
#pragma pack(pop)

static_assert(sizeof(tagMediaImageTrailer) == 565, "image trailer is 565 bytes");
static_assert(offsetof(tagMediaImageTrailer, dwMediaType) == 8);
static_assert(offsetof(tagMediaImageTrailer, byDriveName) == 12);
static_assert(offsetof(tagMediaImageTrailer, szSignature) == 140);
static_assert(offsetof(tagMediaImageTrailer, bFileSystem) == 446);
static_assert(offsetof(tagMediaImageTrailer, dwSectorSize) == 447);
static_assert(offsetof(tagMediaImageTrailer, wszDate) == 451);
static_assert(offsetof(tagMediaImageTrailer, bLittleEndian) == 515);
static_assert(offsetof(tagMediaImageTrailer, qwApfsBlockA) == 516);
static_assert(offsetof(tagMediaImageTrailer, qwApfsBlockB) == 524);
static_assert(offsetof(tagMediaImageTrailer, qwApfsBlocksInUse) == 532);
static_assert(offsetof(tagMediaImageTrailer, dwApfsVolumeOid) == 540);
static_assert(offsetof(tagMediaImageTrailer, dwApfsVolumeId) == 544);
static_assert(offsetof(tagMediaImageTrailer, bApfsEncrypted) == 548);
static_assert(offsetof(tagMediaImageTrailer, qwApfsSuperBlock) == 549);
static_assert(offsetof(tagMediaImageTrailer, bHardwareEncryption) == 557);
static_assert(offsetof(tagMediaImageTrailer, byReserved) == 558);

constexpr int kImageTrailerSize = static_cast<int>(sizeof(tagMediaImageTrailer));
constexpr int kImageSignatureLength = 42;

// The edition's 42 signature characters (16 data, 32 photo).
const char* ImageSignature(unsigned char edition);
// The source kind written at offset 8.
uint32_t MediaTypeOf(const tagDriveInfo& drive);
// "2024/3/7 Thu 09:05:41": no leading zeros in the date, the locale's short
// day name, two-digit time.
QString ImageDateText(const QDateTime& when);

// The trailer of `sectors` copied sectors of `drive`.
// Numbers are in this host's byte order, which byte 515 records.
tagMediaImageTrailer MakeImageTrailer(const tagDriveInfo& drive, uint64_t sectors, unsigned char edition,
                                      const QDateTime& when);

// How a reader takes a file as an image of the running edition.
enum class TrailerCheck {
    NotOpenable,   // no such file, or its name does not end in ".dmg"
    OtherEdition,  // no trailer, or another edition's signature
    Accepted,
};

struct ImageTrailerFacts
{
    tagMediaImageTrailer trailer{};  // sector count and media type in host order
    long long bodyBytes = 0;         // the file's length before the trailer
};

// Checks the last 565 bytes of a file of `fileBytes` bytes; `bytes` holds them
// (fewer when the file is shorter). Converts the two ordered fields.
TrailerCheck DecodeImageTrailer(const unsigned char* bytes, long long fileBytes, unsigned char edition,
                                ImageTrailerFacts* facts);
// Opens the file read-only, reads its trailer and checks it.
TrailerCheck ReadImageTrailer(const QString& path, unsigned char edition, ImageTrailerFacts* facts);

// The bytes of the imaged area a scan may read: sector count x sector size
// (rounded down to 512), never more than the body the file really holds.
long long ImageAreaBytes(const ImageTrailerFacts& facts);
