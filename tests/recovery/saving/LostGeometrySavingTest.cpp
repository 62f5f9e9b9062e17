// Saving from a FAT volume whose boot sectors and FATs are gone: the deep
// scan finds the data start from the folders, and every file that lay in one
// run of clusters comes back with the bytes the sleuth kit reads from the
// intact volume. A FAT32 root directory has no "." entry to be found by, so
// files are matched by their names, which are unique in these volumes.
#include "FatScanHarness.h"
#include "SavingHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/JpegSignature.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>

namespace {

struct Wiped
{
    const char* damaged;
    const char* intact;
};

void PrintTo(const Wiped& wiped, std::ostream* out)
{
    *out << wiped.damaged;
}

QString WipedImage(const char* name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/wiped-fat/") + QLatin1String(name);
}

// The first sector of cluster 2, from the intact boot sector.
long long DataStart(const QString& image)
{
    const QByteArray boot = FileBytes(image).left(512);
    const auto* b = reinterpret_cast<const unsigned char*>(boot.constData());
    const long long reserved = b[14] | (b[15] << 8);
    const long long rootSectors = ((b[17] | (b[18] << 8)) * 32 + 511) / 512;
    const long long fat16 = b[22] | (b[23] << 8);
    const long long fat32 = b[36] | (b[37] << 8) | (b[38] << 16) | (static_cast<long long>(b[39]) << 24);
    return reserved + b[16] * (fat16 ? fat16 : fat32) + rootSectors;
}

QString LastPart(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// istat's cluster list of a file in one run from its first cluster; false
// when the file is fragmented (a volume without a FAT cannot follow it).
bool InOneRun(const QString& image, const QString& inode)
{
    QProcess istat;
    istat.start(QStringLiteral("istat"), {image, inode});
    istat.waitForFinished(60000);
    const QString text = QString::fromUtf8(istat.readAllStandardOutput());
    const QStringList numbers = text.section(QStringLiteral("Sectors:"), 1).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                                    Qt::SkipEmptyParts);
    // The sectors of the last cluster past the end of the file show as 0.
    for (int i = 1; i < numbers.size() && numbers[i] != QLatin1String("0"); ++i)
        if (numbers[i].toLongLong() != numbers[i - 1].toLongLong() + 1)
            return false;
    return true;
}

class LostGeometrySaving : public ::testing::TestWithParam<Wiped>
{
protected:
    void TearDown() override { pApp.m_pDosPartition = nullptr; }
};

}  // namespace

TEST_P(LostGeometrySaving, SavesTheFilesOfAVolumeWithoutBootSectorsAndFats)
{
    const QString damaged = WipedImage(GetParam().damaged);
    const QString intact = WipedImage(GetParam().intact);
    const QByteArray damagedHash = FileHash(damaged);

    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(damaged, true);
    ReadyVolumeSave(harness.drive, 2);
    pApp.m_pDosPartition = &harness.engine;
    EXPECT_EQ(harness.engine.GetSectorNoForClusterNo(2), DataStart(intact));
    QMap<QString, FoundItem> byName;
    QStringList seen;
    for (const FoundItem& item : found) {
        // Without a FAT every cluster reads as free, so live files may show as deleted.
        if (!item.folder)
            byName.insert(LastPart(item.path), item);
        seen << item.path;
    }
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;

    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, static_cast<unsigned long>(found.size()));
    EXPECT_TRUE(report.rootMade);
    EXPECT_EQ(report.failed, 0u);

    int compared = 0;
    for (const ListedItem& listed : ListWithFls(intact)) {
        if (listed.folder || listed.deleted)
            continue;
        const QString name = LastPart(listed.path);
        ASSERT_TRUE(byName.contains(name)) << listed.path.toStdString() << " not found in\n"
                                           << seen.join(QLatin1Char('\n')).toStdString();
        if (!InOneRun(intact, listed.inode))
            continue;
        const QString saved = destination.path() + QStringLiteral("/#Root/") + byName.value(name).path;
        ASSERT_TRUE(QFileInfo(saved).isFile()) << listed.path.toStdString();
        EXPECT_EQ(FileHash(saved), QCryptographicHash::hash(ReadWithIcat(intact, listed.inode),
                                                            QCryptographicHash::Sha256).toHex())
            << listed.path.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 5);
    EXPECT_EQ(FileHash(damaged), damagedHash) << "the source image was written";
}

INSTANTIATE_TEST_SUITE_P(Images, LostGeometrySaving,
                         ::testing::Values(Wiped{"fat16-wiped.img", "fat16-lost.img"},
                                           Wiped{"fat32-wiped.img", "fat32-lost.img"}),
                         [](const auto& info) { return std::string(info.param.damaged, 5); });

// Without boot sector, FATs, root directory and folders nothing names a
// layout: the deep scan keeps one-sector clusters from the volume start, the
// photos are carved, and each is copied in runs of 8 MiB chunks, the larger
// one in two, with the per-file bar set to the number of chunks.
TEST(LostGeometrySavingOfCarvedPhotos, CopiesEachPhotoInChunksWithTheBytesTheSleuthKitReads)
{
    const QString damaged = WipedImage("fat16-bare-wiped.img");
    const QString intact = WipedImage("fat16-bare.img");
    const QByteArray damagedHash = FileHash(damaged);
    QMap<qint64, QByteArray> photos;   // by size
    for (const ListedItem& listed : ListWithFls(intact))
        if (listed.path.endsWith(QLatin1String(".jpg"))) {
            const QByteArray bytes = ReadWithIcat(intact, listed.inode);
            photos.insert(bytes.size(), bytes);
        }
    ASSERT_EQ(photos.size(), 2);
    ASSERT_GT(photos.lastKey(), 8 * 1024 * 1024);

    LoadJpegSignature();
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(damaged, true);
    UnloadSignatures();
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, 1);
    EXPECT_EQ(harness.engine.GetSectorNoForClusterNo(2), 2) << "cluster n is volume sector n";
    ReadyVolumeSave(harness.drive, 2);
    pApp.m_pDosPartition = &harness.engine;
    QMap<qint64, QString> carved;   // path by size
    QStringList seen;
    for (const FoundItem& item : found) {
        seen << item.path + QLatin1Char(' ') + QString::number(item.size);
        if (!item.folder && photos.contains(item.size))
            carved.insert(item.size, item.path);
    }
    ASSERT_EQ(carved.size(), 2) << seen.join(QLatin1Char('\n')).toStdString();
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;

    QTemporaryDir destination;
    SavingRun run;
    QMap<QString, unsigned long> chunks;   // per-file bar ranges, by file
    QObject::connect(&run.thread, &QSavingFilesThread::SetProgressTemp, &run.thread,
                     [&](unsigned long range) { chunks.insert(run.thread.m_strCurrentFile, range); },
                     Qt::DirectConnection);
    const SavingReport report = run.Run(destination.path(), false, static_cast<unsigned long>(found.size()));
    EXPECT_EQ(report.failed, 0u);
    for (auto it = carved.constBegin(); it != carved.constEnd(); ++it) {
        const QString saved = destination.path() + QStringLiteral("/#Root/") + it.value();
        EXPECT_TRUE(FileBytes(saved) == photos.value(it.key())) << it.value().toStdString();
        EXPECT_EQ(chunks.value(it.value().section(QLatin1Char('/'), -1)),
                  static_cast<unsigned long>((it.key() + 8 * 1024 * 1024 - 1) / (8 * 1024 * 1024)))
            << it.value().toStdString();
    }
    EXPECT_EQ(FileHash(damaged), damagedHash) << "the source image was written";
    pApp.m_pDosPartition = nullptr;
}
