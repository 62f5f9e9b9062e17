// The files of a former HFS+ catalog met by the FAT, exFAT and NTFS deep scans, as
// the results window shows them: every file found is listed once, in the
// contents view of the folder of the left tree it belongs to; the files of the
// old root in the lost folder standing for it, and the folders whose way to the
// root is gone in "Lost Folders", inside the placeholder of their missing
// parent, the folder met before its own parent under that parent.
#include "NtfsScanHarness.h"
#include "ViewClicks.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"

#include <QCoreApplication>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct WindowCase
{
    const char* name;
    std::function<QString()> volume;   // the image formatted over the former HFS+ volume
    std::function<ScanResults*(const QString& image)> scan;
};

// A data-edition window over a scanned volume of drive code `fileSystem`.
ScanResults* ReadyWindow(ScanResults* window, tagDriveInfo* drive, DriveFsCode fileSystem)
{
    drive->bFileSystem = static_cast<uint8_t>(fileSystem);
    drive->dwParentId = 1;
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bFileFilterMode = 0;
    return window;
}

TEST(ForeignHfsWindow, EveryFileOfTheFormerCatalogIsShownOnceInItsFolder)
{
    FatScanHarness fat;
    ExFatScanHarness exfat;
    NtfsScanHarness ntfs;
    const WindowCase cases[] = {
        {"FAT", [] { return FatImage(QStringLiteral("fat16.img")); },
         [&fat](const QString& image) {
             pApp.m_pScanResults = fat.Window();   // the window the scan runs in
             fat.Scan(image, true);
             return ReadyWindow(fat.Window(), fat.drive, DriveFsCode::Fat);
         }},
        {"exFAT", [] { return ExFatImage(QStringLiteral("exfat-moved.img")); },
         [&exfat](const QString& image) {
             pApp.m_pScanResults = exfat.Window();
             exfat.Scan(image, true);
             return ReadyWindow(exfat.Window(), exfat.drive, DriveFsCode::ExFat);
         }},
        {"NTFS", [] { return NtfsImage(QStringLiteral("ntfs512.img")); },
         [&ntfs](const QString& image) {
             pApp.m_pScanResults = ntfs.Window();
             ntfs.Scan(image, true);
             return ReadyWindow(ntfs.Window(), ntfs.drive, DriveFsCode::Ntfs);
         }},
    };
    const QString lostFolders = QStringLiteral("Lost Folders/");
    const QString oldRoot = lostFolders + QStringLiteral("Folder %1/").arg(MacFileSys::kForeignRootFilesParent);
    const QString goneParent =
        lostFolders + QStringLiteral("Folder %1/").arg(MacFileSys::ForeignId(kFormerHfsGoneFolder));
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString image = dir.filePath(QStringLiteral("over-hfs.img"));
        ASSERT_TRUE(WriteFormerHfsVolume(c.volume(), image, 0, true));
        ScanResults* window = c.scan(image);
        ASSERT_NE(window, nullptr);

        int filesFound = 0;
        for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            if (!(r->bAttributes & 0x10))
                ++filesFound;
        window->OnHideMacFileSysWidget(QString());   // as at a scan's end
        window->DisplayRootChild();
        const ShownInWindow shown = WhatTheWindowShows(*window);
        const QStringList expected{
            QStringLiteral("Letters/draft letter.txt"),
            QStringLiteral("Letters/scattered.dat"),
            oldRoot + QStringLiteral("photo.bin"),
            goneParent + FormerHfsStrayFiles().at(0).first,
            goneParent + FormerHfsStrayFiles().at(1).first,
        };
        for (const QString& path : expected)
            EXPECT_EQ(shown.files.value(path), 1) << path.toStdString();
        int filesShown = 0;
        for (auto it = shown.files.constBegin(); it != shown.files.constEnd(); ++it) {
            EXPECT_EQ(it.value(), 1) << "shown more than once: " << it.key().toStdString();
            filesShown += it.value();
        }
        EXPECT_EQ(filesShown, filesFound) << "files found and not shown; shown: "
                                          << QStringList(shown.files.keys()).join(QLatin1String(", ")).toStdString()
                                          << "; folders: "
                                          << QStringList(shown.folders.keys()).join(QLatin1String(", ")).toStdString();
        for (auto it = shown.folders.constBegin(); it != shown.folders.constEnd(); ++it)
            EXPECT_EQ(it.value(), 1) << "folder shown more than once: " << it.key().toStdString();
        EXPECT_FALSE(shown.folders.contains(lostFolders + QStringLiteral("Stray")))
            << "the folder met before its parent took that parent's place";
        window->hide();
    }
}

}  // namespace
