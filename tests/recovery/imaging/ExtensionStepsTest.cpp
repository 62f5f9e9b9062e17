// After the kernel-extension guidance the drive list is rebuilt: Create Image
// finds the chosen source again by the copy it kept and goes on to the
// destination, or leaves the choice empty when the source is gone.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordAgain.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

tagDriveInfo* Add(uint32_t id, uint32_t parent, const char* node, const char* name, uint32_t type = 1)
{
    auto* record = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    record->dwId = id;
    record->dwParentId = parent;
    record->dwDiskType = type;
    record->llDiskSize = 8LL * 1024 * 1024;
    record->llStartSector = parent ? 2048 : 0;
    record->llSectorCount = 4096;
    const QString text = QLatin1String(name);
    record->dwNameLength = PutUtf16(record->wszVolumeName, 128, text);
    PutUtf16(record->wszDisplayName, 128, text);
    PutLatin1(record->szVolumeIdentifier, sizeof record->szVolumeIdentifier - 1, QLatin1String(node));
    record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, QStringLiteral("/dev/rdisk1"));
    AppendToDriveList(record);
    return record;
}

// The list as a rebuild leaves it: the same disk and volumes under new ids.
void RebuiltList()
{
    FreeDriveList();
    Add(7, 0, "/dev/rdisk1", "Disk One");
    Add(9, 7, "/dev/rdisk1s1", "Data");
    Add(10, 7, "/dev/rdisk1s2", "Data");
}

tagDriveInfo Copy(uint32_t parent, const char* node, const char* name, uint32_t type = 1)
{
    FreeDriveList();
    tagDriveInfo copy = *Add(1, parent, node, name, type);
    FreeDriveList();
    return copy;
}

} // namespace

TEST(ExtensionSteps, SourceIsFoundAgainByNodeAndNameOrByPathAndDisplayName)
{
    const struct
    {
        const char* what;
        tagDriveInfo copy;
        uint32_t id;
    } cases[] = {
        {"volume by node and name", Copy(3, "/dev/rdisk1s1", "Data"), 9},
        {"second volume of the same name", Copy(3, "/dev/rdisk1s2", "Data"), 10},
        {"node without the raw prefix", Copy(3, "disk1s2", "Data"), 10},
        {"volume renamed", Copy(3, "/dev/rdisk1s1", "Other"), 0},
        {"whole disk", Copy(0, "/dev/rdisk1", "Disk One"), 7},
        {"whole disk renamed", Copy(0, "/dev/rdisk1", "Disk Two"), 0},
        {"whole disk of another type", Copy(0, "/dev/rdisk1", "Disk One", 5), 0},
    };
    for (const auto& c : cases) {
        RebuiltList();
        const tagDriveInfo* found = FindRecordAgain(c.copy);
        EXPECT_EQ(found ? found->dwId : 0u, c.id) << c.what;
    }
    FreeDriveList();
}

TEST(ExtensionSteps, RebuildEndSelectsTheSourceAndAsksForTheDestination)
{
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    CreateImage window;
    window.show();

    window.m_SelectedDriveCopy = Copy(3, "/dev/rdisk1s2", "Data");
    // While the list is rebuilt the overlay over the tree says so.
    auto* refreshing = window.m_pDriveTree->findChild<QLabel*>(QStringLiteral("m_pRefreshingLabel"));
    ASSERT_NE(refreshing, nullptr);
    EXPECT_FALSE(refreshing->isVisible());
    window.DriveRefreshingStartForKEXT();
    EXPECT_TRUE(refreshing->isVisible());
    EXPECT_EQ(refreshing->text(), QStringLiteral("   Refreshing list...   "));
    RebuiltList();
    bool asked = false;
    AnswerNextModal([&](QDialog* dialog) {
        asked = qobject_cast<QFileDialog*>(dialog) != nullptr;
        dialog->reject();
    });
    window.DriveRefreshingEndForKEXT();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(refreshing->isVisible());
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(pApp.m_pCurrentDrive->dwId, 10u);
    ASSERT_NE(window.m_pDriveTree->currentItem(), nullptr);
    EXPECT_EQ(window.m_pDriveTree->currentItem()->data(0, Qt::UserRole).toUInt(), 10u);
    EXPECT_EQ(pApp.m_nImageStartSector, 2048u);
    EXPECT_EQ(pApp.m_nImageEndSector, 2048u + 4096u);
    EXPECT_TRUE(window.m_pCreateButton->isEnabled());

    // Gone after the rebuild: no question, nothing chosen, Next off.
    window.m_SelectedDriveCopy = Copy(3, "/dev/rdisk1s3", "Data");
    RebuiltList();
    asked = false;
    AnswerNextModal([&](QDialog* dialog) {
        asked = true;
        dialog->reject();
    });
    window.DriveRefreshingEndForKEXT();
    EXPECT_FALSE(asked);
    EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
    EXPECT_FALSE(window.m_pCreateButton->isEnabled());
    EXPECT_FALSE(window.m_pAdvancedButton->isEnabled());
    FreeDriveList();
}
