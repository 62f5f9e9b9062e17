#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/results/tagNTDIR.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Places a marker byte pattern in a zeroed record at `offset` and checks that
// the field reads it back: proves the field sits at the offset stored files use.
template <typename Record, typename Field>
bool FieldAt(Field Record::*member, size_t offset)
{
    unsigned char bytes[sizeof(Record)] = {};
    for (size_t i = 0; i < sizeof(Field); ++i)
        bytes[offset + i] = static_cast<unsigned char>(0xA0 + i);
    Record record;
    std::memcpy(&record, bytes, sizeof(Record));
    Field field;
    std::memcpy(&field, &(record.*member), sizeof(Field));
    return std::memcmp(&field, bytes + offset, sizeof(Field)) == 0
           && reinterpret_cast<const unsigned char*>(&(record.*member)) - reinterpret_cast<const unsigned char*>(&record)
                  == static_cast<std::ptrdiff_t>(offset);
}

} // namespace

TEST(RecordLayout, RecordSizes)
{
    EXPECT_EQ(sizeof(tagDriveInfo), 2531u);
    EXPECT_EQ(sizeof(_APFSVolumeEntry), 357u);
    EXPECT_EQ(sizeof(tagNTDIR), 151u);
    EXPECT_EQ(sizeof(HFSCatalogInfo), 168u);
    EXPECT_EQ(sizeof(tagExtentInfo), 16u);
    EXPECT_EQ(sizeof(tagAppendHdrFile), 336u);
}

TEST(RecordLayout, DriveRecordFields)
{
    EXPECT_TRUE(FieldAt(&tagDriveInfo::wszDisplayName, 256));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::wszDevicePath, 1160));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::szVolumeIdentifier, 1832));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::llDiskSize, 1872));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::llStartSector, 1880));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::llSectorCount, 1896));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::dwDiskType, 1928));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::dwId, 1936));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::dwParentId, 1940));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::bFileSystem, 1965));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::bPartitionType, 1970));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::bSIPRestricted, 1977));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::wSectorsPerCluster, 1978));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::wRootEntries, 2008));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::llRootCluster, 2011));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::pAttachedData, 2019));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::bHardwareEncryption, 2149));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::dwAPFSContainer, 2153));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::dwSectorMultiplier, 2162));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::APFSVolumeEntry, 2166));
    EXPECT_TRUE(FieldAt(&tagDriveInfo::pNext, 2523));
    EXPECT_TRUE(FieldAt(&_APFSVolumeEntry::abyVolumeUuid, 136));
    EXPECT_TRUE(FieldAt(&_APFSVolumeEntry::wRole, 302));
    EXPECT_TRUE(FieldAt(&_APFSVolumeEntry::bEncrypted, 306));
    EXPECT_TRUE(FieldAt(&_APFSVolumeEntry::bFusionRole, 356));
}

TEST(RecordLayout, FoundEntryFields)
{
    EXPECT_TRUE(FieldAt(&tagNTDIR::llFileSize, 16));
    EXPECT_TRUE(FieldAt(&tagNTDIR::qwEntryId, 32));
    EXPECT_TRUE(FieldAt(&tagNTDIR::qwParentId, 40));
    EXPECT_TRUE(FieldAt(&tagNTDIR::qwExtensionId, 49));
    EXPECT_TRUE(FieldAt(&tagNTDIR::bEntryFlags, 59));
    EXPECT_TRUE(FieldAt(&tagNTDIR::qwModifyDate, 64));
    EXPECT_TRUE(FieldAt(&tagNTDIR::qwDataAreaStart, 96));
    EXPECT_TRUE(FieldAt(&tagNTDIR::bFileSystem, 108));
    EXPECT_TRUE(FieldAt(&tagNTDIR::bSpecificMatch, 113));
    EXPECT_TRUE(FieldAt(&tagNTDIR::bReserved114, 114));
    EXPECT_TRUE(FieldAt(&tagNTDIR::wSectorInCluster, 116));
    EXPECT_TRUE(FieldAt(&tagNTDIR::pName, 119));
    EXPECT_TRUE(FieldAt(&tagNTDIR::pTreeItem, 127));
    EXPECT_TRUE(FieldAt(&tagNTDIR::pHfsExtra, 135));
    EXPECT_TRUE(FieldAt(&tagNTDIR::pCarveExtra, 143));
}

TEST(RecordLayout, SignatureRecordFields)
{
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::szFileType, 16));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::dwFileTypeLen, 276));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::szExtension, 280));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::dwSignatureOffset, 300));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::bySignature, 305));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::byTypeId, 322));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::dwMaxSizeKB, 323));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::byGroup, 328));
    EXPECT_TRUE(FieldAt(&tagAppendHdrFile::dwListed, 329));
}

TEST(FsCodes, DriveCodesMapToEntryCodesAndEntriesToPreviewKinds)
{
    const struct
    {
        DriveFsCode drive;
        EntryFsCode entry;
    } map[] = {
        {DriveFsCode::HfsPlus, EntryFsCode::HfsPlus}, {DriveFsCode::Hfs, EntryFsCode::HfsPlus},
        {DriveFsCode::Fat, EntryFsCode::Fat},         {DriveFsCode::ExFat, EntryFsCode::ExFat},
        {DriveFsCode::Ntfs, EntryFsCode::Ntfs},       {DriveFsCode::Apfs, EntryFsCode::Apfs},
        {DriveFsCode::T2M1, EntryFsCode::T2M1},
    };
    for (const auto& m : map)
        EXPECT_EQ(EntryCodeForDrive(m.drive), m.entry);
    EXPECT_EQ(PreviewKindForEntry(EntryFsCode::Ntfs, false), PreviewKind::Ntfs);
    EXPECT_EQ(PreviewKindForEntry(EntryFsCode::HfsPlus, false), PreviewKind::HfsPlus);
    EXPECT_EQ(PreviewKindForEntry(EntryFsCode::None, true), PreviewKind::Optical);
    EXPECT_EQ(RawFolderId(RawFolderKind::Photos), 0x801E7D49u);
    EXPECT_EQ(RawFolderId(RawFolderKind::Others), 0x801E7D4Fu);
}
