#include "SavingHarness.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/tagNTDIR.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <deque>
#include <string>

namespace {

QString Fixture(const char* name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/thumbnails/") + QString::fromLatin1(name);
}

// A whole-disk scan of the photo edition: a raw image with a photo placed at
// sector 64 (made by dd), found by its signature, with its EXIF thumbnail
// located; and a second find that runs past the end of the image.
class RawSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        drive = tagDriveInfo{};
        drive.dwParentId = 0;
        drive.dwDiskType = 5;
        drive.bFileSystem = 2;
        drive.dwSectorMultiplier = 1;
        pApp.m_pCurrentDrive = &drive;
        pApp.m_nEdition = 32;
        pApp.m_bCDMode = 0;
        pApp.m_nActiveParentHash = 1;
        pApp.m_strSourcePath = Fixture("raw.img");
        pApp.m_strSaveSourcePath.clear();
        pApp.m_hashFoundByExt.clear();
        imageHash = FileHash(Fixture("raw.img"));

        root = Entry(1, 1, QStringLiteral("Raw Data"), 0, 0);
        root->bAttributes = 0x10;
        pApp.m_pNTDirHead = root;
        photo = Entry(2, 1, QStringLiteral("IMG_0001.JPG"), 64, QFileInfo(Fixture("photo.jpg")).size());
        const QByteArray bytes = FileBytes(Fixture("photo.jpg"));
        thumbnail = FileBytes(Fixture("thumbnail.jpg"));
        extra.dwPreviewOffset = static_cast<uint32_t>(bytes.indexOf(thumbnail));
        extra.dwPreviewLength = static_cast<uint32_t>(thumbnail.size());
        photo->bExtraKind = 8;
        photo->pCarveExtra = &extra;
        cut = Entry(3, 1, QStringLiteral("cut.jpg"), 2040, 1 << 20);
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(Fixture("raw.img")), imageHash) << "the source image was written";
        pApp.m_pNTDirHead = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_hashFoundByExt.clear();
        pApp.m_nEdition = 16;
        pApp.m_strSourcePath.clear();
        pApp.m_strSaveSourcePath.clear();
    }
    tagNTDIR* Entry(uint64_t id, uint64_t parent, const QString& name, uint64_t sector, long long size)
    {
        names.emplace_back(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size()));
        tagNTDIR e{};
        e.qwEntryId = id;
        e.qwParentId = parent;
        e.pName = names.back().data();
        e.bAttributes = 0x20;
        e.bEntryFlags = EntryFlag::SecondarySource;
        e.bFileSystem = 1;
        e.qwStartLocation = sector;
        e.llFileSize = size;
        e.bTreeCheck = 2;
        entries.push_back(e);
        if (id != parent)
            MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(parent), &entries.back());
        return &entries.back();
    }
    QString Saved(const char* name) const
    {
        return destination.path() + QStringLiteral("/#Root/") + QString::fromLatin1(name);
    }

    tagDriveInfo drive;
    std::deque<tagNTDIR> entries;
    std::deque<std::u16string> names;
    tagExtentInfo extra{};
    tagNTDIR* root = nullptr;
    tagNTDIR* photo = nullptr;
    tagNTDIR* cut = nullptr;
    QByteArray thumbnail;
    QByteArray imageHash;
    QTemporaryDir destination;
};

}

TEST_F(RawSaving, CarvedPhotoAndItsThumbnailAsExiftoolReadsIt)
{
    ASSERT_GT(extra.dwPreviewOffset, 0u);
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, 2);
    EXPECT_EQ(report.saved, 1u);
    EXPECT_EQ(FileBytes(Saved("IMG_0001.JPG")), FileBytes(Fixture("photo.jpg")));
    EXPECT_EQ(FileBytes(Saved("T1-IMG_0001.jpg")), thumbnail);
    EXPECT_EQ(photo->bTreeCheck, 1);

    // The source ends before the second find does: not saved, mark kept.
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(cut->bTreeCheck, 2);
    EXPECT_EQ(QFileInfo(Saved("cut.jpg")).size(), 8 * 512);

    // Skipped at the clash, the photo still gets its thumbnail, under the
    // start sector's name since the first name is taken, and then numbered.
    photo->bTreeCheck = 2;
    SavingRun skip;
    skip.onClash = [](QString*, const QString&, int) { pApp.m_bSkipFile = 1; };
    EXPECT_EQ(skip.Run(destination.path(), false, 2).skipped, 2u);
    EXPECT_EQ(FileBytes(Saved("T1-64-IMG_0001.jpg")), thumbnail);
    SavingRun again;
    again.onClash = skip.onClash;
    again.Run(destination.path(), false, 2);
    EXPECT_EQ(FileBytes(Saved("Copy1_T1-64-IMG_0001.jpg")), thumbnail);
    EXPECT_EQ(FileBytes(Saved("T1-IMG_0001.jpg")), thumbnail) << "a thumbnail was written over";
}

// Every read of the source fails, as when the disk is pulled: the save stops
// and says why, nothing is written as zeros, and both finds keep their marks.
TEST_F(RawSaving, SourceWhoseReadsAllFailEndsTheSave)
{
    QVector<long long> all;
    for (long long s = 0; s < QFileInfo(Fixture("raw.img")).size() / 512; ++s)
        all << s;
    SetUnreadableSectors(Fixture("raw.img"), all);
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, 2);
    SetUnreadableSectors(Fixture("raw.img"), {});
    EXPECT_EQ(report.stop, SavingReport::Stop::SourceLost);
    EXPECT_EQ(report.saved, 0u);
    EXPECT_EQ(report.failed + report.notSaved, 2u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_FALSE(QFileInfo::exists(Saved("IMG_0001.JPG")));
    EXPECT_EQ(photo->bTreeCheck, 2);
    EXPECT_EQ(cut->bTreeCheck, 2);
}

// A destination with room for the photo only (a tmpfs of the test's own):
// the thumbnail that does not fit is not left cut, and the save says why.
TEST_F(RawSaving, AThumbnailThatDoesNotFitIsNotLeftCut)
{
    QTemporaryDir mountPoint;
    const long long room = (FileBytes(Fixture("photo.jpg")).size() + 4095) / 4096 * 4096;
    const int mounted = QProcess::execute(
        QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                  QStringLiteral("size=%1").arg(room), QStringLiteral("tmpfs"), mountPoint.path()});
    if (mounted != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    SavingRun run;
    const SavingReport report = run.Run(mountPoint.path(), false, 2);
    const QString saved = mountPoint.path() + QStringLiteral("/#Root/");
    EXPECT_EQ(FileBytes(saved + QStringLiteral("IMG_0001.JPG")), FileBytes(Fixture("photo.jpg")));
    EXPECT_FALSE(QFileInfo::exists(saved + QStringLiteral("T1-IMG_0001.jpg"))) << "a cut thumbnail was left";
    EXPECT_EQ(report.stop, SavingReport::Stop::DestinationFull);
    QProcess::execute(QStringLiteral("umount"), {mountPoint.path()});
}
