#pragma once

#include <cstdint>

// The file-system codes in use. They are three distinct sets and must not be
// mixed: the code of a selected drive picks the scan thread, the code of a found
// entry says which engine made it, and a preview request names its reader.

// tagDriveInfo::bFileSystem.
enum class DriveFsCode : uint8_t {
    HfsPlus = 0,   // HFS+ or HFSX, also "not recognised"
    Hfs = 1,       // classic HFS, scanned by the HFS+ engine
    Fat = 2,
    ExFat = 3,
    Ntfs = 4,
    Apfs = 6,
    T2M1 = 7,
};

// tagNTDIR::bFileSystem.
enum class EntryFsCode : uint8_t {
    None = 0,      // roots, optical entries
    Fat = 1,
    Ntfs = 2,
    ExFat = 3,
    HfsPlus = 5,
    Apfs = 6,
    T2M1 = 7,
};

// Kind of a preview request.
enum class PreviewKind : uint8_t {
    None = 0,
    Fat = 1,
    Ntfs = 2,
    ExFat = 3,
    Optical = 4,
    HfsPlus = 5,
    Apfs = 6,
    T2M1 = 7,
};

// tagDriveInfo::dwDiskType: disks, then the kinds of disk image (all 5 or higher).
enum class DiskType : uint32_t {
    Other = 0,
    BlockStorage = 1,
    CD = 2,
    DVD = 4,
    ImageFixedDisk = 5,
    ImageOptical = 6,
    ImageSingleVolume = 7,
    ImageRemovableDisk = 8,
    ImageIPodDisk = 9,
    ImageIPodVolume = 16,
};

// tagDriveInfo::dwVolumeKind.
enum class VolumeKind : uint32_t {
    Ordinary = 0,
    Lost = 1,            // added by the lost-volume search
    FoundInImage = 2,    // found inside a disk or an image
};

// The entry code that an engine writes for the drive it scans.
constexpr EntryFsCode EntryCodeForDrive(DriveFsCode drive)
{
    switch (drive) {
    case DriveFsCode::HfsPlus:
    case DriveFsCode::Hfs: return EntryFsCode::HfsPlus;
    case DriveFsCode::Fat: return EntryFsCode::Fat;
    case DriveFsCode::ExFat: return EntryFsCode::ExFat;
    case DriveFsCode::Ntfs: return EntryFsCode::Ntfs;
    case DriveFsCode::Apfs: return EntryFsCode::Apfs;
    case DriveFsCode::T2M1: return EntryFsCode::T2M1;
    }
    return EntryFsCode::None;
}

// The preview reader for a found entry; optical entries are told apart by the
// optical-source flag, not by their code.
constexpr PreviewKind PreviewKindForEntry(EntryFsCode entry, bool opticalSource)
{
    if (opticalSource)
        return PreviewKind::Optical;
    return static_cast<PreviewKind>(static_cast<uint8_t>(entry));
}
