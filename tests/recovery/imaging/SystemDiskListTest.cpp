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
#include "tests/support/TestTree.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>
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

// The rows Create Image offers under a disk are its volumes that can be
// imaged: no free-space entry of a partition map, no hidden volume (a
// recovery partition), and no disk at all that carries the program's own
// volume. Disks made by sfdisk, parted and hformat, served as the machine's.
TEST(SystemDiskList, CreateImageOffersNoFreeSpaceHiddenOrOwnVolume)
{
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    pApp.m_nEdition = 16;
    TestTree tree;
    const QString disks = tree.MakeDir(QStringLiteral("disks"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_image_sources.sh"), {disks}), 0);
    const QString product = pApp.m_strProductName;
    pApp.m_strProductName = QStringLiteral("Vuvazove");
    DiskFacts::SetImageFolder(disks);
    BuildDriveList();

    // The drive list holds every one of them, so that the window is the one
    // that leaves them out.
    QStringList held;
    for (const tagDriveInfo* v = pDriveListStart; v; v = v->pNext) {
        if (v->dwParentId == 0)
            continue;
        QString what = Utf16Text(v->wszDisplayName, v->dwNameLength, 128).trimmed();
        if (v->bSystemArea)
            what += QStringLiteral(" (free space)");
        if (v->bHidden)
            what += QStringLiteral(" (hidden)");
        held << what;
    }
    for (const char* expected : {"Classic", "FreeSpace0 (free space)", "DATA", "RECOVERY (hidden)", "VUVAZOVE"})
        EXPECT_TRUE(held.contains(QLatin1String(expected))) << expected << " in " << held.join(", ").toStdString();

    CreateImage create;
    create.OnInitRange();
    create.show();
    create.ShowDriveList();
    Shot(QStringLiteral("hW-create-image-sources"));
    QMap<QString, QStringList> rows;
    for (int i = 0; i < create.m_pDriveTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* disk = create.m_pDriveTree->topLevelItem(i);
        QStringList& children = rows[disk->text(0)];
        for (int j = 0; j < disk->childCount(); ++j)
            children << disk->child(j)->text(0);
    }
    const QMap<QString, QStringList> expected = {
        {QStringLiteral("a-apm Media"), {QStringLiteral("Classic")}},
        {QStringLiteral("b-gpt Media"), {QStringLiteral("DATA")}},
    };
    EXPECT_TRUE(rows == expected) << [&rows] {
        std::string text;
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
            text += it.key().toStdString() + ": " + it.value().join(", ").toStdString() + "; ";
        return text;
    }();

    // Each volume offered is a source: a click chooses it.
    QTreeWidgetItem* data = create.m_pDriveTree->topLevelItem(1)->child(0);
    ASSERT_TRUE(data);
    create.m_pDriveTree->scrollToItem(data);
    QTest::mouseClick(create.m_pDriveTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      create.m_pDriveTree->visualItemRect(data).center());
    ASSERT_TRUE(pApp.m_pCurrentDrive);
    EXPECT_EQ(Utf16Text(pApp.m_pCurrentDrive->wszDisplayName, pApp.m_pCurrentDrive->dwNameLength, 128).trimmed(),
              QStringLiteral("DATA"));
    EXPECT_TRUE(create.m_pCreateButton->isEnabled());
    create.hide();
    pApp.m_pCurrentDrive = nullptr;

    pApp.m_strProductName = product;
    DiskFacts::SetImageFolder(QString());
    const NoMachineDisks none;
    BuildDriveList();
}
