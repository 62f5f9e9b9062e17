// Files found in another file system's remains are previewed with the bytes
// they are saved with: those of a former HFS+ catalog met by the FAT, exFAT
// and NTFS deep scans, and the NTFS records and former FAT folders met by the
// HFS+ deep scan. The preview is written by the extractor of the volume's
// engine, whichever engine's remains the entry comes from.
#include "recovery/preview/PreviewExtractor.h"

#include "NtfsScanHarness.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/preview/PreviewEntry.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"
#include "tests/recovery/filesystems/hfs/HfsScanHarness.h"
#include "tests/recovery/filesystems/hfs/HfsVolumeWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The application makes its NTFS engine with its windows, before any scan.
void MakeNtfsEngine()
{
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
}

// The preview of `entry`'s file: the bytes written, or null when none were.
QByteArray Previewed(PreviewFolder& folder, const std::function<QString(const PreviewEntry&)>& extract,
                     const tagNTDIR& record)
{
    const PreviewEntry entry = PreviewEntry::From(record);
    const QString written = extract(entry);
    if (written.isEmpty())
        return QByteArray();
    EXPECT_TRUE(written.startsWith(folder.Path() + QLatin1Char('/'))) << written.toStdString();
    const QByteArray bytes = Contents(written);
    QFile::remove(written);
    return bytes;
}

struct DeepScanCase
{
    const char* name;
    QString volume;   // the image formatted over the former HFS+ volume
    std::function<QList<FoundItem>(const QString& image)> scan;
    std::function<QString(PreviewExtractor&, const PreviewEntry&)> extract;
};

TEST(ForeignHfsPreview, FilesOfAFormerCatalogMetByEachDeepScan)
{
    MakeNtfsEngine();
    FatScanHarness fat;
    ExFatScanHarness exfat;
    NtfsScanHarness ntfs;
    const DeepScanCase cases[] = {
        {"FAT", FatImage(QStringLiteral("fat16.img")),
         [&fat](const QString& image) { return fat.Scan(image, true); },
         [](PreviewExtractor& x, const PreviewEntry& e) { return x.GetFATFileSaving(e, e.fileSize, e.name); }},
        {"exFAT", ExFatImage(QStringLiteral("exfat-moved.img")),
         [&exfat](const QString& image) {
             auto found = exfat.Scan(image, true);
             pApp.m_pExFAT = &exfat.engine;
             return found;
         },
         [](PreviewExtractor& x, const PreviewEntry& e) { return x.GetExFATFileSaving(e, e.fileSize, e.name); }},
        {"NTFS", NtfsImage(QStringLiteral("ntfs512.img")),
         [&ntfs](const QString& image) {
             QList<FoundItem> found;
             for (const FoundItem& item : ntfs.Scan(image, true))
                 found << item;
             return found;
         },
         [](PreviewExtractor& x, const PreviewEntry& e) { return x.GetNTFileSaving(e, e.fileSize, e.name, false); }},
    };
    for (const DeepScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString image = dir.filePath(QStringLiteral("over-hfs.img"));
        ASSERT_TRUE(WriteFormerHfsVolume(c.volume, image));
        const QList<FoundItem> found = c.scan(image);
        PreviewFolder folder;
        PreviewExtractor extractor{folder, &fat.engine, QString()};
        int compared = 0;
        for (const auto& [name, bytes] : FormerHfsFileContents()) {
            const FoundItem* hit = nullptr;
            for (const FoundItem& item : found)
                if (!item.folder && item.record->bFileSystem == 5 && item.path.endsWith(name))
                    hit = &item;
            ASSERT_NE(hit, nullptr) << name.toStdString();
            const QByteArray shown = Previewed(
                folder, [&](const PreviewEntry& e) { return c.extract(extractor, e); }, *hit->record);
            EXPECT_EQ(shown.size(), bytes.size()) << name.toStdString();
            EXPECT_TRUE(shown == bytes) << name.toStdString();
            ++compared;
        }
        EXPECT_EQ(compared, FormerHfsFileContents().size());
        pApp.m_pExFAT = nullptr;
    }
}

// An HFS+ volume written over an NTFS volume and over a FAT volume without
// clearing their free blocks: the NTFS records and the former FAT folders
// that the HFS+ deep scan lists are previewed as icat and mcopy copy the
// files out of the originals.
TEST(ForeignHfsPreview, RecordsOfOtherFileSystemsMetByTheHfsDeepScan)
{
    MakeNtfsEngine();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());

    // The former FAT volume's files as mcopy copies them out, by name.
    const QString fatOriginal = FatImage(QStringLiteral("fat16.img"));
    const QString out = work.filePath(QStringLiteral("mcopy"));
    ASSERT_TRUE(QDir().mkpath(out));
    QProcess mcopy;
    mcopy.start(QStringLiteral("mcopy"), {QStringLiteral("-s"), QStringLiteral("-n"), QStringLiteral("-i"), fatOriginal,
                                          QStringLiteral("::Documents"), QStringLiteral("::Photos"), out});
    ASSERT_TRUE(mcopy.waitForFinished(60000) && mcopy.exitCode() == 0) << mcopy.readAllStandardError().constData();
    QHash<QString, QByteArray> fatFiles;
    for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        fatFiles.insert(QFileInfo(file).fileName(), Contents(file));
    }
    ASSERT_EQ(fatFiles.size(), 4);

    // The NTFS volume's live files of a name it holds once, by name.
    const QString ntfsOriginal = NtfsImage(QStringLiteral("ntfs512.img"));
    QHash<QString, BodyItem> ntfsFiles;
    QSet<QString> twice;
    for (const BodyItem& item : ListBodyWithFls(ntfsOriginal)) {
        if (item.folder || item.deleted)
            continue;
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (ntfsFiles.contains(name))
            twice.insert(name);
        ntfsFiles.insert(name, item);
    }

    struct Former
    {
        const char* name;
        QString original;
        const char* group;   // where the scan lists the former files
        int fewest;          // files compared at least
    };
    const Former formers[] = {
        {"FAT", fatOriginal, "FAT Folders/", 4},
        {"NTFS", ntfsOriginal, "NTFS Folders/", 20},
    };
    for (const Former& f : formers) {
        SCOPED_TRACE(f.name);
        const QString path = work.filePath(QStringLiteral("hfs-over.img"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(f.original, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        HfsVolumeWriter writer;
        ASSERT_TRUE(writer.WriteOver(path));
        tagDriveInfo drive{};   // an HFS+ volume of a disk
        drive.dwParentId = 1;
        drive.dwDiskType = 5;
        drive.dwSectorMultiplier = 1;
        pApp.m_pCurrentDrive = &drive;
        HfsScanHarness harness;
        const QList<FoundItem> found = harness.Scan(path, 0, QFileInfo(path).size() / 512, false, true);
        pApp.m_pMacFileSys = &harness.engine;
        PreviewFolder folder;
        PreviewExtractor extractor{folder, nullptr, QString()};
        const auto extract = [&extractor](const PreviewEntry& e) {
            return extractor.GetMacFileSaving(e, e.fileSize, e.name);
        };
        int compared = 0;
        int small = 0;
        for (const FoundItem& item : found) {
            // The former FAT files are listed as deleted ones, which they are.
            if (item.folder || !item.path.startsWith(QLatin1String(f.group)))
                continue;
            const QString name = item.path.section(QLatin1Char('/'), -1);
            QByteArray theirs;
            if (f.name == QLatin1String("FAT")) {
                if (!fatFiles.contains(name))
                    continue;
                theirs = fatFiles.value(name);
            } else {
                // Every large file, and a sample of the small ones.
                if (item.deleted || !ntfsFiles.contains(name) || twice.contains(name) || item.size == 0)
                    continue;
                if (item.size <= 4096 && small++ % 100 != 0 && name != QLatin1String("Budget Overview.xls"))
                    continue;
                theirs = ReadWithIcat(f.original, ntfsFiles.value(name).inode);
            }
            const QByteArray shown = Previewed(folder, extract, *item.record);
            EXPECT_TRUE(shown == theirs) << item.path.toStdString() << ": " << shown.size() << " bytes shown of "
                                         << theirs.size();
            ++compared;
        }
        EXPECT_GE(compared, f.fewest);
        pApp.m_pMacFileSys = nullptr;
        pApp.m_pCurrentDrive = nullptr;
    }
}

}  // namespace
