#include "ApfsScanHarness.h"
#include "SavingHarness.h"
#include "tests/support/JpegSignature.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/preview/PreviewEntry.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kUnmarked = 1;
constexpr uint8_t kMarked = 2;
constexpr uint8_t kPartlyMarked = 3;

QString Md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// A mounted volume's folder: nested folders, a hidden file, a file of
// several copy pieces and the writer's camera photo.
QString MakeVolumeTree(const QTemporaryDir& dir)
{
    const QString root = dir.path() + QStringLiteral("/volume");
    QDir(dir.path()).mkpath(QStringLiteral("volume/Ünïcode Földer/Deep"));
    WriteFile(root + QStringLiteral("/top.txt"), QByteArray("top level\n"));
    WriteFile(root + QStringLiteral("/.hidden"), QByteArray(333, 'h'));
    QByteArray pieces;
    for (int i = 0; i < 20000; ++i)
        pieces.append(static_cast<char>(i * 7 + i / 251));
    WriteFile(root + QStringLiteral("/Ünïcode Földer/Deep/pieces.bin"), pieces);
    QFile::copy(ApfsImage(QStringLiteral("camera.jpg")), root + QStringLiteral("/Ünïcode Földer/photo.jpg"));
    // Times of their own, well before any save, one a year apart.
    int year = 2015;
    for (const char* path : {"/top.txt", "/.hidden", "/Ünïcode Földer/Deep/pieces.bin", "/Ünïcode Földer/photo.jpg"}) {
        QFile file(root + QString::fromUtf8(path));
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime(QDate(year++, 5, 6), QTime(7, 8, 9), Qt::UTC), QFileDevice::FileModificationTime);
    }
    return root;
}

// A T2/Apple-silicon scan over a drive record of code 7 whose mount point
// is a folder and whose raw data is one of the writer's containers, then
// saved or previewed as the results window does.
class T2M1Saving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bFileFilterMode = 0;
        pApp.m_strSaveSourcePath.clear();
        drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(destination.isValid());
        root = MakeVolumeTree(dir);
        image = ApfsImage(QStringLiteral("omap-zeroed.img"));
        imageHash = FileHash(image);
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
        engine.CleanUp();
        results->CleanList();
        pApp.m_pT2M1ChipEngine = nullptr;
        if (pApp.m_pCurrentDrive == drive)
            pApp.m_pCurrentDrive = nullptr;
        std::free(drive);
        pApp.m_pScanResults = nullptr;
        pApp.m_pResultsWindow = nullptr;
        pApp.m_bStopProcess = 0;
        pApp.m_strSourcePath.clear();
        pApp.m_strSaveSourcePath.clear();
    }

    QMap<QString, FoundItem> Scan(bool deep)
    {
        const int units = qMin(image.size(), 127);
        std::memcpy(drive->wszDisplayName, image.utf16(), static_cast<size_t>(units) * 2);
        drive->dwNameLength = static_cast<uint32_t>(units * 2);
        const int mountUnits = qMin(root.size(), 259);
        std::memcpy(drive->wszMountPoint, root.utf16(), static_cast<size_t>(mountUnits) * 2);
        drive->dwMountPointLength = static_cast<uint32_t>(mountUnits * 2);
        drive->dwSectorMultiplier = 1;
        drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::T2M1);
        drive->llSectorCount = QFile(image).size() / 512;
        results->CleanList();
        results->OnInit();
        pApp.m_pScanResults = results.get();
        pApp.m_pResultsWindow = results.get();
        pApp.m_pCurrentDrive = drive;
        pApp.m_pT2M1ChipEngine = &engine;
        pApp.m_strSourcePath = image;
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bImageSource = 1;
        pApp.m_nEntriesFound = 0;
        pApp.m_nRawFilesAdded = 0;
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        engine.CleanUp();
        engine.Initialize();
        engine.SetParameters(root, true);
        if (deep) {
            LoadJpegSignature();
            pApp.m_bDeepSearchRunning = 1;
            engine.SearchDirsAdvance();
            UnloadSignatures();
        } else {
            engine.SearchDirsStandard(false);
        }
        QMap<QString, FoundItem> found;
        for (const FoundItem& item : FoundItems(2))
            found.insert(item.path, item);
        return found;
    }

    SavingReport SaveMarked(const QMap<QString, FoundItem>& found, const QStringList& paths)
    {
        // The files are marked and the folders above them partly marked,
        // as the tree's check boxes leave them.
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = kUnmarked;
        for (const QString& path : paths) {
            const FoundItem item = found.value(path);
            EXPECT_NE(item.record, nullptr) << path.toStdString();
            if (item.record)
                const_cast<tagNTDIR*>(item.record)->bTreeCheck = kMarked;
            const QStringList parts = path.split(QLatin1Char('/'));
            for (int n = 1; n < parts.size(); ++n) {
                const FoundItem folder = found.value(QStringList(parts.mid(0, n)).join(QLatin1Char('/')));
                if (folder.record)
                    const_cast<tagNTDIR*>(folder.record)->bTreeCheck = kPartlyMarked;
            }
        }
        SavingRun run;
        return run.Run(destination.path(), false);
    }

    QString Saved(const QString& path) const { return destination.path() + QStringLiteral("/#Root/") + path; }

    QString Preview(const FoundItem& item)
    {
        return results->SaveFilePreview(static_cast<unsigned long>(item.record->qwEntryId), 0x20,
                                        item.record->bFileSystem);
    }

    T2M1ChipEngine engine;
    std::unique_ptr<ScanResults> results = std::make_unique<ScanResults>();
    tagDriveInfo* drive = nullptr;
    QTemporaryDir dir;
    QTemporaryDir destination;
    QString root;
    QString image;
    QByteArray imageHash;
};

const char* const kWalkedFiles[] = {"top.txt", ".hidden", "Ünïcode Földer/Deep/pieces.bin",
                                    "Ünïcode Földer/photo.jpg"};

} // namespace

// Files of the mounted volume are copied from it, whatever their depth; the
// copies have the tree's bytes and times and are counted as saved.
TEST_F(T2M1Saving, WalkedFilesSaveWithTheTreesBytes)
{
    const QMap<QString, FoundItem> found = Scan(false);
    QStringList paths;
    for (const char* path : kWalkedFiles)
        paths << QString::fromUtf8(path);
    const SavingReport report = SaveMarked(found, paths);
    EXPECT_EQ(report.saved, static_cast<unsigned long>(paths.size()));
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.notSupported, 0u);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFileInfo(Saved(path)).isFile());
        EXPECT_EQ(FileHash(Saved(path)), FileHash(root + QLatin1Char('/') + path));
        // The copy keeps the time the list shows, the file's own.
        EXPECT_EQ(QFileInfo(Saved(path)).lastModified().toSecsSinceEpoch(),
                  QFileInfo(root + QLatin1Char('/') + path).lastModified().toSecsSinceEpoch());
        EXPECT_EQ(found.value(path).record->bTreeCheck, kUnmarked) << "a saved file loses its mark";
    }
}

// A file of the mounted volume that is gone by the time it is saved leaves
// nothing behind and keeps its mark; a file that shrank is filled to its
// listed size with zeros.
TEST_F(T2M1Saving, VanishedAndShrunkenFilesOfTheVolume)
{
    const QMap<QString, FoundItem> found = Scan(false);
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/top.txt")));
    WriteFile(root + QStringLiteral("/.hidden"), QByteArray(100, 's'));
    const SavingReport report = SaveMarked(found, {QStringLiteral("top.txt"), QStringLiteral(".hidden")});
    EXPECT_EQ(report.saved, 1u);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_FALSE(QFileInfo::exists(Saved(QStringLiteral("top.txt"))));
    EXPECT_EQ(found.value(QStringLiteral("top.txt")).record->bTreeCheck, kMarked);
    EXPECT_EQ(FileBytes(Saved(QStringLiteral(".hidden"))), QByteArray(100, 's') + QByteArray(233, '\0'));
}

// What the raw blocks still hold is read through the extents the deep scan
// kept: the files below "Lost Data" save with the writer's bytes, beside
// the mounted volume's own files and the carved photo.
TEST_F(T2M1Saving, RawScanFilesSaveWithTheWritersBytes)
{
    const QMap<QString, FoundItem> found = Scan(true);
    const QJsonObject manifest = ApfsManifest();
    QMap<QString, QString> expected;   // saved path -> MD5
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = QStringLiteral("Lost Data/") + file.value(QStringLiteral("path")).toString();
        // Empty files are not listed; compressed ones keep their data in a
        // resource fork, which the raw scan does not decode.
        if (file.value(QStringLiteral("size")).toInt() == 0 || path.contains(QLatin1String("compressed"))
            || !found.contains(path))
            continue;
        expected.insert(path, file.value(QStringLiteral("md5")).toString());
    }
    ASSERT_GE(expected.size(), 15);
    QStringList paths = expected.keys();
    paths << QStringLiteral("Ünïcode Földer/Deep/pieces.bin");
    const QJsonObject jpeg = manifest.value(QStringLiteral("jpeg")).toObject();
    const QString carved = QStringLiteral("/JPEG/%1.JPEG").arg(jpeg.value(QStringLiteral("block")).toInt() * 8LL);
    QString carvedPath;
    for (const QString& path : found.keys())
        if (path.endsWith(carved))
            carvedPath = path;
    ASSERT_FALSE(carvedPath.isEmpty());
    paths << carvedPath;

    const SavingReport report = SaveMarked(found, paths);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(QFileInfo(Saved(it.key())).isFile());
        EXPECT_EQ(Md5(FileBytes(Saved(it.key()))), it.value());
    }
    EXPECT_EQ(FileHash(Saved(QStringLiteral("Ünïcode Földer/Deep/pieces.bin"))),
              FileHash(root + QStringLiteral("/Ünïcode Földer/Deep/pieces.bin")));
    const QByteArray photo = FileBytes(Saved(carvedPath));
    ASSERT_GE(photo.size(), jpeg.value(QStringLiteral("size")).toInt());
    EXPECT_EQ(Md5(photo.left(jpeg.value(QStringLiteral("size")).toInt())), jpeg.value(QStringLiteral("md5")).toString());
}

// A found photo opens in the preview by each road: read through its extents
// from the raw blocks, and copied from the mounted volume by its name or,
// as the running preview asks, by its full path. Nothing of the source is
// changed and the extracted copies are the photo's bytes.
TEST_F(T2M1Saving, FoundPhotosOpenInThePreview)
{
    const QMap<QString, FoundItem> found = Scan(true);
    const QByteArray camera = FileBytes(ApfsImage(QStringLiteral("camera.jpg")));
    ASSERT_FALSE(camera.isEmpty());
    struct Case
    {
        const char* path;
        bool byFullPath;
    };
    const Case cases[] = {
        {"Lost Data/Photos/camera.jpg", false},
        {"Ünïcode Földer/photo.jpg", false},
        {"Ünïcode Földer/photo.jpg", true},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        SCOPED_TRACE(path.toStdString() + (c.byFullPath ? " by full path" : " by name"));
        const FoundItem item = found.value(path);
        ASSERT_NE(item.record, nullptr);
        QString written;
        if (c.byFullPath) {
            PreviewEntry entry = PreviewEntry::From(*item.record);
            entry.existingPath = root + QLatin1Char('/') + path;
            written = results->ExtractForPreview(entry, entry.fileSize, entry.existingPath, true);
        } else {
            written = Preview(item);
        }
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(QFileInfo(written).fileName(), QFileInfo(path).fileName());
        EXPECT_TRUE(FileBytes(written) == camera);
        QImage shown;
        EXPECT_TRUE(shown.load(written));
        EXPECT_FALSE(shown.isNull());
        QFile::remove(written);
    }
}

// The path of a file of the mounted volume is rebuilt from its folders'
// entries of the same file system; names that are no single path component
// and files that are gone give no path.
TEST_F(T2M1Saving, ExistingFilePathsComeFromTheFolderEntries)
{
    const QMap<QString, FoundItem> found = Scan(false);
    const FoundItem deep = found.value(QStringLiteral("Ünïcode Földer/Deep/pieces.bin"));
    ASSERT_NE(deep.record, nullptr);
    const uint64_t parent = deep.record->qwParentId;
    const uint8_t code = deep.record->bFileSystem;
    struct Case
    {
        uint64_t parent;
        uint8_t code;
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {parent, code, QStringLiteral("pieces.bin"), root + QStringLiteral("/Ünïcode Földer/Deep/pieces.bin")},
        {2, code, QStringLiteral("top.txt"), root + QStringLiteral("/top.txt")},
        {2, code, QStringLiteral("missing.txt"), QString()},
        {parent, static_cast<uint8_t>(code - 1), QStringLiteral("pieces.bin"), QString()},
        {parent, code, QStringLiteral(".."), QString()},
        {parent, code, QStringLiteral("../../top.txt"), QString()},
        {2, code, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ScanResults::GetExistingFilePath(c.parent, c.code, c.name), c.expected);
    }
}
