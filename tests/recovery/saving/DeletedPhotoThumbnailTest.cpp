// Thumbnails of deleted photos: a photo with an EXIF thumbnail, deleted on a
// FAT16, exFAT and NTFS volume made by the outside tools, and met as a file
// of a former FAT volume under an HFS+ volume written over it. The scan
// probes each deleted photo, and Recover through the results window writes
// T1- beside it with the bytes exiftool reads out of the photo; unless the
// photo does not hold them (written in part).
#include "FatScanHarness.h"
#include "SavingHarness.h"
#include "SavingPerson.h"

#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/filesystems/hfs/HfsScanHarness.h"
#include "tests/recovery/filesystems/hfs/HfsVolumeWriter.h"
#include "tests/recovery/filesystems/ntfs/NtfsScanHarness.h"
#include "tests/support/JpegSignature.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/WaitFor.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

QString Fixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/deleted-photo/") + name;
}

enum class PhotoVolume { Fat, ExFat, Ntfs, HfsOverFat };

struct ThumbnailCase
{
    const char* name;
    PhotoVolume volume;
};

// Scans `image` with the engine of `volume`; the harness stays alive for the save.
struct Scanned
{
    std::unique_ptr<FatScanHarness> fat;
    std::unique_ptr<ExFatScanHarness> exfat;
    std::unique_ptr<NtfsScanHarness> ntfs;
    std::unique_ptr<HfsScanHarness> hfs;
    tagDriveInfo hfsDrive{};

    ~Scanned()
    {
        pApp.m_pDosPartition = nullptr;
        pApp.m_pExFAT = nullptr;
        pApp.m_pNTFileSys = nullptr;
        pApp.m_pMacFileSys = nullptr;
        if (pApp.m_pCurrentDrive == &hfsDrive)
            pApp.m_pCurrentDrive = nullptr;
    }

    void Scan(PhotoVolume volume, const QString& image)
    {
        switch (volume) {
        case PhotoVolume::Fat:
            fat = std::make_unique<FatScanHarness>();
            fat->Scan(image, false);
            fat->drive->bFileSystem = 2;
            fat->drive->dwParentId = 1;
            pApp.m_pDosPartition = &fat->engine;
            break;
        case PhotoVolume::ExFat:
            exfat = std::make_unique<ExFatScanHarness>();
            exfat->Scan(image, false);
            exfat->drive->bFileSystem = 3;
            exfat->drive->dwParentId = 1;
            pApp.m_pExFAT = &exfat->engine;
            break;
        case PhotoVolume::Ntfs:
            ntfs = std::make_unique<NtfsScanHarness>();
            ntfs->Scan(image, false);
            ntfs->drive->bFileSystem = 4;
            ntfs->drive->dwParentId = 1;
            pApp.m_pNTFileSys = &ntfs->engine;
            break;
        case PhotoVolume::HfsOverFat:
            hfsDrive.dwParentId = 1;
            hfsDrive.dwDiskType = 5;
            hfsDrive.bFileSystem = 0;
            hfsDrive.dwSectorMultiplier = 1;
            pApp.m_pCurrentDrive = &hfsDrive;
            hfs = std::make_unique<HfsScanHarness>();
            hfs->Scan(image, 0, QFileInfo(image).size() / 512, false, true);
            pApp.m_pMacFileSys = &hfs->engine;
            break;
        }
    }
};

// The files under `folder` whose names begin with `prefix`.
QStringList FilesStartingWith(const QString& folder, const QString& prefix)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(prefix))
            found << path;
    }
    return found;
}

// Scans `image` with the engine of `volume`, marks every entry and saves
// them through the results window's Recover into `into`; the deleted
// photo's entry, which the scan probed for its thumbnail.
const tagNTDIR* ScanAndRecover(Scanned& scanned, PhotoVolume volume, const QString& image, const QString& into)
{
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bFileFilterMode = 0;
    pApp.m_bThreadBusy = 0;
    pApp.m_strSaveSourcePath.clear();
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
    LoadJpegSignature();
    scanned.Scan(volume, image);
    UnloadSignatures();

    const tagNTDIR* photo = nullptr;
    unsigned long long files = 0, bytes = 0;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext) {
        r->bTreeCheck = 2;
        if (r->bAttributes & 0x10)
            continue;
        ++files;
        bytes += static_cast<unsigned long long>(r->llFileSize);
        const char16_t* name = r->pName;
        if (name && QString::fromUtf16(name).endsWith(QStringLiteral("oliday photo.jpg")))
            photo = r;
    }
    if (!photo || !photo->pCarveExtra)   // the record is packed
        return photo;
    pApp.m_nMarkedBytes = bytes;
    pApp.m_nMarkedFiles = files;

    ScanResults* window = pApp.m_pResultsWindow;
    if (!window)
        return nullptr;
    window->show();
    window->RecoverButton->setEnabled(true);
    Person person;
    person.destination = into;
    person.Watch();
    QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&person] { return person.finished; }, 60000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(window->m_threadSaving));
    window->hide();
    return photo;
}

}  // namespace

class DeletedPhotoThumbnail : public ::testing::TestWithParam<ThumbnailCase>
{
};

TEST_P(DeletedPhotoThumbnail, RecoverWritesTheThumbnailExiftoolReads)
{
    const ThumbnailCase c = GetParam();
    const QByteArray thumbnail = FileBytes(Fixture(QStringLiteral("thumbnail.jpg")));
    ASSERT_GT(thumbnail.size(), 100);

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QString image;
    switch (c.volume) {
    case PhotoVolume::Fat: image = Fixture(QStringLiteral("fat.img")); break;
    case PhotoVolume::ExFat: image = Fixture(QStringLiteral("exfat.img")); break;
    case PhotoVolume::Ntfs: image = Fixture(QStringLiteral("ntfs.img")); break;
    case PhotoVolume::HfsOverFat: {
        image = work.filePath(QStringLiteral("hfs-over-fat.img"));
        ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("fat.img")), image));
        QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner);
        HfsVolumeWriter writer;
        ASSERT_TRUE(writer.WriteOver(image));
        break;
    }
    }
    const QByteArray imageHash = FileHash(image);

    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    Scanned scanned;
    const tagNTDIR* photo = ScanAndRecover(scanned, c.volume, image, destination.path());
    // The deleted photo was probed: its entry carries the thumbnail's place.
    ASSERT_NE(photo, nullptr) << "the deleted photo is not listed";
    const tagExtentInfo* located = photo->pCarveExtra;   // the record is packed
    ASSERT_NE(located, nullptr) << "the scan did not locate the photo's thumbnail";

    // A deep scan also carves the photo from its sectors: that copy has a
    // thumbnail of its own name.
    const QStringList thumbnails = FilesStartingWith(destination.path(), QStringLiteral("T1-"));
    const QStringList first = thumbnails.filter(QStringLiteral("/T1-Holiday photo.jpg"));
    ASSERT_EQ(first.size(), 1) << thumbnails.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(FileBytes(first.first()) == thumbnail) << "T1- is not the thumbnail exiftool reads";
    // The saved photo lies beside it.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(first.first()).path() + QLatin1Char('/')
                                  + QFileInfo(first.first()).fileName().mid(3)));
    // The photo holds one embedded image: there is no second thumbnail.
    EXPECT_TRUE(FilesStartingWith(destination.path(), QStringLiteral("T2-")).isEmpty());
    EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
}

// The NTFS photo written in part: its record's initialised size ends before
// the thumbnail the scan located in its first sectors. The photo is saved as
// icat reads it, zeros past the initialised size, and no T1- is written from
// the old bytes its clusters still hold (before, T1- held them).
TEST(DeletedPhotoThumbnailWrittenInPart, NoThumbnailIsWrittenFromBytesTheFileDoesNotHold)
{
    const QString image = Fixture(QStringLiteral("ntfs-part.img"));
    const QByteArray want = ReadPathWithIcat(image, QStringLiteral("Photos/Holiday photo.jpg"));
    ASSERT_EQ(want.size(), FileBytes(Fixture(QStringLiteral("photo.jpg"))).size());
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    Scanned scanned;
    const tagNTDIR* photo = ScanAndRecover(scanned, PhotoVolume::Ntfs, image, destination.path());
    ASSERT_NE(photo, nullptr);
    const tagExtentInfo* located = photo->pCarveExtra;   // the record is packed
    ASSERT_NE(located, nullptr) << "the scan did not locate the photo's thumbnail";
    QStringList saved;
    for (QDirIterator it(destination.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("/Holiday photo.jpg")))
            saved << path;
    }
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(FileBytes(saved.first()) == want);
    const QStringList thumbnails = FilesStartingWith(destination.path(), QStringLiteral("T1-Holiday photo"));
    EXPECT_TRUE(thumbnails.isEmpty()) << thumbnails.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Volumes, DeletedPhotoThumbnail,
                         ::testing::Values(ThumbnailCase{"Fat16", PhotoVolume::Fat}, ThumbnailCase{"ExFat", PhotoVolume::ExFat},
                                           ThumbnailCase{"Ntfs", PhotoVolume::Ntfs},
                                           ThumbnailCase{"FormerFatUnderHfsPlus", PhotoVolume::HfsOverFat}),
                         [](const ::testing::TestParamInfo<ThumbnailCase>& info) {
                             return std::string(info.param.name);
                         });
