/*
 * Builds and reads the fixed-size trailer at the end of an image file. MakeImageTrailer fills it
 * from a drive record in the host's byte order. ReadImageTrailer loads the last bytes of a file,
 * and DecodeImageTrailer accepts them only with the signature of the given edition. ImageAreaBytes
 * then tells from the accepted facts how much of the file is disk data. Signatures, field layout
 * and byte-order flag must stay as they are, or images already made are refused or misread.
 */
#include "recovery/imaging/MediaImageTrailer.h"

#include "recovery/core/FsCodes.h"

#include <QLocale>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr char kDataSignature[] = "MEDIAIMAGEUSINGZUDERAZTALWICKMACDATARECVRY";
constexpr char kPhotoSignature[] = "MEDIAIMAGEUSINGZUDERAZTALWICKMACPHTORECVRY";
// The extra one is the terminating zero, which is neither written to the trailer nor compared.
static_assert(sizeof(kDataSignature) == kImageSignatureLength + 1);
static_assert(sizeof(kPhotoSignature) == kImageSignatureLength + 1);

constexpr bool kLittleEndianHost = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;

template <typename Number>
Number Ordered(const unsigned char* bytes, bool littleEndian)
{
    return littleEndian ? qFromLittleEndian<Number>(bytes) : qFromBigEndian<Number>(bytes);
}

} // namespace

const char* ImageSignature(unsigned char edition)
{
    // Every edition number other than 32 shares the data signature.
    return edition == 32 ? kPhotoSignature : kDataSignature;
}

uint32_t MediaTypeOf(const tagDriveInfo& drive)
{
    if (drive.dwParentId != 0)
        return drive.bIPod == 1 ? static_cast<uint32_t>(DiskType::ImageIPodVolume)
                                : static_cast<uint32_t>(DiskType::ImageSingleVolume);
    // Tested before the iPod flag, so a disk that is not removable counts as fixed whatever bIPod
    // says.
    if (drive.bRemovable == 0)
        return static_cast<uint32_t>(DiskType::ImageFixedDisk);
    return drive.bIPod == 1 ? static_cast<uint32_t>(DiskType::ImageIPodDisk)
                            : static_cast<uint32_t>(DiskType::ImageRemovableDisk);
}

QString ImageDateText(const QDateTime& when)
{
    // Month and day are not padded while the time is: month 3, day 5 and nine o'clock give "3/5"
    // and "09:00:00". The day name follows the system's locale, so the text is for display, not
    // for parsing.
    const QDate date = when.date();
    return QStringLiteral("%1/%2/%3 %4 %5")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(QLocale::system().dayName(date.dayOfWeek(), QLocale::ShortFormat),
             when.time().toString(QStringLiteral("HH:mm:ss")));
}

tagMediaImageTrailer MakeImageTrailer(const tagDriveInfo& drive, uint64_t sectors, unsigned char edition,
                                      const QDateTime& when)
{
    tagMediaImageTrailer trailer;
    // Zeroing gives the padding and unset fields a fixed content, and ends a date shorter than 32
    // units with a zero.
    memset(&trailer, 0, sizeof trailer);
    trailer.qwSectorCount = sectors;
    trailer.dwMediaType = MediaTypeOf(drive);
    memcpy(trailer.byDriveName, drive.wszDisplayName, sizeof trailer.byDriveName);
    memcpy(trailer.szSignature, ImageSignature(edition), kImageSignatureLength);
    trailer.bFileSystem = drive.bFileSystem;
    // A multiplier of 0 counts as 1: 0 gives 512 bytes and 8 gives 4096. DecodeImageTrailer
    // accepts only 512, 1024, 2048 and 4096.
    trailer.dwSectorSize = (drive.dwSectorMultiplier == 0 ? 1u : drive.dwSectorMultiplier) * 512u;
    // Cut to the field's 32 units; each takes two bytes, hence the doubled size in the copy.
    const QString date = ImageDateText(when).left(32);
    memcpy(trailer.wszDate, date.utf16(), static_cast<size_t>(date.size()) * 2);
    trailer.bLittleEndian = kLittleEndianHost ? 1 : 0;
    const _APFSVolumeEntry& apfs = drive.APFSVolumeEntry;
    trailer.qwApfsBlockA = apfs.qwOmapOid;
    trailer.qwApfsBlockB = apfs.qwRootTreeOid;
    trailer.qwApfsBlocksInUse = apfs.qwAllocBlocks;
    trailer.dwApfsVolumeOid = apfs.dwVolumeOid;
    trailer.dwApfsVolumeId = apfs.dwVolumeIndex;
    trailer.bApfsEncrypted = apfs.bEncrypted;
    trailer.qwApfsSuperBlock = apfs.qwVolumeSuperBlock;
    trailer.bHardwareEncryption = drive.bHardwareEncryption;
    return trailer;
}

// `bytes` points at the trailer, not at the start of the file. OtherEdition also stands for a
// missing or damaged trailer. On a refusal facts->trailer may already be overwritten, while
// bodyBytes is set only on acceptance.
TrailerCheck DecodeImageTrailer(const unsigned char* bytes, long long fileBytes, unsigned char edition,
                                ImageTrailerFacts* facts)
{
    // A file shorter than the trailer holds none: nothing of it is taken.
    if (fileBytes < kImageTrailerSize)
        return TrailerCheck::OtherEdition;
    tagMediaImageTrailer& trailer = facts->trailer;
    memcpy(&trailer, bytes, sizeof trailer);
    if (memcmp(trailer.szSignature, ImageSignature(edition), kImageSignatureLength) != 0)
        return TrailerCheck::OtherEdition;
    // Only these two follow the byte-order flag; every other number is taken
    // as stored.
    const bool littleEndian = trailer.bLittleEndian == 1;
    // Taken from the raw bytes again, since the copied fields were read in the host's order.
    trailer.qwSectorCount = Ordered<quint64>(bytes + offsetof(tagMediaImageTrailer, qwSectorCount), littleEndian);
    trailer.dwMediaType = Ordered<quint32>(bytes + offsetof(tagMediaImageTrailer, dwMediaType), littleEndian);
    // The copy thread writes the sector size of a real disk; any other value
    // is a damaged trailer, and the volume walk would size its reads by it.
    const quint32 sectorSize = trailer.dwSectorSize;
    if (sectorSize != 512 && sectorSize != 1024 && sectorSize != 2048 && sectorSize != 4096)
        return TrailerCheck::OtherEdition;
    facts->bodyBytes = fileBytes - kImageTrailerSize;
    return TrailerCheck::Accepted;
}

TrailerCheck ReadImageTrailer(const QString& path, unsigned char edition, ImageTrailerFacts* facts)
{
    if (!path.endsWith(QLatin1String(".dmg"), Qt::CaseSensitive))
        return TrailerCheck::NotOpenable;
    const int fd = open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (fd == -1)
        return TrailerCheck::NotOpenable;
    struct stat info {};
    unsigned char bytes[kImageTrailerSize] = {};
    long long fileBytes = 0;
    if (fstat(fd, &info) == 0)
        fileBytes = info.st_size;
    // A failed or short read sets the size to 0, as a failed fstat leaves it, and
    // DecodeImageTrailer then refuses the file as too short.
    if (fileBytes >= kImageTrailerSize
        && pread(fd, bytes, sizeof bytes, static_cast<off_t>(fileBytes - kImageTrailerSize)) != kImageTrailerSize)
        fileBytes = 0;
    close(fd);
    return DecodeImageTrailer(bytes, fileBytes, edition, facts);
}

long long ImageAreaBytes(const ImageTrailerFacts& facts)
{
    // Rounded down to a multiple of 512; a size below 512 becomes 0 and the result is 0 bytes.
    const uint64_t unit = facts.trailer.dwSectorSize / 512u * 512u;
    const uint64_t sectors = facts.trailer.qwSectorCount;
    // A count that would overflow, or claims more than the body, is cut to
    // the body: a scan must never read the trailer or past the file as disk data.
    const uint64_t body = static_cast<uint64_t>(facts.bodyBytes);
    // Dividing the body avoids the overflow a product could have. With a body of 10000 bytes and
    // 4096-byte sectors, 2 sectors fit: a count of 5 is cut to 8192 bytes.
    if (unit != 0 && sectors > body / unit)
        return static_cast<long long>(body / unit * unit);
    return static_cast<long long>(sectors * unit);
}
