// The pages that list whole disks (Create Image, the photo edition's
// whole-disk page) offer the disks the drive page offers: the running
// system's disk, of which the drive page shows no volume, is left out there
// too, while a disk without volumes that is not the system's stays.
#include "platform/disk/DiskFacts.h"
#include "platform/tools/DiskToolStandIns.h"
#include "tests/support/TestDiskNames.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A record appended to the drive list: a whole disk of the machine when
// `parent` is 0, else a volume of that disk.
tagDriveInfo* AddRecord(const QString& name, const QString& device, uint32_t parent, bool hidden = false)
{
    auto* record = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    record->dwId = dwGlobalId++;
    record->dwParentId = parent;
    record->dwDiskType = parent == 0 ? 1 : 0;
    record->dwSectorMultiplier = 1;
    record->llDiskSize = 256LL << 30;
    record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, QStringLiteral("/dev/r") + device);
    record->dwNameLength = PutUtf16(record->wszDisplayName, 128, name);
    PutUtf16(record->wszVolumeName, 128, name);
    PutLatin1(record->szFileSystemName, 15, QStringLiteral("HFS+"));
    record->bHidden = hidden ? 1 : 0;
    AppendToDriveList(record);
    return record;
}

QStringList TopLevelNames(const QTreeWidget* tree)
{
    QStringList names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        names << tree->topLevelItem(row)->text(0);
    return names;
}

} // namespace

TEST(SystemDiskList, WholeDiskPagesLeaveOutTheSystemDiskTheDrivePageHides)
{
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    pApp.m_nEdition = 32;
    DiskFacts::SetImageFolder(ImagingSourceFolder());
    BuildDriveList();
    // The disk tool says which whole disk holds "/"; every other question
    // goes to the ordinary stand-in.
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), [](const QStringList& args) {
        if (args == QStringList{QStringLiteral("info"), QStringLiteral("/")})
            return ToolOutput::Printed(QStringLiteral("   Device Identifier:   disk9\n   Part of Whole:       disk9\n"));
        return DiskutilStandIn(args);
    });

    const struct
    {
        const char* what;
        const char* systemVolume;   // the system disk's volume; empty: none
        bool volumeHidden;
        bool systemListed;
    } cases[] = {
        {"no volume at all (an unreadable system disk)", "", false, false},
        {"only a hidden volume", "Recovery", true, false},
        {"a volume the drive page shows", "Macintosh HD", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildDriveList();
        const tagDriveInfo* system = AddRecord(QStringLiteral("vda Media"), QStringLiteral("disk9"), 0);
        const tagDriveInfo* spare = AddRecord(QStringLiteral("blank Media"), QStringLiteral("disk8"), 0);
        Q_UNUSED(spare);
        if (*c.systemVolume)
            AddRecord(QLatin1String(c.systemVolume), QStringLiteral("disk9s1"), system->dwId, c.volumeHidden);

        CreateImage create;
        create.OnInitRange();
        create.show();
        create.ShowDriveList();
        const QStringList created = TopLevelNames(create.m_pDriveTree);
        EXPECT_EQ(created.contains(QStringLiteral("vda Media")), c.systemListed) << created.join(", ").toStdString();
        EXPECT_TRUE(created.contains(QStringLiteral("blank Media"))) << created.join(", ").toStdString();
        EXPECT_EQ(created.size(), c.systemListed ? 3 : 2) << created.join(", ").toStdString();
        if (&c == cases)
            Shot(QStringLiteral("hW-create-image-without-system-disk"));
        create.hide();

        ScanPhysicalDisk wholeDisk;
        wholeDisk.show();
        wholeDisk.ShowDriveList();
        const QStringList scanned = TopLevelNames(wholeDisk.m_pDiskTree);
        EXPECT_EQ(scanned.contains(QStringLiteral("vda Media")), c.systemListed) << scanned.join(", ").toStdString();
        EXPECT_TRUE(scanned.contains(QStringLiteral("blank Media"))) << scanned.join(", ").toStdString();
        EXPECT_EQ(scanned.size(), c.systemListed ? 3 : 2) << scanned.join(", ").toStdString();
        if (&c == cases)
            Shot(QStringLiteral("hW-whole-disk-page-without-system-disk"));
        wholeDisk.hide();
    }
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), DiskutilStandIn);
    // The list built again from an empty folder, never from the machine's disks.
    const NoMachineDisks none;
    BuildDriveList();
}
