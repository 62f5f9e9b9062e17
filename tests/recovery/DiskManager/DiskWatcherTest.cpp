#include "recovery/DiskManager/DiskWatcher.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "platform/disk/DiskFacts.h"
#include "tests/support/TestDiskNames.h"
#include "tests/support/TestTree.h"
#include "tests/support/WaitFor.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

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

// A disk image written again in place (a new file renamed over the old one,
// as a tool that formats it does) is one change of the machine's disks: the
// list is asked to be built once for it, not once for the disk that went and
// once more for the one that came.
TEST(DiskWatcher, OneDiskChangeAsksForOneRebuild)
{
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("machine"));
    tree.Write(QStringLiteral("machine/a.img"), QByteArray(64 * 1024, '\0'));
    tree.Write(QStringLiteral("machine/b.img"), QByteArray(32 * 1024, '\0'));
    DiskFacts::SetImageFolder(folder);
    FreeDriveList();
    std::atomic<int> requests{0};
    const QMetaObject::Connection counting = QObject::connect(
        &m_driveInsertEjectInfo, &DriveInsertEjectInfo::OnDriveRefresh, [&requests] { ++requests; });
    {
        QAutoRefreshDriveThread watcher;
        watcher.start();
        // The disks present at start are one request.
        ASSERT_TRUE(WaitFor([&requests] { return requests >= 1; }, 10000));
        WaitFor([] { return false; }, 300);
        ASSERT_EQ(requests, 1);

        const QString written = tree.Write(QStringLiteral("new.img"), QByteArray(128 * 1024, '\1'));
        // Renamed over the old file in one step, as rename(2) does.
        ASSERT_EQ(std::rename(QFile::encodeName(written).constData(),
                              QFile::encodeName(folder + QStringLiteral("/a.img")).constData()),
                  0);
        ASSERT_TRUE(WaitFor([&requests] { return requests >= 2; }, 10000));
        // Later looks at the folder find nothing more to report.
        WaitFor([] { return false; }, 1000);
        EXPECT_EQ(requests, 2);
    }
    QObject::disconnect(counting);
    DiskFacts::SetImageFolder(QString());
}
