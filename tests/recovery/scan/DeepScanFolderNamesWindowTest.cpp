// The deep scans of NTFS and HFS+ through the results window, on volumes of
// mkntfs and ntfs-3g and of xorriso's hybrid disc, with a sector that holds
// what a folder lists made unreadable: the MFT record of one of its entries
// (NTFS), one catalog leaf of its children (HFS+). Files under that folder
// may be missing, and the end notice names it; with every sector read it
// names no folder.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/MetadataPlaces.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestDiskNames.h"

#include <gtest/gtest.h>

#include <QFile>

#include <ostream>

namespace {

QString Fixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/") + name;
}

// The first sector and length of the HFS+ partition of hfsplus.iso.
long long HfsPartitionStart()
{
    QFile file(Fixture(QStringLiteral("hfs/hfsplus.part")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().simplified().split(' ').value(0).toLongLong() : 0;
}

struct FolderCase
{
    const char* label;
    bool ntfs;             // else the HFS+ volume of hfsplus.iso
    const char* damaged;   // NTFS: the entry whose MFT record is unreadable; HFS+: the folder one
                           // of whose catalog leaves in the middle is; empty: every sector read
    const char* named;     // the end notice's lines for it, one a line
    const char* scanned = nullptr;   // the image scanned, when another than the one fls lists
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.label;
}

class DeepScanFolderNames : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(DeepScanFolderNames, AFolderReadInPartIsNamedAtTheDeepScansEnd)
{
    const FolderCase& c = GetParam();
    const QString image = Fixture(QString::fromLatin1(c.ntfs ? "ntfs/ntfs512.img" : "hfs/hfsplus.iso"));
    if (c.ntfs && !QFile::exists(image + QStringLiteral(".mounted")))
        GTEST_SKIP() << "the image could not be mounted when it was made; its folders are missing";
    const long long start = c.ntfs ? 0 : HfsPartitionStart();
    ASSERT_TRUE(c.ntfs || start > 0);
    const QString damaged = QString::fromUtf8(c.damaged);
    QVector<long long> bad;
    if (!damaged.isEmpty()) {
        QString inode;
        for (const ListedItem& item : ListWithFls(image, start))
            if (item.path == damaged && !item.deleted)
                inode = item.inode.section(QLatin1Char('-'), 0, 0);
        ASSERT_FALSE(inode.isEmpty()) << c.damaged;
        if (c.ntfs) {
            const long long at = NtfsRecordOffset(image, inode.toULong());
            ASSERT_GT(at, 0);
            bad << at / 512;
        } else {
            const QList<HfsFolderLeaf> leaves = HfsLeavesOfFolder(image, start, inode.toULong());
            ASSERT_GE(leaves.size(), 3);
            bad << leaves.at(leaves.size() / 2).offset / 512;
        }
    }

    PrepareDiskScanState();
    if (c.ntfs && !pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    if (!c.ntfs && !pApp.m_pMacFileSys)
        pApp.m_pMacFileSys = new MacFileSys;
    NoMachineDisks noMachineDisks;
    SetUnreadableSectors(QStringLiteral("/dev/rdisk913"), bad, UnreadableRead::FailsWhole);
    tagDriveInfo drive{};
    const QString source = c.scanned ? Fixture(QString::fromLatin1(c.scanned)) : image;
    for (const tagDriveInfo& volume : ListImageVolumes(source, 913, 1))
        if (static_cast<long long>(volume.llStartSector) == start)
            drive = volume;
    const QString notice = DeepScanEndNotice(drive);
    SetUnreadableSectors(QString(), {});
    DeviceNames::Unregister(QStringLiteral("disk913"));
    ASSERT_FALSE(notice.isEmpty());
    ExpectFolderNamed(notice, QString::fromUtf8(c.named));
}

const FolderCase kFolderCases[] = {
    {"NtfsEverySectorRead", true, "", ""},
    {"NtfsRecordOfAFile", true, "many/f1000.txt", "/many"},
    {"NtfsRecordOfAFolder", true, "Documents/Reports 2024", "/Documents"},
    {"HfsPlusEverySectorRead", false, "", ""},
    {"HfsPlusLeafOfAFolder", false, "Crowded", "/Crowded"},
    {"HfsPlusNoHeadersEverySectorRead", false, "", "", "hfs/hfsplus-noheaders.iso"},
    {"HfsPlusNoHeadersLeafOfAFolder", false, "Crowded", "/Crowded", "hfs/hfsplus-noheaders.iso"},
};

INSTANTIATE_TEST_SUITE_P(Volumes, DeepScanFolderNames, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
