/*
 * Checks the trailer of a disk-image file, builds a drive record from it and puts that record into
 * the global drive list, followed by the volumes found inside when the image is of a whole disk.
 * Replacing and appending share the same order: check the file, fill a record, give it an id from
 * dwGlobalId, append it, then walk its volumes. ImageVolumeRows makes the same walk over a
 * temporary record and frees what it finds, so the list stays untouched. Records are matched to
 * their file by device path.
 */
#include "recovery/imaging/ImageRecord.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The texts here are looked up under this one translation context, whichever window asks for them.
const char* kContext = "LoadImageWindow";

QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// Compared as plain numbers, since the code is read from a file and may match no DiskType at all.
bool IsImageMedia(uint32_t code, std::initializer_list<DiskType> kinds)
{
    for (DiskType kind : kinds) {
        if (code == static_cast<uint32_t>(kind))
            return true;
    }
    return false;
}

// The new record has no id and is in no list yet; the caller sees to both, and must expect null
// when no record could be made.
tagDriveInfo* NewImageRecord(const QString& path, const ImageTrailerFacts& facts)
{
    auto* record = NewListRecord<tagDriveInfo>();
    if (record)
        FillImageRecord(record, path, facts);
    return record;
}

} // namespace

QString ImageRefusal(TrailerCheck check, unsigned char edition)
{
    switch (check) {
    case TrailerCheck::NotOpenable:
        return Tr("Undefined Image Format.");
    case TrailerCheck::OtherEdition:
        return edition == 32 ? Tr("Image is not created by Zuderaz Photo Recovery")
                             : Tr("Image is not created by Zuderaz Data Recovery");
    case TrailerCheck::Accepted:
        break;
    }
    return QString();
}

QString ImagePathTooLongMessage()
{
    return Tr("The path of this image is too long. Move the image to a folder with a shorter path.");
}

void FillImageRecord(tagDriveInfo* record, const QString& path, const ImageTrailerFacts& facts)
{
    const tagMediaImageTrailer& trailer = facts.trailer;
    record->dwNameLength = PutUtf16(record->wszDisplayName, 128, path);
    // CheckImageForOpening has already refused paths above this limit, so the path is held whole.
    // Later lookups compare it with the full path and would miss a shortened one.
    record->dwDevicePathLength = PutUtf16(record->wszDevicePath, kMaxImagePathUnits, path);
    memcpy(record->wszImageDate, trailer.wszDate, sizeof record->wszImageDate);
    record->dwDiskType = trailer.dwMediaType;
    record->dwParentId = 0;
    record->bFileSystem = trailer.bFileSystem;
    // A sector size of 4096 gives 8, and 1,048,576 bytes of image then count as 256 sectors. Sizes
    // below 512, zero included, give 1, which also keeps the division for llSectorCount from
    // dividing by zero.
    record->dwSectorMultiplier = trailer.dwSectorSize < 512 ? 1u : trailer.dwSectorSize / 512u;
    record->llDiskSize = ImageAreaBytes(facts);
    record->llSectorCount = record->llDiskSize / (static_cast<long long>(record->dwSectorMultiplier) * 512);
    record->bHardwareEncryption = trailer.bHardwareEncryption;
    record->bIPod = IsImageMedia(trailer.dwMediaType, {DiskType::ImageIPodVolume, DiskType::ImageIPodDisk}) ? 1 : 0;
    if (trailer.bFileSystem == static_cast<uint8_t>(DriveFsCode::Apfs)) {
        _APFSVolumeEntry& apfs = record->APFSVolumeEntry;
        apfs.qwOmapOid = trailer.qwApfsBlockA;
        apfs.qwRootTreeOid = trailer.qwApfsBlockB;
        apfs.qwAllocBlocks = trailer.qwApfsBlocksInUse;
        apfs.dwVolumeOid = trailer.dwApfsVolumeOid;
        apfs.dwVolumeIndex = trailer.dwApfsVolumeId;
        apfs.qwVolumeSuperBlock = trailer.qwApfsSuperBlock;
        apfs.bEncrypted = trailer.bApfsEncrypted;
        record->bFileVault = trailer.bApfsEncrypted;
    }
    if (trailer.dwMediaType == static_cast<uint32_t>(DiskType::ImageSingleVolume)) {
        record->llStartSector = 0;
        record->llHFSBaseSector = 2;
    }
}

// The parent test keeps out the volumes found inside an image, whatever disk type they carry.
// Images of a single volume or an iPod volume are not whole disks either.
bool IsWholeDiskImage(const tagDriveInfo& record)
{
    return record.dwParentId == 0
           && IsImageMedia(record.dwDiskType,
                           {DiskType::ImageFixedDisk, DiskType::ImageRemovableDisk, DiskType::ImageIPodDisk});
}

bool CheckImageForOpening(const QString& path, ImageTrailerFacts* facts)
{
    // Counted in UTF-16 units: 64 pass, 65 are refused before the file is read, and facts then
    // stays unfilled.
    if (path.size() > kMaxImagePathUnits) {
        pApp.ShowMessage(3, ImagePathTooLongMessage(), 1);
        return false;
    }
    const TrailerCheck check = ReadImageTrailer(path, pApp.m_nEdition, facts);
    if (check == TrailerCheck::Accepted)
        return true;
    pApp.ShowMessage(3, ImageRefusal(check, pApp.m_nEdition), 1);
    return false;
}

tagDriveInfo* ReplaceDriveListByImage(const QString& path, bool searchVolumes)
{
    ImageTrailerFacts facts;
    // Checked before anything is freed, so a refused file leaves the old list, the ids and the
    // chosen drive as they were.
    if (!CheckImageForOpening(path, &facts))
        return nullptr;
    // Every pointer into the old list dies with it.
    FreeDriveList();
    MarkDriveListReplaced();
    pApp.m_pCurrentDrive = nullptr;
    // Numbering can restart because no old record remains; the image takes 1 and its volumes
    // follow.
    dwGlobalId = 1;
    tagDriveInfo* image = NewImageRecord(path, facts);
    if (!image)
        return nullptr;
    image->dwId = dwGlobalId++;
    AppendToDriveList(image);
    if (searchVolumes && IsWholeDiskImage(*image))
        SearchImageVolumes(image);
    return image;
}

tagDriveInfo* AppendImageToDriveList(const QString& path)
{
    ImageTrailerFacts facts;
    if (!CheckImageForOpening(path, &facts))
        return nullptr;
    tagDriveInfo* image = NewImageRecord(path, facts);
    if (!image)
        return nullptr;
    // The counter runs on from the records already listed, so ids stay distinct. It is set before
    // the volume search, whose records name it as their parent.
    image->dwId = dwGlobalId++;
    // No volume walk follows for a single-volume image, so its file-system name is set here from
    // the trailer's code; a code not listed below is shown as HFS+.
    if (image->dwDiskType == static_cast<uint32_t>(DiskType::ImageSingleVolume)) {
        const char* name = "HFS+";
        switch (static_cast<DriveFsCode>(image->bFileSystem)) {
        case DriveFsCode::Fat: name = "FAT32"; break;
        case DriveFsCode::ExFat: name = "ExFAT"; break;
        case DriveFsCode::Ntfs: name = "NTFS"; break;
        case DriveFsCode::Apfs:
        case DriveFsCode::T2M1: name = "APFS"; break;
        default: break;
        }
        PutLatin1(image->szFileSystemName, sizeof image->szFileSystemName - 1, QString::fromLatin1(name));
    }
    AppendToDriveList(image);
    if (IsWholeDiskImage(*image))
        SearchImageVolumes(image);
    return image;
}

namespace {

// The volume records of an image record, in a list of their own.
tagDriveInfo* WalkImage(tagDriveInfo* image)
{
    GetVol search;
    search.SearchVolumeStandard(image);
    tagDriveInfo* volumes = search.pVolumeListStart;
    // The caller owns the records from here on, so the local search object must let go of them
    // before it ends.
    search.pVolumeListStart = search.pVolumeListEnd = nullptr;
    // A volume reaching past the imaged area (a narrowed copy) is cut at its
    // end: what lies behind is the trailer, not disk data.
    const unsigned long long imageSectors =
        image->llSectorCount > 0 ? static_cast<unsigned long long>(image->llSectorCount) : 0;
    for (tagDriveInfo* volume = volumes; volume; volume = volume->pNext) {
        // An MBR entry's type byte tells the FAT width (0x0B and 0x0C FAT32;
        // 0x04, 0x06 and 0x0E FAT16), which the listing shows.
        if (volume->bFileSystem == static_cast<uint8_t>(DriveFsCode::Fat) && volume->bMapKind == 3) {
            const uint8_t type = volume->bPartitionType;
            if (type == 0x0B || type == 0x0C)
                SetFileSystemName(volume, "FAT32");
            else if (type == 0x04 || type == 0x06 || type == 0x0E)
                SetFileSystemName(volume, "FAT16");
        }
        // Compared unsigned: a start a table gives past any signed count
        // still lies past the image.
        const unsigned long long start = volume->llStartSector;
        // With 1000 sectors in the image, a volume at 900 with 200 sectors is cut to 100, and one
        // at 1000 or later stays listed with 0. Testing the start first keeps the subtraction from
        // wrapping.
        if (start >= imageSectors)
            volume->llSectorCount = 0;
        else if (volume->llSectorCount > static_cast<long long>(imageSectors - start))
            volume->llSectorCount = static_cast<long long>(imageSectors - start);
    }
    return volumes;
}

} // namespace

void SearchImageVolumes(tagDriveInfo* image)
{
    tagDriveInfo* volume = WalkImage(image);
    while (volume) {
        // Read before the append, which may relink the record.
        tagDriveInfo* next = volume->pNext;
        AppendToDriveList(volume);
        volume = next;
    }
}

QList<ImageVolumeRow> ImageVolumeRows(const QString& path, const ImageTrailerFacts& facts)
{
    QList<ImageVolumeRow> rows;
    tagDriveInfo image;
    // FillImageRecord sets only some fields, the APFS values only for APFS, so the rest must start
    // at zero.
    memset(&image, 0, sizeof image);
    FillImageRecord(&image, path, facts);
    if (!IsWholeDiskImage(image))
        return rows;
    // The walk numbers its records from the drive list's counter; a listing
    // leaves that counter as it was.
    const uint32_t nextId = dwGlobalId;
    tagDriveInfo* volume = WalkImage(&image);
    dwGlobalId = nextId;
    while (volume) {
        ImageVolumeRow row;
        row.name = Utf16Text(volume->wszDisplayName, volume->dwNameLength, 128);
        row.fileSystem = Latin1Text(volume->szFileSystemName, sizeof volume->szFileSystemName);
        row.sizeText = Latin1Text(volume->szSizeText, sizeof volume->szSizeText);
        // Start sector, file-system code and the two APFS values are what FindImageVolume takes to
        // find this volume's record in the list later.
        row.startSector = static_cast<long long>(volume->llStartSector);
        row.sectorCount = volume->llSectorCount;
        row.fsCode = volume->bFileSystem;
        row.apfsA = volume->APFSVolumeEntry.dwVolumeOid;
        row.apfsB = volume->APFSVolumeEntry.dwVolumeIndex;
        rows << row;
        tagDriveInfo* next = volume->pNext;
        // The row holds its own copies by now, and the next pointer was saved first.
        free(volume);
        volume = next;
    }
    return rows;
}

tagDriveInfo* FindImageVolume(const QString& path, long long startSector, unsigned int fsCode, unsigned int apfsA,
                              unsigned int apfsB)
{
    // The first match wins. Image records are skipped by their zero parent id, as one could match
    // on start sector too. APFS volumes of one container can share a start sector, so their two
    // ids decide.
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId == 0 || ImagePathOf(*record) != path)
            continue;
        if (static_cast<long long>(record->llStartSector) != startSector)
            continue;
        if (fsCode == static_cast<unsigned int>(DriveFsCode::Apfs)
            && (record->APFSVolumeEntry.dwVolumeOid != apfsA || record->APFSVolumeEntry.dwVolumeIndex != apfsB))
            continue;
        return record;
    }
    return nullptr;
}

// Volume records give the path of the image they lie in, which lets callers match both kinds by
// file.
QString ImagePathOf(const tagDriveInfo& record)
{
    return DevicePathText(&record);
}
