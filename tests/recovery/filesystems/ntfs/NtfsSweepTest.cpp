// NTFS volumes of every cluster size, with 512- and 4096-byte sectors, read
// through devices of both sector sizes, on their own and in a partition
// table: the drive list shows each with its true size, and the scan finds
// every file ntfsls lists with the bytes ntfscat reads.
#include "NtfsScanHarness.h"

#include "tests/recovery/DiskManager/DiskImages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Variant
{
    const char* volume;        // made by make_ntfs_sweep.sh: s<sector>-c<cluster>
    unsigned int multiplier;   // the device's sector, in 512-byte units
    bool partitioned;          // in an MBR whose table counts the device's sectors
    bool deep;                 // also deep-scanned
};

void PrintTo(const Variant& v, std::ostream* out)
{
    *out << v.volume << " on " << v.multiplier * 512 << (v.partitioned ? " mbr" : " whole") << (v.deep ? " deep" : "");
}

QString SweepPath(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/ntfs-sweep/") + name;
}

constexpr long long kVolumeBytes = 32LL << 20;

// Every file ntfscat read, by path, with its bytes.
QMap<QString, QByteArray> TheirFiles(const QString& volume)
{
    QMap<QString, QByteArray> files;
    const QDir root(SweepPath(volume + QStringLiteral(".img.files")));
    QDirIterator walk(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        QFile file(walk.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(root.relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

class NtfsSweep : public ::testing::TestWithParam<Variant>
{
};

TEST_P(NtfsSweep, ListedWithItsSizeAndEveryFileSavedAsNtfscatReadsIt)
{
    const Variant& v = GetParam();
    const QString volume = QLatin1String(v.volume);
    const QString image = SweepPath(volume + (v.partitioned ? QStringLiteral("-mbr%1.img").arg(v.multiplier * 512)
                                                            : QStringLiteral(".img")));
    ASSERT_TRUE(QFile::exists(image)) << image.toStdString();
    const QMap<QString, QByteArray> theirs = TheirFiles(volume);
    ASSERT_EQ(theirs.size(), 4);

    tagDriveInfo* disk = NewDiskRecord(image, QStringLiteral("disk94%1").arg(v.multiplier), v.multiplier);
    QList<tagDriveInfo*> volumes = SearchVolumes(disk);
    ASSERT_EQ(volumes.size(), 1);
    const tagDriveInfo* record = volumes.first();
    EXPECT_EQ(record->bFileSystem, 4);
    EXPECT_EQ(record->llSectorCount * 512 * v.multiplier, kVolumeBytes) << "the volume is listed with its true size";

    NtfsScanHarness harness;
    for (const bool deep : {false, true}) {
        if (deep && !v.deep)
            continue;
        SCOPED_TRACE(deep ? "deep scan" : "quick scan");
        QMap<QString, NtfsItem> found;
        for (const NtfsItem& item : harness.ScanVolume(*record, deep)) {
            if (!item.folder && !item.deleted)
                found.insert(item.path, item);
        }
        for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // A deep scan places a file by its parent record; the volume's
            // root folder keeps its place, so paths stay whole.
            ASSERT_TRUE(found.contains(it.key()));
            EXPECT_EQ(found.value(it.key()).size, it->size());
            EXPECT_TRUE(harness.Read(found.value(it.key())) == it.value());
        }
    }
    FreeVolumes(volumes);
    std::free(disk);
}

std::vector<Variant> Variants()
{
    std::vector<Variant> variants;
    for (const char* volume : {"s512-c512", "s512-c1024", "s512-c2048", "s512-c4096", "s512-c8192", "s512-c16384",
                               "s512-c32768", "s512-c65536", "s512-c131072", "s512-c262144", "s512-c524288",
                               "s512-c1048576", "s512-c2097152", "s4096-c4096", "s4096-c8192", "s4096-c16384",
                               "s4096-c32768", "s4096-c65536", "s4096-c131072", "s4096-c262144", "s4096-c524288",
                               "s4096-c1048576", "s4096-c2097152"}) {
        for (const unsigned int multiplier : {1u, 8u})
            variants.push_back({volume, multiplier, false, false});
    }
    for (const char* volume : {"s512-c4096", "s512-c131072", "s512-c2097152", "s4096-c4096", "s4096-c131072",
                               "s4096-c2097152"}) {
        for (const unsigned int multiplier : {1u, 8u})
            variants.push_back({volume, multiplier, true, true});
    }
    // A table in two runs, the first of an odd number of 512-byte clusters.
    variants.push_back({"s512-c512-oddruns", 1, false, true});
    return variants;
}

INSTANTIATE_TEST_SUITE_P(Volumes, NtfsSweep, ::testing::ValuesIn(Variants()), [](const auto& info) {
    const Variant& v = info.param;
    QString name = QStringLiteral("%1_on%2%3").arg(QLatin1String(v.volume)).arg(v.multiplier * 512)
                       .arg(v.partitioned ? QStringLiteral("_mbr") : QString());
    return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
});

}  // namespace
