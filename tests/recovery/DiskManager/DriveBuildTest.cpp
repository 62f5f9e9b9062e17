#include "platform/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "tests/support/Lsblk.h"
#include "tests/support/TestTree.h"

#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct Listed
{
    unsigned int id;
    unsigned int parentId;
    QString name;
    QString identifier;
    QString fileSystem;
    long long start;
    long long sectors;
    long long bytes;
    unsigned int multiplier;
    bool mounted;
    bool removable;
    QString mountPoint;
    QString sizeText;
    QString devicePath;
};

QList<Listed> ListedDrives()
{
    QList<Listed> rows;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        rows << Listed{r->dwId,
                       r->dwParentId,
                       Utf16Text(r->wszDisplayName, r->dwNameLength, 128),
                       Latin1Text(r->szVolumeIdentifier, 24),
                       Latin1Text(r->szFileSystemName, 16),
                       static_cast<long long>(r->llStartSector),
                       r->llSectorCount,
                       r->llDiskSize,
                       r->dwSectorMultiplier,
                       r->bMounted != 0,
                       r->bRemovable != 0,
                       Utf16Text(r->wszMountPoint, r->dwMountPointLength, 260),
                       Latin1Text(r->szSizeText, 32),
                       DevicePathText(r)};
    }
    return rows;
}

const Listed* ByIdentifier(const QList<Listed>& rows, const QString& identifier)
{
    for (const Listed& row : rows) {
        if (row.identifier == identifier)
            return &row;
    }
    return nullptr;
}

} // namespace

TEST(DriveBuild, ImageFolderListsDisksAndVolumesWithIds)
{
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("disks"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_disk_folder.sh"), {folder}), 0);
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    const QList<Listed> rows = ListedDrives();
    DiskFacts::SetImageFolder(QString());

    // The disks first, numbered from 1, then their volumes.
    ASSERT_GE(rows.size(), 4);
    const struct
    {
        const char* name;
        long long bytes;
        const char* sizeText;
    } disks[] = {{"a-mbr Media", 100663296, "96  MB"}, {"b-gpt Media", 67108864, "64  MB"}, {"c-plain Media", 8388608, "8  MB"},
                {"d-apm Media", 4194304, "4  MB"}};
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.at(int(i)).id, i + 1);
        EXPECT_EQ(rows.at(int(i)).parentId, 0u);
        EXPECT_EQ(rows.at(int(i)).name, QLatin1String(disks[i].name));
        EXPECT_EQ(rows.at(int(i)).bytes, disks[i].bytes);
        EXPECT_EQ(rows.at(int(i)).multiplier, 1u);
        EXPECT_EQ(rows.at(int(i)).sizeText, QLatin1String(disks[i].sizeText));
    }
    QSet<unsigned int> ids;
    for (int i = 0; i < rows.size(); ++i) {
        ids.insert(rows.at(i).id);
        if (i >= 4) {
            EXPECT_NE(rows.at(i).parentId, 0u);
        }
    }
    EXPECT_EQ(ids.size(), rows.size());

    // Each volume carries its partition's identifier and the label the
    // system shows for it.
    const struct
    {
        const char* identifier;
        unsigned int parent;
        long long start;
        const char* label;
    } volumes[] = {{"disk0s1", 1, 2048, "ALPHA"},
                   {"disk0s3", 1, 20480, "LOGICONE"},
                   {"disk0s4", 1, 43008, "LOGICTWO"},
                   {"disk1s2", 2, 6144, "GAMMA"}};
    for (const auto& volume : volumes) {
        SCOPED_TRACE(volume.identifier);
        const Listed* row = ByIdentifier(rows, QLatin1String(volume.identifier));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->parentId, volume.parent);
        EXPECT_EQ(row->start, volume.start);
        EXPECT_EQ(row->name, QLatin1String(volume.label));
        EXPECT_FALSE(row->mounted);
        EXPECT_TRUE(row->mountPoint.isEmpty());
    }
}

// The drive list of this machine against what lsblk reports.
TEST(DriveBuild, SystemDisksMatchLsblk)
{
    DiskFacts::SetImageFolder(QString());
    const QHash<QString, QJsonObject> before = LsblkDevicesByName();
    BuildDriveList();
    const QList<Listed> rows = ListedDrives();
    const QList<DiskFact> facts = DiskFacts::Current();
    const QHash<QString, QJsonObject> lsblk = LsblkDevicesByName();
    if (rows.isEmpty() || lsblk.isEmpty())
        GTEST_SKIP() << "no block devices are visible here";
    for (const DiskFact& fact : facts) {
        SCOPED_TRACE(fact.kernelName.toStdString());
        // A device attached, detached or changed while the list was built
        // is not compared: only those lsblk shows alike before and after.
        const QJsonObject device = lsblk.value(fact.kernelName);
        if (device.isEmpty() || before.value(fact.kernelName) != device)
            continue;
        const Listed* row = nullptr;
        for (const Listed& candidate : rows) {
            const bool disk = fact.whole && candidate.parentId == 0
                              && candidate.devicePath == QStringLiteral("/dev/r") + fact.bsdName;
            if (disk || (!fact.whole && candidate.identifier == fact.bsdName))
                row = &candidate;
        }
        if (fact.whole) {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->bytes, LsblkNumber(device.value(QStringLiteral("size"))));
            EXPECT_EQ(row->multiplier * 512, static_cast<unsigned int>(LsblkNumber(device.value(QStringLiteral("log-sec")))));
            EXPECT_EQ(row->removable, LsblkNumber(device.value(QStringLiteral("rm"))) == 1);
        } else if (row) {
            // Partitions the volume search lists: size, label and mount state.
            EXPECT_EQ(row->sectors * 512 * row->multiplier, LsblkNumber(device.value(QStringLiteral("size"))));
            const QString label = device.value(QStringLiteral("label")).toString();
            if (!label.isEmpty()) {
                EXPECT_EQ(row->name, label);
            }
            EXPECT_EQ(row->mountPoint, device.value(QStringLiteral("mountpoint")).toString());
            EXPECT_EQ(row->mounted, !row->mountPoint.isEmpty());
        }
    }
}
