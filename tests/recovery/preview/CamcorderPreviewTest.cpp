/*
 * Checks the file that the FAT preview route writes for each camcorder movie on a card image. The
 * fixture publishes a drive description, edition and disc mode through the global pApp, then loads
 * the card's movies, and each test carves a movie's header, turns the record into a preview entry
 * and has an extractor write it into the fixture's folder. The tests compare the written name and
 * bytes with the card, the reference movies or a table. Written files are removed as they go,
 * because the same requested name is used again.
 */
#include "recovery/preview/PreviewExtractor.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewFolder.h"
#include "tests/recovery/saving/CamcorderCardFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A file that cannot be opened gives empty bytes, just as an empty file does.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The preview of a camcorder movie carved from the image of a removable card
// by the photo edition's whole-disk scan.
class CamcorderPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        drive = tagDriveInfo{};
        drive.dwDiskType = 8;
        drive.bFileSystem = 2;
        drive.dwSectorMultiplier = 1;
        // pApp keeps a plain pointer to the fixture's member, so TearDown must clear it before the
        // fixture is destroyed.
        pApp.m_pCurrentDrive = &drive;
        pApp.m_nEdition = 32;
        pApp.m_bCDMode = 0;
        movies = ReadCamcorderCard();
        ASSERT_EQ(movies.size(), 3u);
        ASSERT_TRUE(folder.IsValid());
    }
    void TearDown() override
    {
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_nEdition = 16;
    }
    // Extracts the movie as the FAT route of the preview does.
    QString Extract(const CamcorderCardMovie& movie, const QString& name)
    {
        // The header offset is in bytes and the carver takes a sector number, so offset 1024
        // becomes sector 2.
        const tagNTDIR carved = CarveCamcorderHeader(movie.headerOffset / 512);
        PreviewEntry entry = PreviewEntry::From(carved);
        PreviewExtractor extractor(folder, nullptr, CamcorderCardFile(QStringLiteral("card.img")));
        return extractor.GetFATFileSaving(entry, entry.fileSize, name);
    }

    tagDriveInfo drive;
    PreviewFolder folder;
    std::vector<CamcorderCardMovie> movies;
};

} // namespace

TEST_F(CamcorderPreview, RebuiltMovieOrTheRecordedLengthUnderADash)
{
    const QString source = CamcorderCardFile(QStringLiteral("source.mov"));
    for (const CamcorderCardMovie& movie : movies) {
        SCOPED_TRACE(movie.name.toStdString());
        const QString path = Extract(movie, QStringLiteral("MVI_0001.MOV"));
        ASSERT_FALSE(path.isEmpty());
        if (movie.name == QLatin1String("lost")) {
            // No media data within reach: the recorded length from the
            // header on, and no partial rebuild left behind.
            EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("-0000000mvi_0001.mov"));
            EXPECT_EQ(ReadAll(path), CardBytes(movie.headerOffset, movie.recorded));
            // This count holds only because the file of every earlier movie was removed at the end
            // of its pass.
            EXPECT_EQ(folder.FileCount(), 1);
        } else {
            EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("0000000mvi_0001.mov"));
            EXPECT_EQ(ReadAll(path), ReadAll(CamcorderCardFile(movie.name + QStringLiteral(".mov"))));
            EXPECT_EQ(MovieFacts(path), MovieFacts(source));
        }
        QFile::remove(path);
    }
}

TEST_F(CamcorderPreview, NamesOfRebuiltMovies)
{
    // Expected names are in lower case, lose colons, commas, question marks and at signs, and get
    // seven zeros in front when fewer than 16 characters remain. mvi_0001.mov has 12 and is
    // padded, while mvi_00001234.mov has exactly 16 and is not.
    const struct {
        const char* given;
        const char* written;
    } cases[] = {
        {"MVI_0001.MOV", "0000000mvi_0001.mov"},
        {"Clip_2012_0503.MOV", "clip_2012_0503.mov"},       // 18 characters: no zeros
        {"MVI_00001234.MOV", "mvi_00001234.mov"},           // 16 characters
        {"a:b:MVI_01234.MOV", "0000000abmvi_01234.mov"},    // 17 characters, 15 once the colons are gone
        {"x,y?z@w.MOV", "0000000xyzw.mov"},
    };
    for (const auto& c : cases) {
        const QString path = Extract(movies[0], QString::fromLatin1(c.given));
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.written)) << c.given;
        QFile::remove(path);
    }
}

TEST_F(CamcorderPreview, MarkedMovieOfAFixedDiskIsAnOrdinaryCarvedFile)
{
    // pApp already points at this object, so changing the field is enough, but it must happen
    // before the extraction.
    drive.dwDiskType = 5;
    const QString path = Extract(movies[0], QStringLiteral("MVI_0001.MOV"));
    // Extract keeps its carved record to itself, so the header is carved again here to learn the
    // expected length.
    const tagNTDIR carved = CarveCamcorderHeader(movies[0].headerOffset / 512);
    EXPECT_EQ(ReadAll(path), CardBytes(movies[0].headerOffset, carved.llFileSize));
    QFile::remove(path);
}
