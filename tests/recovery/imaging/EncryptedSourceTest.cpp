// Encrypted sources in the Create Image window: a whole disk that carries an
// encrypted volume is not imaged as a whole, and a locked logical volume is
// refused with the reason on a system without Core Storage.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Disk 1 (/dev/rdisk1) with one volume shaped by `shape`, and disk 10 beside it.
tagDriveInfo* ListWithVolume(const std::function<void(tagDriveInfo&)>& shape)
{
    FreeDriveList();
    tagDriveInfo* disk = AppendDriveRecord(1, 0, QStringLiteral("/dev/rdisk1"), QStringLiteral("Disk One"));
    AppendDriveRecord(2, 0, QStringLiteral("/dev/rdisk10"), QStringLiteral("Disk Ten"));
    tagDriveInfo* volume = AppendDriveRecord(3, 1, QStringLiteral("/dev/rdisk1"), QStringLiteral("Volume"));
    shape(*volume);
    return disk;
}

void LockedLogical(tagDriveInfo& v)
{
    v.bCoreStorage = 1;
    v.bLogicalVolumeAttached = 0;
}

void UnlockedLogicalOn(tagDriveInfo& v, const char* physical)
{
    v.bCoreStorage = 1;
    v.bLogicalVolumeAttached = 1;
    PutUtf16(v.wszDevicePath, 64, QStringLiteral("/dev/rdisk5"));
    PutUtf16(v.wszPhysicalDevicePath, 64, QLatin1String(physical));
}

} // namespace

TEST(EncryptedSource, WholeDiskWithAnEncryptedVolumeIsRecognised)
{
    struct Case
    {
        const char* what;
        std::function<void(tagDriveInfo&)> shape;
        bool encrypted;
    };
    const Case cases[] = {
        {"plain volume", [](tagDriveInfo&) {}, false},
        {"locked logical volume", LockedLogical, true},
        {"locked logical volume of disk 10", [](tagDriveInfo& v) {
             LockedLogical(v);
             v.dwDevicePathLength = PutUtf16(v.wszDevicePath, 64, QStringLiteral("/dev/rdisk10"));
         }, false},
        {"locked logical free-space entry", [](tagDriveInfo& v) { LockedLogical(v); v.bSystemArea = 1; }, false},
        {"unlocked logical volume on disk 1", [](tagDriveInfo& v) { UnlockedLogicalOn(v, "/dev/rdisk1"); }, true},
        {"unlocked logical volume on disk 10", [](tagDriveInfo& v) { UnlockedLogicalOn(v, "/dev/rdisk10"); }, false},
        {"FileVault volume", [](tagDriveInfo& v) { v.bFileVault = 1; }, true},
        {"FileVault on Apple silicon", [](tagDriveInfo& v) { v.bFileVault = 1; v.bHardwareEncryption = 16; }, false},
        {"FileVault with a T2 chip", [](tagDriveInfo& v) { v.bFileVault = 1; v.bHardwareEncryption = 32; }, false},
        {"FileVault free-space entry", [](tagDriveInfo& v) { v.bFileVault = 1; v.bSystemArea = 1; }, false},
    };
    WidgetTestState state;
    CreateImage window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pApp.m_pCurrentDrive = ListWithVolume(c.shape);
        EXPECT_EQ(window.CheckDiskSelectedOfEFSVolume(), c.encrypted);
    }
    pApp.m_pCurrentDrive = nullptr;
    EXPECT_FALSE(window.CheckDiskSelectedOfEFSVolume());
    FreeDriveList();
}

TEST(EncryptedSource, WindowKeepsNextOffForAnEncryptedDiskAndRefusesALockedVolume)
{
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    ListWithVolume([](tagDriveInfo& v) { v.bFileVault = 1; });
    CreateImage window;
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 2);
    QTreeWidgetItem* disk = window.m_pDriveTree->topLevelItem(0);
    ASSERT_EQ(disk->childCount(), 1);

    // The disk can be chosen, but not imaged whole; its FileVault volume can.
    window.OnDriveClicked(disk);
    EXPECT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_TRUE(window.m_pAdvancedButton->isEnabled());
    EXPECT_FALSE(window.m_pCreateButton->isEnabled());
    window.OnDriveClicked(disk->child(0));
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(pApp.m_pCurrentDrive->dwId, 3u);
    EXPECT_TRUE(window.m_pCreateButton->isEnabled());
    EXPECT_EQ(pApp.m_nImageStartSector, 40u);
    EXPECT_EQ(pApp.m_nImageEndSector, 1040u);

    // A locked logical volume: no passphrase is asked for, the reason is given
    // and the row loses its selection.
    ListWithVolume(LockedLogical);
    window.ShowDriveList();
    QTreeWidgetItem* locked = window.m_pDriveTree->topLevelItem(0)->child(0);
    locked->setSelected(true);
    QString message;
    CatchNextMessage(&message);
    window.OnDriveClicked(locked);
    EXPECT_TRUE(message.contains(QStringLiteral("Core Storage logical volumes cannot be unlocked on this system.")))
        << message.toStdString();
    EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
    EXPECT_TRUE(window.m_pDriveTree->selectedItems().isEmpty());
    EXPECT_FALSE(window.m_pCreateButton->isEnabled());
    EXPECT_FALSE(window.m_pAdvancedButton->isEnabled());
    FreeDriveList();
}
