#include "CarvingTestSupport.h"

#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/WholeDiskScan.h"
#include "recovery/core/GlobalApp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <cstring>
#include <map>

// Photos written over older ones: the unfinished start of the older photo
// lies directly in front of a complete one, and both must be carved.

namespace {

QString OverwriteFixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/overwritten-jpegs/") + name;
}

QByteArray ReadAt(const QString& path, long long offset, long long size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.read(size);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The carved files of a whole-disk scan, by start sector.
struct Carved
{
    long long size = 0;
    bool exact = false;
};

class CarvedFiles : public RawTreeSink
{
public:
    void AddDirTreeRootItem(unsigned int) override {}
    void SetDirToTree(tagNTDIR* record, QChar*, unsigned int) override
    {
        if (record->bAttributes & 0x20)
            byStart[static_cast<long long>(record->qwStartLocation)].size = record->llFileSize;
    }
    void ProcessInfo(const QString&) override {}
    void SetStatusMsg(bool) override {}
    void FileFoundForPID() override {}
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}

    std::map<long long, Carved> byStart;
};

class JpegOverwriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadPictureSignatures();
        std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bStopProcess = 0;
        m_fs.SetPhysicalSectorSize(1, false);
        m_carver.m_pRawFileSys = &m_fs;
        m_carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
        m_carver.m_nSectorMultiplier = 1;
        m_carver.m_bFromImage = true;
    }
    void TearDown() override { UnloadSignatures(); }

    // The detector's answer at one sector.
    Carved Detect(const QString& image, long long sector)
    {
        pApp.m_strSourcePath = image;
        CandidateRecord c;
        Carved result;
        if (m_fs.JPEG(&c.entry, image, sector, &result.exact))
            result.size = c.entry.llFileSize;
        return result;
    }
    std::map<long long, Carved> Scan(const QString& image)
    {
        pApp.m_strSourcePath = image;
        CarvedFiles sink;
        WholeDiskScan scan(m_carver, sink);
        scan.m_nStartSector = 0;
        scan.m_nSectorCount = QFile(image).size() / 512;
        scan.SearchPhysicalDiskForKnownFileTypes();
        return sink.byStart;
    }

    RawFileSys m_fs;
    SignatureCarver m_carver;
};

TEST_F(JpegOverwriteTest, APhotoRightBehindTheStartOfAnOlderOneIsCarvedWhole)
{
    const QString image = OverwriteFixture(QStringLiteral("two.img"));
    const QByteArray b = ReadAll(OverwriteFixture(QStringLiteral("b.jpg")));
    ASSERT_FALSE(b.isEmpty());

    // The older photo's start ends in front of the newer photo's FF D8 and is
    // not known whole; the newer photo measures to its own size.
    const Carved a = Detect(image, 100);
    EXPECT_EQ(a.size, 8192);
    EXPECT_FALSE(a.exact);
    const Carved whole = Detect(image, 116);
    EXPECT_EQ(whole.size, b.size());
    EXPECT_TRUE(whole.exact);

    const auto carved = Scan(image);
    ASSERT_EQ(carved.count(100), 1u);
    EXPECT_EQ(carved.at(100).size, 8192);
    ASSERT_EQ(carved.count(116), 1u);
    EXPECT_EQ(carved.at(116).size, b.size());
    EXPECT_EQ(ReadAt(image, 116 * 512, carved.at(116).size), b);
}

// A card of a few hundred photos with Exif thumbnails, a third of them right
// behind the unfinished start of another: every complete photo is carved at
// its own start with its exact size and bytes, every leftover start on its own.
TEST_F(JpegOverwriteTest, EveryCompletePhotoOfAnOverwrittenCardIsCarvedExactly)
{
    const QString image = OverwriteFixture(QStringLiteral("camera.img"));
    const auto carved = Scan(image);

    QFile manifest(OverwriteFixture(QStringLiteral("camera.manifest")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream photos(&manifest);
    int complete = 0;
    while (!photos.atEnd()) {
        const QStringList f = photos.readLine().split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 3);
        const long long sector = f[1].toLongLong() / 512;
        const long long size = f[2].toLongLong();
        SCOPED_TRACE(f[0].toStdString());
        ASSERT_EQ(carved.count(sector), 1u);
        EXPECT_EQ(carved.at(sector).size, size);
        EXPECT_EQ(ReadAt(image, sector * 512, size), ReadAll(OverwriteFixture(QStringLiteral("photos/") + f[0])));
        ++complete;
    }
    EXPECT_EQ(complete, 240);

    QFile leftovers(OverwriteFixture(QStringLiteral("camera.leftovers")));
    ASSERT_TRUE(leftovers.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream starts(&leftovers);
    int unfinished = 0;
    while (!starts.atEnd()) {
        const QStringList f = starts.readLine().split(QLatin1Char(' '));
        const long long sector = f[0].toLongLong() / 512;
        SCOPED_TRACE("leftover at " + std::to_string(sector));
        ASSERT_EQ(carved.count(sector), 1u);
        EXPECT_EQ(carved.at(sector).size, f[1].toLongLong());
        EXPECT_FALSE(Detect(image, sector).exact);
        ++unfinished;
    }
    EXPECT_EQ(unfinished, 80);
}

}  // namespace
