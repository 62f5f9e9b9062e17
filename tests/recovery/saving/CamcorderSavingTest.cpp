#include "CamcorderCardFixture.h"
#include "SavingHarness.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/CamcorderMovie.h"
#include "recovery/saving/SavingEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QTemporaryDir>
#include <QVector>

#include <deque>
#include <string>

namespace {

// A whole-disk scan of the photo edition on an image of a removable card:
// the camcorder movies the MOV detector marked are rebuilt by their saver.
class CamcorderSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        drive = tagDriveInfo{};
        drive.dwDiskType = 8;
        drive.bRemovable = 1;
        drive.bFileSystem = 2;
        drive.dwSectorMultiplier = 1;
        pApp.m_pCurrentDrive = &drive;
        pApp.m_nEdition = 32;
        pApp.m_bCDMode = 0;
        pApp.m_nActiveParentHash = 1;
        pApp.m_strSourcePath = CamcorderCardFile("card.img");
        pApp.m_strSaveSourcePath.clear();
        pApp.m_hashFoundByExt.clear();
        imageHash = FileHash(CamcorderCardFile("card.img"));

        root = Add(1, QStringLiteral("Raw Data"), tagNTDIR{});
        root->bAttributes = 0x10;
        pApp.m_pNTDirHead = root;
        movies = ReadCamcorderCard();
        ASSERT_EQ(movies.size(), 3u);
        uint64_t id = 2;
        for (const CamcorderCardMovie& movie : movies) {
            const tagNTDIR carved = CarveCamcorderHeader(movie.headerOffset / 512);
            saved.push_back(Add(id++, movie.name + QStringLiteral(".MOV"), carved));
        }
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(CamcorderCardFile("card.img")), imageHash) << "the card image was written";
        pApp.m_pNTDirHead = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_hashFoundByExt.clear();
        pApp.m_nEdition = 16;
        pApp.m_strSourcePath.clear();
        pApp.m_strSaveSourcePath.clear();
    }
    tagNTDIR* Add(uint64_t id, const QString& name, tagNTDIR e)
    {
        names.emplace_back(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size()));
        e.qwEntryId = id;
        e.qwParentId = 1;
        e.pName = names.back().data();
        e.bTreeCheck = 2;
        entries.push_back(e);
        if (id != 1)
            MultiInsert(pApp.m_hashFoundByExt, 1ul, &entries.back());
        return &entries.back();
    }
    QString Saved(const CamcorderCardMovie& movie) const
    {
        return destination.path() + QStringLiteral("/#Root/") + movie.name + QStringLiteral(".MOV");
    }

    tagDriveInfo drive;
    std::deque<tagNTDIR> entries;
    std::deque<std::u16string> names;
    std::vector<CamcorderCardMovie> movies;
    std::vector<tagNTDIR*> saved;
    tagNTDIR* root = nullptr;
    QByteArray imageHash;
    QTemporaryDir destination;
};

}

TEST_F(CamcorderSaving, HeaderAndMediaDataComeBackAsTheMovie)
{
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, 3);
    EXPECT_EQ(report.saved, 3u);
    EXPECT_EQ(report.notSupported, 0u);
    const QString source = CamcorderCardFile("source.mov");
    for (size_t i = 0; i < movies.size(); ++i) {
        const CamcorderCardMovie& movie = movies[i];
        SCOPED_TRACE(movie.name.toStdString());
        // The MOV detector measured the header and named the camera.
        const QByteArray rebuilt = FileBytes(CamcorderCardFile(movie.name + QStringLiteral(".mov")));
        EXPECT_EQ(saved[i]->bCameraModel, movie.model);
        EXPECT_EQ(SavingEntries::Size(*saved[i]), 24 + qFromBigEndian<quint32>(rebuilt.constData() + 24));
        const QByteArray bytes = FileBytes(Saved(movie));
        if (movie.name == QLatin1String("lost")) {
            // Media data beyond the five places looked at: the entry's
            // bytes from the header on, as for any carved file.
            EXPECT_EQ(bytes, CardBytes(movie.headerOffset, SavingEntries::Size(*saved[i])));
            continue;
        }
        // "found" keeps the 200-byte skip atom behind its media data;
        // "third" ends with its block-aligned media data.
        EXPECT_EQ(bytes, rebuilt);
        EXPECT_EQ(MovieFacts(Saved(movie)), MovieFacts(source));
        EXPECT_EQ(saved[i]->bTreeCheck, 1);
    }
    EXPECT_TRUE(FileBytes(Saved(movies[0])).endsWith(SkipAtom()));
    EXPECT_FALSE(FileBytes(Saved(movies[1])).endsWith(SkipAtom()));
}

TEST_F(CamcorderSaving, OnlyMarkedMoviesOfRemovableSourcesAreRebuilt)
{
    // A fixed disk: the same entry is an ordinary carved file.
    drive.bRemovable = 0;
    drive.dwDiskType = 5;
    SavingRun run;
    EXPECT_EQ(run.Run(destination.path(), false, 3).saved, 3u);
    EXPECT_EQ(FileBytes(Saved(movies[0])), CardBytes(movies[0].headerOffset, SavingEntries::Size(*saved[0])));
}

// A card that stops reading while the first movie is copied, its reads all
// failing from then on (the card pulled) or its image cut short: the save
// ends and says why, the movie in hand is not left cut under its name, and
// every movie is counted and keeps its mark.
TEST_F(CamcorderSaving, CardThatStopsReadingEndsTheSave)
{
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "image cut short" : "every read fails");
        QTemporaryDir folder;
        QTemporaryDir into;
        const QString card = folder.filePath(QStringLiteral("card.img"));
        ASSERT_TRUE(QFile::copy(CamcorderCardFile(QStringLiteral("card.img")), card));
        pApp.m_strSourcePath = card;
        pApp.m_strSaveSourcePath.clear();
        for (tagNTDIR* movie : saved)
            movie->bTreeCheck = 2;
        SavingRun run;
        int blocks = 0;
        QObject::connect(&run.thread, &QSavingFilesThread::SavingProgress, &run.thread, [&] {
            if (++blocks != 3)
                return;
            if (cut) {
                QFile::resize(card, 4096);
                return;
            }
            QVector<long long> all;
            for (long long s = 0; s < QFileInfo(card).size() / 512; ++s)
                all << s;
            SetUnreadableSectors(card, all);
        }, Qt::DirectConnection);
        const SavingReport report = run.Run(into.path(), false, 3);
        SetUnreadableSectors(card, {});
        pApp.m_strSourcePath = CamcorderCardFile(QStringLiteral("card.img"));
        pApp.m_strSaveSourcePath.clear();
        ASSERT_GE(blocks, 3);
        EXPECT_EQ(report.stop, SavingReport::Stop::SourceLost);
        EXPECT_EQ(report.saved, 0u);
        EXPECT_EQ(report.failed, 1u);
        EXPECT_EQ(report.notSaved, 2u);
        EXPECT_EQ(report.unreadableSectors, 0u);
        EXPECT_EQ(QDir(into.filePath(QStringLiteral("#Root"))).entryList(QDir::Files), QStringList());
        for (const tagNTDIR* movie : saved)
            EXPECT_EQ(movie->bTreeCheck, 2);
        const QString notice = ScanResults::SavingSummary(report);
        EXPECT_TRUE(notice.contains(QStringLiteral("The source can no longer be read."))) << notice.toStdString();
    }
}

// One unreadable sector in the media data of the first movie: that movie is
// not left cut under its name and keeps its mark; the save goes on.
TEST_F(CamcorderSaving, MovieWithAnUnreadableSectorIsNotLeftCut)
{
    const QString card = CamcorderCardFile(QStringLiteral("card.img"));
    SetUnreadableSectors(card, {movies[0].mediaOffset / 512 + 2});
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, 3);
    SetUnreadableSectors(card, {});
    EXPECT_EQ(report.stop, SavingReport::Stop::None);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.saved, 2u);
    EXPECT_FALSE(QFileInfo::exists(Saved(movies[0])));
    EXPECT_EQ(saved[0]->bTreeCheck, 2);
    EXPECT_TRUE(FileBytes(Saved(movies[1])) == FileBytes(CamcorderCardFile(movies[1].name + QStringLiteral(".mov"))));
}

TEST(CamcorderPlaces, FirstMediaCandidateAndItsLimits)
{
    struct Case
    {
        unsigned long long start;
        uint32_t movieAtom;
        uint32_t recorded;
        bool placed;
        unsigned long long candidate;
    };
    const Case cases[] = {
        {40 * 4096, 0x1400, 0x1FFF, true, 40 * 4096},           // same block: the header's own place
        {40 * 4096, 0x1400, 0x5000, true, 36 * 4096},
        {40 * 4096, 0x5000, 0x1000, false, 0},                  // shorter than the header
        {2 * 4096, 0x1000, 0x9000, false, 0},                   // before the start of the source
        {8 * 4096, 0x0FFF, 0xFFFFFFFFu, false, 0},
    };
    for (const Case& c : cases) {
        unsigned long long candidate = 0;
        EXPECT_EQ(CamcorderCard::FirstMediaCandidate(c.start, c.movieAtom, c.recorded, &candidate), c.placed)
            << c.start << " " << c.movieAtom << " " << c.recorded;
        if (c.placed) {
            EXPECT_EQ(candidate, c.candidate);
        }
    }
}
