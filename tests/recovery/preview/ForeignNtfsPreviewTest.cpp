#include "recovery/preview/PreviewExtractor.h"

#include "NtfsScanHarness.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewEntry.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// NTFS records met by the FAT and exFAT deep scans come out of their
// extractors as icat reads the files from the original NTFS volume:
// resident, compressed and plain data alike. `extract` runs the extractor
// of the scanning engine on an entry.
void ExpectFilesOfOriginal(const QList<FoundItem>& found, const QString& original, const QStringList& names,
                           PreviewFolder& folder,
                           const std::function<QString(const PreviewEntry&)>& extract)
{
    QHash<QString, BodyItem> listed;
    for (const BodyItem& item : ListBodyWithFls(original))
        if (!item.folder && !item.deleted)
            listed.insert(item.path.section(QLatin1Char('/'), -1), item);
    QHash<QString, const FoundItem*> records;
    for (const FoundItem& item : found)
        if (!item.folder && item.record->qwDataAreaStart == kNtfsRecordFromOtherEngine)
            records.insert(item.path.section(QLatin1Char('/'), -1), &item);
    for (const QString& name : names) {
        ASSERT_TRUE(listed.contains(name) && records.contains(name)) << name.toStdString();
        const PreviewEntry entry = PreviewEntry::From(*records[name]->record);
        const QString written = extract(entry);
        ASSERT_FALSE(written.isEmpty()) << name.toStdString();
        EXPECT_TRUE(written.startsWith(folder.Path() + QLatin1Char('/'))) << written.toStdString();
        EXPECT_TRUE(ReadAll(written) == ReadWithIcat(original, listed[name].inode)) << name.toStdString();
        QFile::remove(written);
    }
}

// The application makes its NTFS engine with its windows, before any scan.
void MakeNtfsEngine()
{
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
}

TEST(ForeignNtfsPreview, RecordsMetByTheFatDeepScan)
{
    MakeNtfsEngine();
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(NtfsImage(QStringLiteral("fat12over.img")), true);
    PreviewFolder folder;
    PreviewExtractor extractor{folder, &harness.engine, QString()};
    QStringList names = {QStringLiteral("Budget Overview.xls")};
    if (NtfsImageMounted(QStringLiteral("ntfs512.img")))
        names << QStringLiteral("small.txt") << QStringLiteral("text.txt") << QStringLiteral("camera.jpg");
    ExpectFilesOfOriginal(found, NtfsImage(QStringLiteral("ntfs512.img")), names, folder,
                          [&extractor](const PreviewEntry& e) {
                              return extractor.GetFATFileSaving(e, e.fileSize, e.name);
                          });
}

TEST(ForeignNtfsPreview, RecordsMetByTheExFatDeepScan)
{
    MakeNtfsEngine();
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-overntfs-same.img")), true);
    pApp.m_pExFAT = &harness.engine;
    PreviewFolder folder;
    PreviewExtractor extractor{folder, nullptr, QString()};
    ExpectFilesOfOriginal(found, ExFatImage(QStringLiteral("ntfs-original.img")),
                          {QStringLiteral("tiny note.txt"), QStringLiteral("budget.xls")}, folder,
                          [&extractor](const PreviewEntry& e) {
                              return extractor.GetExFATFileSaving(e, e.fileSize, e.name);
                          });

    // While a scan runs, its records are parsed on the same NTFS engine: no
    // preview turns that engine to another volume then.
    const FoundItem* record = nullptr;
    for (const FoundItem& item : found)
        if (!item.folder && item.record->qwDataAreaStart == kNtfsRecordFromOtherEngine)
            record = &item;
    ASSERT_NE(record, nullptr);
    pApp.m_pNTFileSys->m_nSectorsPerCluster = 1;
    pApp.m_bThreadBusy = 1;
    const PreviewEntry entry = PreviewEntry::From(*record->record);
    EXPECT_TRUE(extractor.GetExFATFileSaving(entry, entry.fileSize, entry.name).isEmpty());
    pApp.m_bThreadBusy = 0;
    EXPECT_EQ(pApp.m_pNTFileSys->m_nSectorsPerCluster, 1);
    EXPECT_EQ(folder.FileCount(), 0);
    pApp.m_pExFAT = nullptr;
}

// A file written in part on the NTFS volume a FAT and an exFAT volume were
// formatted over: the deep scans list it at its whole length and their
// previews give it as icat reads it, zeros past its initialised size (they
// gave its first 40,000 of 100,000 bytes).
TEST(ForeignNtfsPreview, AFileWrittenInPartIsExtractedWhole)
{
    MakeNtfsEngine();
    const QString original = NtfsImage(QStringLiteral("initsize.img"));
    const QStringList names{QStringLiteral("written in part.bin")};
    {
        FatScanHarness harness;
        const QList<FoundItem> found = harness.Scan(NtfsImage(QStringLiteral("fat-over-initsize.img")), true);
        PreviewFolder folder;
        PreviewExtractor extractor{folder, &harness.engine, QString()};
        ExpectFilesOfOriginal(found, original, names, folder, [&extractor](const PreviewEntry& e) {
            return extractor.GetFATFileSaving(e, e.fileSize, e.name);
        });
    }
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(NtfsImage(QStringLiteral("exfat-over-initsize.img")), true);
    pApp.m_pExFAT = &harness.engine;
    PreviewFolder folder;
    PreviewExtractor extractor{folder, nullptr, QString()};
    ExpectFilesOfOriginal(found, original, names, folder, [&extractor](const PreviewEntry& e) {
        return extractor.GetExFATFileSaving(e, e.fileSize, e.name);
    });
    pApp.m_pExFAT = nullptr;
}

}  // namespace
