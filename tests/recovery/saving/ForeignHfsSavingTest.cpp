#include "NtfsScanHarness.h"
#include "SavingHarness.h"

#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* name;
    std::function<QString()> volume;   // the image formatted over the former HFS+ volume
    std::function<QList<FoundItem>(const QString& image, tagDriveInfo** drive)> scan;
    unsigned char fsCode;
};

// The files of a former HFS+ catalog met by the FAT, exFAT and NTFS deep
// scans are saved through the HFS+ engine set up on that volume, with the
// bytes the former volume held, and lose their marks; those of its root too,
// which are listed under the lost folder that stands for that root.
TEST(ForeignHfsSaving, FilesOfAFormerCatalogMetByEachDeepScan)
{
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    pApp.m_strSaveSourcePath.clear();
    pApp.m_bFileFilterMode = 0;
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    FatScanHarness fat;
    ExFatScanHarness exfat;
    NtfsScanHarness ntfs;
    const Case cases[] = {
        {"FAT", [] { return FatImage(QStringLiteral("fat16.img")); },
         [&fat](const QString& image, tagDriveInfo** drive) {
             auto found = fat.Scan(image, true);
             *drive = fat.drive;
             pApp.m_pDosPartition = &fat.engine;
             return found;
         },
         static_cast<unsigned char>(DriveFsCode::Fat)},
        {"exFAT", [] { return ExFatImage(QStringLiteral("exfat-moved.img")); },
         [&exfat](const QString& image, tagDriveInfo** drive) {
             auto found = exfat.Scan(image, true);
             *drive = exfat.drive;
             pApp.m_pExFAT = &exfat.engine;
             return found;
         },
         static_cast<unsigned char>(DriveFsCode::ExFat)},
        {"NTFS", [] { return NtfsImage(QStringLiteral("ntfs512.img")); },
         [&ntfs](const QString& image, tagDriveInfo** drive) {
             auto found = ntfs.Scan(image, true);
             *drive = ntfs.drive;
             return found;
         },
         static_cast<unsigned char>(DriveFsCode::Ntfs)},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QTemporaryDir destination;
        ASSERT_TRUE(dir.isValid() && destination.isValid());
        const QString image = dir.filePath(QStringLiteral("over-hfs.img"));
        ASSERT_TRUE(WriteFormerHfsVolume(c.volume(), image)) << c.name;
        const QByteArray imageHash = FileHash(image);
        tagDriveInfo* drive = nullptr;
        const QList<FoundItem> found = c.scan(image, &drive);
        ASSERT_NE(drive, nullptr) << c.name;
        drive->bFileSystem = c.fsCode;
        drive->dwParentId = 1;
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
        SavingRun run;
        const SavingReport report = run.Run(destination.path(), false);
        pApp.m_pDosPartition = nullptr;
        pApp.m_pExFAT = nullptr;
        EXPECT_EQ(report.unreadableSectors, 0u) << c.name;

        int compared = 0;
        for (const auto& [name, bytes] : FormerHfsFileContents()) {
            const FoundItem* hit = nullptr;
            for (const FoundItem& item : found)
                if (!item.folder && item.record->bFileSystem == 5 && item.path.endsWith(name))
                    hit = &item;
            ASSERT_NE(hit, nullptr) << c.name << " " << name.toStdString();
            ++compared;
            const QString saved = destination.path() + QStringLiteral("/#Root/") + hit->path;
            EXPECT_TRUE(QFileInfo(saved).isFile()) << c.name << " " << saved.toStdString();
            EXPECT_TRUE(FileBytes(saved) == bytes) << c.name << " " << name.toStdString();
            EXPECT_EQ(hit->record->bTreeCheck, 1) << c.name << " not saved: " << name.toStdString();
        }
        EXPECT_EQ(compared, FormerHfsFileContents().size()) << c.name;
        EXPECT_EQ(FileHash(image), imageHash) << c.name << ": the source image was written";
    }
}

}  // namespace
