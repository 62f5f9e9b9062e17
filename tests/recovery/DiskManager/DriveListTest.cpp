/*
 * Checks the globally kept linked lists of drive records, side records and found volumes: how
 * records are chained, how a record finds its parent, and that freeing resets both ends. The lists
 * outlive a test, so each test frees what it appended, and expectations about order or position
 * hold only if a list starts out empty.
 */
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/FoundVolume.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

tagDriveInfo* MakeRecord(uint32_t parent)
{
    auto* record = NewListRecord<tagDriveInfo>();
    // Ids come from a running global counter, so a test that expects fixed ids must set dwGlobalId
    // first.
    record->dwId = dwGlobalId++;
    record->dwParentId = parent;
    return record;
}

TEST(DriveList, IdsFollowCreationAndFreeingReachesEveryRecord)
{
    FreeDriveList();
    dwGlobalId = 1;
    tagDriveInfo* disk1 = MakeRecord(0);
    tagDriveInfo* disk2 = MakeRecord(0);
    AppendListRecord(pDriveListStart, pDriveListEnd, disk1);
    AppendListRecord(pDriveListStart, pDriveListEnd, disk2);
    // The two disks took ids 1 and 2, so these children become 3 and 4 under disk 1, 5 and 6 under
    // disk 2, and the lost record gets 7.
    for (uint32_t parent : {1u, 1u, 2u, 2u})
        AppendToDriveList(MakeRecord(parent));
    tagDriveInfo* lost = MakeRecord(2);
    lost->dwVolumeKind = 1;
    lost->pAttachedData = static_cast<uint32_t*>(calloc(4, sizeof(uint32_t)));
    AppendToDriveList(lost);

    EXPECT_EQ(pDriveListEnd, disk2); // the last disk, not the end of the list
    QList<uint32_t> ids;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext)
        ids << record->dwId;
    EXPECT_EQ(ids, (QList<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(FindParentDrive(lost), disk2);

    FreeDriveList(); // the sanitizer reports any record left behind
    EXPECT_EQ(pDriveListStart, nullptr);
    EXPECT_EQ(pDriveListEnd, nullptr);
}

TEST(DriveList, SideListsAndFoundVolumesAreFreedWhole)
{
    for (int i = 0; i < 3; ++i) {
        AppendListRecord(pAPFS_DRIVEStart, pAPFS_DRIVEEnd, NewListRecord<tagAPFSDrive>());
        AppendListRecord(pMBRStart, pMBREnd, NewListRecord<tagMBRIdentifier>());
        AppendFoundVolume();
    }
    // Copies: the packed records' links cannot be bound to references.
    const tagAPFSDrive* thirdDrive = pAPFS_DRIVEStart->pNext->pNext;
    // Three appends put the third volume two links from the start, which must also be the end
    // pointer.
    const tagFoundVolume* thirdVolume = StartEfs->pNext->pNext;
    EXPECT_EQ(thirdDrive, pAPFS_DRIVEEnd);
    EXPECT_EQ(thirdVolume, Efs);
    FreeList(pAPFS_DRIVEStart, pAPFS_DRIVEEnd);
    FreeList(pMBRStart, pMBREnd);
    FreeFoundVolumes();
    EXPECT_EQ(pAPFS_DRIVEStart, nullptr);
    EXPECT_EQ(pMBREnd, nullptr);
    EXPECT_EQ(StartEfs, nullptr);
    EXPECT_EQ(Efs, nullptr);
}

TEST(FoundVolume, NamesAreCutTo64Units)
{
    tagFoundVolume* volume = AppendFoundVolume();
    SetFoundVolumeName(volume, QString(80, QLatin1Char('x')));
    EXPECT_EQ(FoundVolumeName(volume).size(), 64);
    // A shorter name after the cut one must not keep any of the earlier x characters.
    SetFoundVolumeName(volume, QStringLiteral("Drive 1"));
    EXPECT_EQ(FoundVolumeName(volume), QStringLiteral("Drive 1"));
    FreeFoundVolumes();
}

} // namespace
