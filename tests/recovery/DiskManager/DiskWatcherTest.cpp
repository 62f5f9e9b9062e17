#include "recovery/DiskManager/DiskWatcher.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "tests/support/TestDiskNames.h"


#include <gtest/gtest.h>

TEST(DiskWatcher, RefreshIsRefusedWhileTheListIsInUse)
{
    struct Counter
    {
        int value = 0;
        int count() const { return value; }
    } requests;
    const QMetaObject::Connection counting = QObject::connect(
        &m_driveInsertEjectInfo, &DriveInsertEjectInfo::OnDriveRefresh, [&requests] { ++requests.value; });
    FreeDriveList();

    OnDiskInserted(QStringLiteral("disk2"));
    OnDiskEjected(QString());
    EXPECT_EQ(requests.count(), 2);

    // A name holding "null" is no report at all.
    OnDiskInserted(QStringLiteral("disk(null)"));
    EXPECT_EQ(requests.count(), 2);

    std::atomic<bool>* const flags[] = {&pApp.m_bScanSessionOpen, &pApp.m_bImagePageOpen, &pApp.m_bCDReadStarted};
    for (std::atomic<bool>* flag : flags) {
        *flag = true;
        OnDiskInserted(QStringLiteral("disk2"));
        *flag = false;
    }
    pApp.m_bThreadBusy = 1;
    OnDiskInserted(QStringLiteral("disk2"));
    pApp.m_bThreadBusy = 0;
    EXPECT_EQ(requests.count(), 2);

    // A volume found by the lost-volume search would be lost by a rebuild.
    auto* disk = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    disk->dwId = 1;
    auto* lost = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    lost->dwId = 2;
    lost->dwParentId = 1;
    lost->dwVolumeKind = 1;
    AppendToDriveList(disk);
    AppendToDriveList(lost);
    OnDiskInserted(QStringLiteral("disk2"));
    EXPECT_EQ(requests.count(), 2);
    lost->dwVolumeKind = 2;
    OnDiskInserted(QStringLiteral("disk2"));
    EXPECT_EQ(requests.count(), 3);
    FreeDriveList();
    QObject::disconnect(counting);
}

TEST(DriveListBuild, EachBuildReplacesTheOpticalObject)
{
    const NoMachineDisks noMachineDisks;
    const unsigned long long before = DriveListGeneration();
    BuildDriveList();
    CCDInfo* first = pApp.m_pCDInfo;
    ASSERT_NE(first, nullptr);
    BuildDriveList();
    EXPECT_NE(pApp.m_pCDInfo, nullptr);
    EXPECT_EQ(DriveListGeneration(), before + 2);
}
