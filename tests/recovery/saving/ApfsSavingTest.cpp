#include "ApfsScanHarness.h"
#include "SavingHarness.h"
#include "tests/support/JpegSignature.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/ApfsExtentReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

QString Md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// A file's entry of a manifest, by its path; empty when it lists none.
QJsonObject ManifestFile(const QJsonObject& manifest, const QString& path)
{
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray())
        if (value.toObject().value(QStringLiteral("path")).toString() == path)
            return value.toObject();
    return QJsonObject();
}

// Saving after a quick scan of the writer's container, served with 512- and
// 4096-byte sectors; the image must be unchanged afterwards.
class ApfsSaving : public ::testing::TestWithParam<unsigned int>
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bFileFilterMode = 0;
        pApp.m_strSaveSourcePath.clear();
        image = ApfsImage(QStringLiteral("clean.img"));
        imageHash = FileHash(image);
        ASSERT_TRUE(harness.Open(image, GetParam()));
        harness.drive->bFileSystem = 6;
        found = harness.Scan(false);
        pApp.m_pAPFSEngine = &harness.engine;
        ASSERT_TRUE(destination.isValid());
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
        pApp.m_pAPFSEngine = nullptr;
    }
    QString Saved(const QString& path) const { return destination.path() + QStringLiteral("/#Root/") + path; }

    ApfsScanHarness harness;
    QString image;
    QByteArray imageHash;
    QList<ApfsItem> found;
    QTemporaryDir destination;
};

// Every file of the tree (nested, 1 to 4097 bytes, fragmented, sparse, a
// clone, a photo in two pieces, files compressed into their resource fork
// and inside their attribute) saves with the manifest's bytes, which are
// also the bytes icat reads, and with the modification time fls gives it;
// the small files go through the writer threads, between a link and files
// with attributes made on the saving thread.
TEST_P(ApfsSaving, SavesTheTreeWithTheManifestsBytes)
{
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_TRUE(report.rootMade);
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_EQ(report.failed, 0u);

    const QJsonObject manifest = ApfsManifest();
    const long long volume = manifest.value(QStringLiteral("volume_block")).toInt();
    const QMap<QString, long long> times = ApfsTimesWithFls(image, volume);
    int compared = 0;
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        // The scan lists no empty files.
        if (file.value(QStringLiteral("size")).toInt() == 0)
            continue;
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFileInfo(Saved(path)).isFile());
        const QByteArray bytes = FileBytes(Saved(path));
        EXPECT_EQ(Md5(bytes), file.value(QStringLiteral("md5")).toString());
        EXPECT_TRUE(bytes == ReadWithIcat(image, volume, file.value(QStringLiteral("inode")).toInt()));
        ASSERT_TRUE(times.contains(path));
        EXPECT_EQ(QFileInfo(Saved(path)).lastModified().toSecsSinceEpoch(), times.value(path));
        ++compared;
    }
    EXPECT_GE(compared, 20);
    for (const ApfsItem& item : found)
        if (!item.folder) {
            EXPECT_EQ(item.record->bTreeCheck, 1) << item.path.toStdString();
        }
}

// Sectors of the fragmented file that cannot be read: written as zeros where
// they stand, the file named in the end notice and kept marked, every other
// file whole. Then a source that stops reading after the file's first piece,
// as a pulled disk does: the save ends saying so, the cut file is not left
// under its name nor counted as saved, and it keeps its mark.
TEST_P(ApfsSaving, UnreadableSectorsAreNamedAndASourceLostInAFileEndsTheSave)
{
    const QString kPath = QStringLiteral("Photos/fragmented.dat");
    const QJsonObject manifest = ApfsManifest();
    const long long volume = manifest.value(QStringLiteral("volume_block")).toInt();
    const QJsonObject fragmented = ManifestFile(manifest, kPath);
    const QJsonArray extents = fragmented.value(QStringLiteral("extents")).toArray();
    ASSERT_GE(extents.size(), 2);
    const QByteArray whole = ReadWithIcat(image, volume, fragmented.value(QStringLiteral("inode")).toInt());
    ASSERT_EQ(whole.size(), fragmented.value(QStringLiteral("size")).toInt());
    const tagNTDIR* record = nullptr;
    int files = 0;
    for (const ApfsItem& item : found) {
        if (item.folder)
            continue;
        ++files;
        if (item.path == kPath)
            record = item.record;
    }
    ASSERT_NE(record, nullptr);
    const auto markAll = [] {
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
    };
    const auto marked = [&found = found] {
        int count = 0;
        for (const ApfsItem& item : found)
            count += !item.folder && item.record->bTreeCheck == 2 ? 1 : 0;
        return count;
    };

    // Two 512-byte sectors at the start of the second piece: one sector of
    // the drive's own size.
    const long long logical = extents.at(1).toArray().at(0).toVariant().toLongLong();
    const long long block = extents.at(1).toArray().at(2).toVariant().toLongLong();
    SetUnreadableSectors(image, {block * 8, block * 8 + 1});
    markAll();
    SavingRun damaged;
    const SavingReport zeros = damaged.Run(destination.path(), false);
    SetUnreadableSectors(QString(), {});
    const int zeroBytes = GetParam() == 1 ? 1024 : 4096;
    EXPECT_EQ(zeros.stop, SavingReport::Stop::None);
    EXPECT_EQ(zeros.unreadableSectors, GetParam() == 1 ? 2u : 1u);
    EXPECT_EQ(zeros.withZeros, 1u);
    EXPECT_EQ(zeros.withZerosPaths, QStringList{QStringLiteral("#Root/") + kPath});
    EXPECT_EQ(zeros.failed, 0u);
    QByteArray expected = whole;
    expected.replace(static_cast<int>(logical), zeroBytes, QByteArray(zeroBytes, '\0'));
    EXPECT_TRUE(FileBytes(Saved(kPath)) == expected);
    EXPECT_EQ(record->bTreeCheck, 2);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(zeros.saved + zeros.withZeros, static_cast<unsigned long long>(files));
    EXPECT_TRUE(ScanResults::SavingSummary(zeros).contains(QStringLiteral("#Root/") + kPath));

    // Every sector unreadable once the first piece is written.
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    QVector<long long> all;
    for (long long sector = 0; sector < QFileInfo(image).size() / 512; ++sector)
        all << sector;
    markAll();
    SavingRun lost;
    QObject::connect(&lost.thread, &QSavingFilesThread::SavingProgress, &lost.thread,
                     [&lost, &all, this] {
                         if (lost.thread.m_strCurrentFile == QLatin1String("fragmented.dat"))
                             SetUnreadableSectors(image, all);
                     },
                     Qt::DirectConnection);
    const SavingReport cut = lost.Run(second.path(), false);
    SetUnreadableSectors(QString(), {});
    EXPECT_EQ(cut.stop, SavingReport::Stop::SourceLost);
    EXPECT_FALSE(QFileInfo::exists(second.path() + QStringLiteral("/#Root/") + kPath));
    EXPECT_EQ(cut.failed, 1u);
    EXPECT_EQ(cut.withZeros, 0u);
    EXPECT_EQ(cut.unreadableSectors, 0u);
    EXPECT_EQ(record->bTreeCheck, 2);
    EXPECT_EQ(cut.saved + cut.failed + cut.notSaved, static_cast<unsigned long long>(files));
    EXPECT_EQ(marked(), files - static_cast<int>(cut.saved));
    const QString notice = ScanResults::SavingSummary(cut);
    EXPECT_TRUE(notice.contains(QStringLiteral("The source can no longer be read."))) << notice.toStdString();
    // What was saved before the source went is whole.
    for (const ApfsItem& item : found)
        if (!item.folder && item.record->bTreeCheck == 1) {
            EXPECT_TRUE(FileBytes(second.path() + QStringLiteral("/#Root/") + item.path)
                        == FileBytes(destination.path() + QStringLiteral("/#Root/") + item.path))
                << item.path.toStdString();
        }
}

// A Fusion container: the fragmented file's pieces after its first lie on
// the second device of the pair, at other blocks than on this one. They are
// read from the second device, which the drive list holds as a hidden volume
// of the pair, and the file saves with its own bytes.
TEST_P(ApfsSaving, PiecesOnTheSecondDeviceOfAFusionPairAreReadFromIt)
{
    const QString kPath = QStringLiteral("Photos/fragmented.dat");
    const QJsonObject manifest = ApfsManifest();
    const long long volume = manifest.value(QStringLiteral("volume_block")).toInt();
    const QJsonObject fragmented = ManifestFile(manifest, kPath);
    const QByteArray whole = ReadWithIcat(image, volume, fragmented.value(QStringLiteral("inode")).toInt());
    ASSERT_EQ(whole.size(), fragmented.value(QStringLiteral("size")).toInt());
    const tagNTDIR* record = nullptr;
    for (const ApfsItem& item : found)
        if (item.path == kPath)
            record = item.record;
    ASSERT_NE(record, nullptr);
    _APFSExtentsOfFile* extents = pApp.m_hashExtentsById.value(static_cast<unsigned int>(record->qwEntryId), nullptr);
    ASSERT_NE(extents, nullptr);
    ASSERT_NE(extents->pExtents, nullptr);
    ASSERT_NE(extents->pExtents->pNext, nullptr);

    // The second device: the later pieces' blocks, each placed 40 blocks
    // further on than this device has them, where this one holds other bytes.
    constexpr uint64_t kBlock = 4096;
    constexpr uint64_t kShift = 40;
    QTemporaryDir pair;
    ASSERT_TRUE(pair.isValid());
    const QString secondPath = pair.filePath(QStringLiteral("second.img"));
    QFile main(image);
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    QFile second(secondPath);
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    ASSERT_TRUE(second.resize(main.size() + static_cast<qint64>(kShift * kBlock)));
    extents->pExtents->bDevice = 1;
    int moved = 0;
    for (_APFSFileExtent* e = extents->pExtents->pNext; e; e = e->pNext) {
        const qint64 length = static_cast<qint64>(e->qwLengthAndFlags & 0x00FFFFFFFFFFFFFFull);
        if (e->qwPhysicalBlock == 0 || length == 0)
            continue;
        main.seek(static_cast<qint64>(e->qwPhysicalBlock * kBlock));
        const QByteArray piece = main.read(length);
        main.seek(static_cast<qint64>((e->qwPhysicalBlock + kShift) * kBlock));
        ASSERT_FALSE(main.read(length) == piece) << "this device holds the piece at the shifted block too";
        second.seek(static_cast<qint64>((e->qwPhysicalBlock + kShift) * kBlock));
        second.write(piece);
        e->qwPhysicalBlock += kShift;
        e->bDevice = 2;
        ++moved;
    }
    second.close();
    ASSERT_GE(moved, 1);

    unsigned char uuid[16] = {0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00};
    harness.drive->APFSVolumeEntry.bFusion = 1;
    std::memcpy(harness.drive->APFSVolumeEntry.abyFusionUuid, uuid, 16);
    ASSERT_EQ(pDriveListStart, nullptr);
    auto* partner = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    partner->dwId = 2;
    partner->dwParentId = 1;
    partner->bHidden = 1;
    partner->dwSectorMultiplier = GetParam();
    partner->dwDevicePathLength = PutUtf16(partner->wszDevicePath, 64, secondPath);
    ASSERT_EQ(partner->dwDevicePathLength, static_cast<uint32_t>(secondPath.size() * 2));
    uuid[15] = 0x01;
    std::memcpy(partner->APFSVolumeEntry.abyFusionUuid, uuid, 16);
    partner->APFSVolumeEntry.bFusion = 1;
    partner->APFSVolumeEntry.bFusionRole = 2;
    partner->APFSVolumeEntry.dwBlockSize = kBlock;
    AppendToDriveList(partner);

    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    FreeDriveList();
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.notSaved, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_TRUE(FileBytes(Saved(kPath)) == whole) << FileBytes(Saved(kPath)).size() << " of " << whole.size();
    EXPECT_EQ(record->bTreeCheck, 1);
}

INSTANTIATE_TEST_SUITE_P(Multipliers, ApfsSaving, ::testing::Values(1u, 8u));

// The files of a software-encrypted volume, unlocked with its password, save
// with the writer's bytes, and sectors that cannot be read as zeros; the
// image stays as it was.
TEST(ApfsEncryptedSaving, UnlockedFilesSaveWithTheWritersBytes)
{
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bFileFilterMode = 0;
    pApp.m_strSaveSourcePath.clear();
    const QString folder = QStringLiteral(SUITE_FIXTURE_DIR "/apfs-encrypted/");
    QFile manifestFile(folder + QStringLiteral("encrypted.json"));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    const QString image = folder + QStringLiteral("encrypted.img");
    const QByteArray imageHash = FileHash(image);
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, 1));
    harness.drive->bFileSystem = 6;
    pApp.m_pAPFSEngine = &harness.engine;
    ASSERT_FALSE(harness.Scan(false, manifest.value(QStringLiteral("password")).toString()).isEmpty());
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    int compared = 0;
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        if (file.value(QStringLiteral("size")).toInt() == 0)
            continue;
        const QString path = file.value(QStringLiteral("path")).toString();
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = FileBytes(destination.path() + QStringLiteral("/#Root/") + path);
        EXPECT_EQ(Md5(bytes), file.value(QStringLiteral("md5")).toString());
        ++compared;
    }
    EXPECT_GE(compared, 20);

    // Two sectors of the fragmented file's second piece cannot be read: they
    // are zeros in the saved file, never zeros deciphered into noise, and
    // the rest holds the plain twin's bytes.
    const QJsonObject fragmented = ManifestFile(manifest, QStringLiteral("Photos/fragmented.dat"));
    const QJsonArray extents = fragmented.value(QStringLiteral("extents")).toArray();
    ASSERT_GE(extents.size(), 2);
    const long long logical = extents.at(1).toArray().at(0).toVariant().toLongLong();
    const long long block = extents.at(1).toArray().at(2).toVariant().toLongLong();
    QByteArray expected = ReadWithIcat(folder + QStringLiteral("plain-twin.img"),
                                       manifest.value(QStringLiteral("volume_block")).toInt(),
                                       fragmented.value(QStringLiteral("inode")).toInt());
    ASSERT_EQ(Md5(expected), fragmented.value(QStringLiteral("md5")).toString());
    expected.replace(static_cast<int>(logical), 1024, QByteArray(1024, '\0'));
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    QTemporaryDir damaged;
    ASSERT_TRUE(damaged.isValid());
    SetUnreadableSectors(image, {block * 8, block * 8 + 1});
    SavingRun again;
    const SavingReport zeros = again.Run(damaged.path(), false);
    SetUnreadableSectors(QString(), {});
    EXPECT_EQ(zeros.unreadableSectors, 2u);
    EXPECT_EQ(zeros.withZerosPaths, QStringList{QStringLiteral("#Root/Photos/fragmented.dat")});
    EXPECT_TRUE(FileBytes(damaged.path() + QStringLiteral("/#Root/Photos/fragmented.dat")) == expected);

    EXPECT_EQ(FileHash(image), imageHash);
    SetApfsSectorDecryptor(nullptr);
    pApp.m_pAPFSEngine = nullptr;
}

// With the volume's object map zeroed, the deep scan's files save with the
// manifest's bytes wherever it placed them, and the photo it carved from
// free space saves from its sectors.
TEST(ApfsDeepScanSaving, FilesAndTheCarvedPhotoSaveWithTheirBytes)
{
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bFileFilterMode = 0;
    pApp.m_strSaveSourcePath.clear();
    const QString image = ApfsImage(QStringLiteral("omap-zeroed.img"));
    const QByteArray imageHash = FileHash(image);
    LoadJpegSignature();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, 1));
    harness.drive->bFileSystem = 6;
    const QList<ApfsItem> found = harness.Scan(true);
    UnloadSignatures();
    pApp.m_pAPFSEngine = &harness.engine;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    QTemporaryDir destination;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    pApp.m_pAPFSEngine = nullptr;
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_GT(report.saved, 20u);

    const QJsonObject manifest = ApfsManifest();
    QMap<QString, QString> md5ByName;
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        if (!file.value(QStringLiteral("compressed")).toBool())
            md5ByName.insert(file.value(QStringLiteral("path")).toString().section(QLatin1Char('/'), -1),
                             file.value(QStringLiteral("md5")).toString());
    }
    const QJsonObject jpeg = manifest.value(QStringLiteral("jpeg")).toObject();
    int files = 0;
    int photos = 0;
    for (const ApfsItem& item : found) {
        if (item.folder)
            continue;
        const QByteArray bytes = FileBytes(destination.path() + QStringLiteral("/#Root/") + item.path);
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (item.path.startsWith(QLatin1String("Raw Data/JPEG/"))) {
            // Carved from its first sector on: the image's bytes there.
            QFile source(image);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            source.seek(static_cast<qint64>(item.record->qwStartLocation) * 512);
            EXPECT_EQ(bytes.size(), item.size) << item.path.toStdString();
            EXPECT_TRUE(bytes == source.read(bytes.size())) << item.path.toStdString();
            photos += Md5(bytes.left(jpeg.value(QStringLiteral("size")).toInt()))
                      == jpeg.value(QStringLiteral("md5")).toString();
        } else if (md5ByName.contains(name)) {
            EXPECT_EQ(Md5(bytes), md5ByName.value(name)) << item.path.toStdString();
            ++files;
        }
    }
    EXPECT_EQ(photos, 1) << "the photo written into free space";
    EXPECT_GE(files, 20);
    EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
}

// A folder whose records are gone: its files and folders save below a
// numbered folder of "Lost Folders", each in its own folder, whatever ids the
// scan gave out. In the second container the ids reach the missing folder's
// inode number at its child folder, which must not become the holder of its
// own file nor lose its place.
TEST(ApfsLostFolderSaving, FilesOfAMissingFolderSaveInTheirFolders)
{
    const QJsonObject whole = ApfsManifest();
    const QJsonObject overlap = whole.value(QStringLiteral("orphan_overlap")).toObject();
    const struct
    {
        QString image;
        QJsonObject manifest;
        bool idsReachTheInode;
    } cases[] = {{QStringLiteral("orphan.img"), whole, false},
                 {overlap.value(QStringLiteral("image")).toString(), overlap, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image.toStdString());
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bFileFilterMode = 0;
        pApp.m_strSaveSourcePath.clear();
        const long long inode = c.manifest.value(QStringLiteral("orphan_folder")).toInt();
        ApfsScanHarness harness;
        ASSERT_TRUE(harness.Open(ApfsImage(c.image), 1));
        harness.drive->bFileSystem = 6;
        const QList<ApfsItem> found = harness.Scan(false);
        ASSERT_FALSE(found.isEmpty());

        // Every entry has an id of its own and is not its own parent.
        const QString holder = QStringLiteral("Lost Folders/Folder %1").arg(inode);
        QMap<unsigned long long, QString> byId;
        bool inodeGivenOut = false;
        for (const ApfsItem& item : found) {
            const unsigned long long id = item.record->qwEntryId;
            EXPECT_FALSE(byId.contains(id)) << item.path.toStdString() << " and " << byId.value(id).toStdString();
            EXPECT_NE(id, item.record->qwParentId) << item.path.toStdString();
            byId.insert(id, item.path);
            if (static_cast<long long>(id) == inode && item.path != holder)
                inodeGivenOut = true;
        }
        EXPECT_EQ(inodeGivenOut, c.idsReachTheInode) << "the container no longer makes the overlap";

        pApp.m_pAPFSEngine = &harness.engine;
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
        QTemporaryDir destination;
        ASSERT_TRUE(destination.isValid());
        SavingRun run;
        const SavingReport report = run.Run(destination.path(), false);
        pApp.m_pAPFSEngine = nullptr;
        EXPECT_EQ(report.failed, 0u);
        int compared = 0;
        for (const QJsonValue value : c.manifest.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = value.toObject();
            if (file.value(QStringLiteral("size")).toInt() == 0)
                continue;
            QString path = file.value(QStringLiteral("path")).toString();
            if (path.startsWith(QLatin1String("Orphans/")))
                path = holder + path.mid(7);
            SCOPED_TRACE(path.toStdString());
            const QString saved = destination.path() + QStringLiteral("/#Root/") + path;
            ASSERT_TRUE(QFileInfo(saved).isFile());
            EXPECT_EQ(Md5(FileBytes(saved)), file.value(QStringLiteral("md5")).toString());
            ++compared;
        }
        EXPECT_GE(compared, 20);
        EXPECT_TRUE(QFileInfo(destination.path() + QStringLiteral("/#Root/") + holder + QStringLiteral("/Child")).isDir());
    }
}

// The reader over extent lists of every shape, on a small image whose block
// n is filled with the byte n.
TEST(ApfsExtentReader, ExtentListsOfEveryShape)
{
    constexpr uint64_t kBlock = 4096;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.img"));
    QByteArray blocks;
    for (int n = 0; n < 16; ++n)
        blocks += QByteArray(kBlock, static_cast<char>(n));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(blocks);
    file.close();
    auto fill = [](char byte, uint64_t length) { return QByteArray(static_cast<int>(length), byte); };

    struct Piece
    {
        uint64_t offset, length, block;
        uint8_t device = 0;   // as the engine tags a Fusion container's extents
    };
    struct Case
    {
        const char* what;
        std::vector<Piece> extents;
        uint64_t size;
        QByteArray expected;
        unsigned long long left;
        unsigned long long unreadable;
    };
    const Case cases[] = {
        {"one extent, size inside its last block", {{0, 2 * kBlock, 3}}, 5000, fill(3, 4096) + fill(4, 904), 0, 0},
        {"sparse extent between two", {{0, kBlock, 1}, {kBlock, 2 * kBlock, 0}, {3 * kBlock, kBlock, 7}}, 4 * kBlock,
         fill(1, 4096) + fill(0, 8192) + fill(7, 4096), 0, 0},
        {"gap between two extents", {{0, kBlock, 2}, {2 * kBlock, kBlock, 5}}, 3 * kBlock,
         fill(2, 4096) + fill(0, 4096) + fill(5, 4096), 0, 0},
        {"listed out of order", {{kBlock, kBlock, 9}, {0, kBlock, 8}}, 2 * kBlock, fill(8, 4096) + fill(9, 4096), 0, 0},
        {"extents past the size are not read", {{0, kBlock, 6}, {kBlock, kBlock, 999999}}, 100, fill(6, 100), 0, 0},
        {"length not a multiple of the block", {{0, kBlock + 10, 10}, {kBlock + 10, 100, 12}}, kBlock + 110,
         fill(10, 4096) + fill(11, 10) + fill(12, 100), 0, 0},
        {"extents end before the size", {{0, kBlock, 4}}, 3 * kBlock, fill(4, 4096), 2 * kBlock, 0},
        {"a node without block and length ends the list", {{0, kBlock, 4}, {0, 0, 0}, {kBlock, kBlock, 5}},
         2 * kBlock, fill(4, 4096), kBlock, 0},
        {"a block past the image's end reads as zeros", {{0, kBlock, 14}, {kBlock, kBlock, 20}}, 2 * kBlock,
         fill(14, 4096) + fill(0, 4096), 0, 8},
        {"a block number that overflows reads as zeros", {{0, kBlock, 1ull << 60}}, kBlock, fill(0, 4096), 0, 8},
        {"Fusion: extents on the main device are read", {{0, kBlock, 6, 1}, {kBlock, kBlock, 7, 1}}, 2 * kBlock,
         fill(6, 4096) + fill(7, 4096), 0, 0},
        {"Fusion: an extent on the second device is not read from this one",
         {{0, kBlock, 3, 1}, {kBlock, kBlock, 5, 2}, {2 * kBlock, kBlock, 8, 1}}, 3 * kBlock, fill(3, 4096),
         2 * kBlock, 0},
        {"Fusion: a file wholly on the second device gives nothing", {{0, kBlock, 9, 2}}, 100, QByteArray(), 100, 0},
    };
    QAPFS engine;
    engine.m_nBlockSize = kBlock;
    engine.m_nSectorMultiplier = 1;
    engine.m_nStartSector = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The engine's list: heap nodes, as it keeps them.
        _APFSFileExtent* head = nullptr;
        _APFSFileExtent** end = &head;
        for (const Piece& p : c.extents) {
            auto* e = static_cast<_APFSFileExtent*>(calloc(1, sizeof(_APFSFileExtent)));
            e->qwLogicalOffset = p.offset;
            e->qwLengthAndFlags = p.length;
            e->qwPhysicalBlock = p.block;
            e->bDevice = p.device;
            *end = e;
            end = &e->pNext;
        }
        _APFSExtentsOfFile record{};
        record.dwFileId = 77;
        record.pExtents = head;
        pApp.m_hashExtentsById.insert(77, &record);
        {
            ApfsExtentReader reader(engine, 0x100000000ull + 77, c.size, path);
            EXPECT_TRUE(reader.HasExtents());
            QByteArray read;
            const unsigned char* data = nullptr;
            size_t size = 0;
            while (reader.Next(&data, &size))
                read.append(reinterpret_cast<const char*>(data), static_cast<int>(size));
            EXPECT_TRUE(read == c.expected) << read.size() << " bytes";
            EXPECT_EQ(reader.BytesLeft(), c.left);
            EXPECT_EQ(reader.UnreadableSectors(), c.unreadable);
        }
        pApp.m_hashExtentsById.remove(77);
        while (head) {
            _APFSFileExtent* next = head->pNext;
            free(head);
            head = next;
        }
    }
    // A file with bytes but no list kept for it.
    ApfsExtentReader none(engine, 78, 10, path);
    EXPECT_FALSE(none.HasExtents());
    ApfsExtentReader empty(engine, 78, 0, path);
    EXPECT_TRUE(empty.HasExtents());
}

} // namespace
