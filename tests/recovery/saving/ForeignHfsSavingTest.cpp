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
#include "tests/recovery/filesystems/hfs/HfsVolumeWriter.h"
#include "tests/support/SleuthKit.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* name;
    std::function<QString()> volume;   // the image formatted over the former HFS+ volume
    std::function<QList<FoundItem>(const QString& image, tagDriveInfo** drive)> scan;
    unsigned char fsCode;
};

struct Harnesses
{
    FatScanHarness fat;
    ExFatScanHarness exfat;
    NtfsScanHarness ntfs;
};

void PrepareSaving()
{
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    pApp.m_strSaveSourcePath.clear();
    pApp.m_bFileFilterMode = 0;
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
}

// The deep scans of the three engines; `volume` gives each one's image.
std::vector<Case> DeepScans(Harnesses& h, const std::function<QString(const char* engine)>& volume)
{
    FatScanHarness& fat = h.fat;
    ExFatScanHarness& exfat = h.exfat;
    NtfsScanHarness& ntfs = h.ntfs;
    return {
        {"FAT", [volume] { return volume("FAT"); },
         [&fat](const QString& image, tagDriveInfo** drive) {
             auto found = fat.Scan(image, true);
             *drive = fat.drive;
             pApp.m_pDosPartition = &fat.engine;
             return found;
         },
         static_cast<unsigned char>(DriveFsCode::Fat)},
        {"exFAT", [volume] { return volume("exFAT"); },
         [&exfat](const QString& image, tagDriveInfo** drive) {
             auto found = exfat.Scan(image, true);
             *drive = exfat.drive;
             pApp.m_pExFAT = &exfat.engine;
             return found;
         },
         static_cast<unsigned char>(DriveFsCode::ExFat)},
        {"NTFS", [volume] { return volume("NTFS"); },
         [&ntfs](const QString& image, tagDriveInfo** drive) {
             auto found = ntfs.Scan(image, true);
             *drive = ntfs.drive;
             return found;
         },
         static_cast<unsigned char>(DriveFsCode::Ntfs)},
    };
}

// Saves every entry found and gives the destination; `report` receives
// what the save tells.
void SaveAll(const Case& c, tagDriveInfo* drive, const QString& destination, SavingReport* report = nullptr)
{
    ASSERT_NE(drive, nullptr) << c.name;
    drive->bFileSystem = c.fsCode;
    drive->dwParentId = 1;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    SavingRun run;
    const SavingReport told = run.Run(destination, false);
    pApp.m_pDosPartition = nullptr;
    pApp.m_pExFAT = nullptr;
    EXPECT_EQ(told.unreadableSectors, 0u) << c.name;
    if (report)
        *report = told;
}

// The deep scans of the three engines, each over a copy of the HFS+ image
// `hfs` formatted over with mkfs.fat -F 16, mkfs.exfat or mkntfs (none
// clears free space, and the fresh volumes' roots are empty) in `dir`; an
// empty path where the formatter failed.
std::vector<Case> ScansOfReformats(Harnesses& harnesses, const QString& hfs, const QString& dir)
{
    return DeepScans(harnesses, [hfs, dir](const char* engine) {
        static const QMap<QString, QPair<QString, QStringList>> formatters{
            {QStringLiteral("FAT"), {QStringLiteral("mkfs.fat"), {QStringLiteral("-F"), QStringLiteral("16")}}},
            {QStringLiteral("exFAT"), {QStringLiteral("mkfs.exfat"), {}}},
            {QStringLiteral("NTFS"),
             {QStringLiteral("mkntfs"), {QStringLiteral("-Q"), QStringLiteral("-F"), QStringLiteral("-q")}}},
        };
        const QString image = dir + QStringLiteral("/over-hfs-%1.img").arg(QString::fromLatin1(engine));
        QFile::remove(image);
        const auto formatter = formatters.value(QString::fromLatin1(engine));
        if (!QFile::copy(hfs, image))
            return QString();
        QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner);
        QProcess format;
        format.start(formatter.first, formatter.second + QStringList{image});
        if (!format.waitForFinished(120000) || format.exitCode() != 0)
            return QString();
        return image;
    });
}

// The files of a former HFS+ catalog met by the FAT, exFAT and NTFS deep
// scans are saved through the HFS+ engine set up on that volume, with the
// bytes the former volume held, and lose their marks; those of its root too,
// which are listed under the lost folder that stands for that root.
TEST(ForeignHfsSaving, FilesOfAFormerCatalogMetByEachDeepScan)
{
    PrepareSaving();
    Harnesses harnesses;
    const std::vector<Case> cases = DeepScans(harnesses, [](const char* engine) {
        const QString name(QString::fromLatin1(engine));
        return name == QLatin1String("FAT")     ? FatImage(QStringLiteral("fat16.img"))
               : name == QLatin1String("exFAT") ? ExFatImage(QStringLiteral("exfat-moved.img"))
                                                : NtfsImage(QStringLiteral("ntfs512.img"));
    });
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QTemporaryDir destination;
        ASSERT_TRUE(dir.isValid() && destination.isValid());
        const QString image = dir.filePath(QStringLiteral("over-hfs.img"));
        ASSERT_TRUE(WriteFormerHfsVolume(c.volume(), image)) << c.name;
        const QByteArray imageHash = FileHash(image);
        tagDriveInfo* drive = nullptr;
        const QList<FoundItem> found = c.scan(image, &drive);
        SaveAll(c, drive, destination.path());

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

// The writer's fuller HFS+ volume, formatted over with mkfs.fat -F 16,
// mkfs.exfat and mkntfs (none clears free space, and the fresh volumes'
// roots are empty): each deep scan lists every
// file fls listed on the HFS+ volume as an HFS+ entry, and saves it with the
// bytes icat read there, the file fragmented through the extents-overflow
// tree included.
TEST(ForeignHfsSaving, FilesOfTheWritersVolumeAfterEachReformat)
{
    PrepareSaving();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hfs = dir.filePath(QStringLiteral("hfs.img"));
    {
        QFile file(hfs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(16) << 20));
    }
    HfsVolumeWriter writer;
    writer.fuller = true;
    writer.firstBlock = 1024;   // 4 MiB in, past what the formatters write at the start
    ASSERT_TRUE(writer.WriteOver(hfs));
    QMap<QString, QByteArray> expected;   // file name -> bytes
    for (const ListedItem& item : ListWithFls(hfs))
        if (!item.folder)
            expected.insert(item.path.section(QLatin1Char('/'), -1), ReadWithIcat(hfs, item.inode));
    ASSERT_EQ(expected.size(), 6);

    Harnesses harnesses;
    for (const Case& c : ScansOfReformats(harnesses, hfs, dir.path())) {
        const QString image = c.volume();
        ASSERT_FALSE(image.isEmpty()) << c.name << ": the formatter failed";
        const QByteArray imageHash = FileHash(image);
        QTemporaryDir destination;
        tagDriveInfo* drive = nullptr;
        const QList<FoundItem> found = c.scan(image, &drive);
        SaveAll(c, drive, destination.path());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            const FoundItem* hit = nullptr;
            for (const FoundItem& item : found)
                if (!item.folder && item.record->bFileSystem == 5 && item.path.endsWith(QLatin1Char('/') + it.key()))
                    hit = &item;
            ASSERT_NE(hit, nullptr) << c.name << " " << it.key().toStdString();
            const QString saved = destination.path() + QStringLiteral("/#Root/") + hit->path;
            EXPECT_TRUE(FileBytes(saved) == it.value()) << c.name << " " << hit->path.toStdString();
        }
        EXPECT_EQ(FileHash(image), imageHash) << c.name << ": the source image was written";
        QFile::remove(image);
    }
}

// The writer's volume with files kept compressed, formatted over: the
// catalog the deep scans meet marks them compressed, but its attributes tree
// (how and where each is kept) is not among what they find. Each is named
// with the reason among the files not saved and nothing lands under its
// name; every other file of the volume is saved with the bytes the sleuth
// kit copied out of it.
TEST(ForeignHfsSaving, CompressedFilesOfAFormerCatalogAreNamedAsNotSaved)
{
    PrepareSaving();
    const QString sweep = QStringLiteral(SUITE_FIXTURE_DIR "/hfs-sweep/");
    const QString hfs = sweep + QStringLiteral("hfsplus-compressed-late.img");
    const QString reference = sweep + QStringLiteral("hfsplus-compressed-late.ref/");
    QStringList listed;
    for (const ListedItem& item : ListWithFls(hfs))
        if (!item.folder && !item.path.startsWith(QLatin1Char('$')))
            listed << item.path;
    const QStringList compressed{QStringLiteral("Compressed/inline.txt"), QStringLiteral("Compressed/in fork.bin"),
                                 QStringLiteral("Compressed/raw inline.txt")};
    for (const QString& path : compressed)
        ASSERT_TRUE(listed.contains(path)) << path.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Harnesses harnesses;
    for (const Case& c : ScansOfReformats(harnesses, hfs, dir.path())) {
        const QString image = c.volume();
        ASSERT_FALSE(image.isEmpty()) << c.name << ": the formatter failed";
        QTemporaryDir destination;
        tagDriveInfo* drive = nullptr;
        const QList<FoundItem> found = c.scan(image, &drive);
        SavingReport report;
        SaveAll(c, drive, destination.path(), &report);
        int saved = 0;
        for (const QString& path : listed) {
            const FoundItem* hit = nullptr;
            for (const FoundItem& item : found)
                if (!item.folder && item.record->bFileSystem == 5
                    && (item.path == path || item.path.endsWith(QLatin1Char('/') + path)))
                    hit = &item;
            ASSERT_NE(hit, nullptr) << c.name << " " << path.toStdString();
            const QString landed = destination.path() + QStringLiteral("/#Root/") + hit->path;
            if (compressed.contains(path)) {
                EXPECT_FALSE(QFileInfo::exists(landed)) << c.name << " " << path.toStdString();
                EXPECT_TRUE(report.failedPaths.contains(
                    QStringLiteral("#Root/") + hit->path + QStringLiteral(": it is compressed and its compression attribute cannot be read")))
                    << c.name << " " << path.toStdString() << " not in: "
                    << report.failedPaths.join(QLatin1String("; ")).toStdString();
                continue;
            }
            ++saved;
            // tsk_recover copies out no empty file.
            const QByteArray expected = FileBytes(reference + path);
            EXPECT_TRUE(FileBytes(landed) == expected) << c.name << " " << path.toStdString();
        }
        EXPECT_EQ(saved, listed.size() - compressed.size()) << c.name;
        EXPECT_EQ(report.failed, uint64_t(compressed.size())) << c.name;
        QFile::remove(image);
    }
}

}  // namespace
