// Files found by their signatures, saved as a person saves them: the camera
// RAW files of a card scanned whole from the photo edition's whole-disk page;
// and a FAT16 volume whose JPEG photo, PNG picture, BMP with a colour profile
// behind its pixels, PDF document, SQLite database and tar of three files
// were copied in, deleted and formatted over, deep scanned from the drive page
// of the data edition, or scanned whole from the photo edition's whole-disk
// page (its pictures only); everything found recovered twice, and once stopped
// in the middle of the photo and recovered again; and a volume of its size
// with other pictures scanned and saved first, then, after Back, the source.
// Every saved file is compared with the file that was copied in.
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/filesystems/optical/OpticalHarness.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace {

QString CarvingFixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/carving-save/") + name;
}

// What a save holds of the files copied in.
struct CarvedTally
{
    QMap<QString, int> whole;   // original → saved files equal to it
    QStringList unequal;        // saved by signature with other bytes
    int files = 0;
    int claimed = -1;
};

struct CarvedPath
{
    bool photo = false;        // the photo edition's whole-disk scan, else the data edition's deep scan
    bool secondDisk = false;   // the other volume scanned and saved before the source
    bool partitioned = false;  // the volume as the partition of an MBR disk
};

// The scans and saves of the cases below: the photo edition's whole-disk
// page, or the data edition's deep scan of a volume on the drive page.
class CarvedScans : public ::testing::Test
{
protected:
    // The volume of `image` deep scanned from the drive page, or its disk
    // scanned from the whole-disk page (`photo`), to its end.
    ScanResults* Scan(const QString& image, bool photo)
    {
        DriveListWindow* page = pApp.m_pDriveListWindow;
        if (!page) {
            page = new DriveListWindow;
            pApp.m_pDriveListWindow = page;
            page->show();
        }
        QWidget* from = page;
        if (photo) {
            ScanPhysicalDisk* wholeDisk = pApp.m_pScanPhysicalDisk;
            if (!wholeDisk || !wholeDisk->isVisible()) {
                CustomDriveWidget* special = page->m_listDriveTiles.last();
                if (special->GetCustomDriveID() != QLatin1String(DriveListWindow::kWholeDiskTileId))
                    return nullptr;
                special->m_pDriveButton->click();
                page->m_pScanButton->click();
                wholeDisk = pApp.m_pScanPhysicalDisk;
            }
            if (!wholeDisk)
                return nullptr;
            from = wholeDisk;
            QTreeWidgetItem* row = nullptr;
            for (int i = 0; i < wholeDisk->m_pDiskTree->topLevelItemCount(); ++i)
                if (wholeDisk->m_pDiskTree->topLevelItem(i)->text(0).startsWith(QFileInfo(image).completeBaseName()))
                    row = wholeDisk->m_pDiskTree->topLevelItem(i);
            if (!row)
                return nullptr;
            wholeDisk->m_pDiskTree->itemClicked(row, 0);
            wholeDisk->m_pScanButton->click();
        } else {
            CustomDriveWidget* tile = TileOfRecord(page, VolumeServedFrom(image));
            if (!tile)
                return nullptr;
            tile->m_pDriveButton->click();
            page->m_pDeepScanSwitch->setValue(100);
            page->OnSetSliderImage();
            page->m_pScanButton->click();
        }
        if (from->isVisible() || !WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 300000))
            return nullptr;
        const QLabel* advice = CompletionDialog()->DeepScanInfoLabel;
        m_advice = advice->isVisibleTo(CompletionDialog()) ? advice->text() : QString();
        CompletionDialog()->close();
        ScanResults* results = pApp.m_pResultsWindow;
        return results && ResultsSettled(results) ? results : nullptr;
    }

    // Back from the results without keeping the scan, to the page it came from.
    static bool Back(ScanResults* results)
    {
        ClickBack(results, false);
        return WaitFor([results] { return !results->isVisible() && !pApp.m_bThreadBusy; }, 30000);
    }

    // The saved files against the originals: a find may be part of another
    // file (a picture inside the document), never other bytes.
    static CarvedTally Compare(const QString& folder, const QStringList& messages,
                               const QMap<QString, QByteArray>& originals)
    {
        CarvedTally tally;
        const QMap<QString, QByteArray> saved = FilesBelow(folder);
        tally.files = static_cast<int>(saved.size());
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            bool known = false;
            for (auto original = originals.cbegin(); original != originals.cend(); ++original) {
                if (it.value() == original.value()) {
                    ++tally.whole[original.key()];
                    known = true;
                } else if (!it.value().isEmpty() && original.value().contains(it.value())) {
                    known = true;
                }
            }
            if (!known)
                tally.unequal << it.key();
        }
        tally.claimed = SavedCountIn(messages);
        return tally;
    }

    WidgetTestState m_state;
    // The advice of the last scan's completion notice; empty when it gives none.
    QString m_advice;
};

class CarvedSaving : public CarvedScans, public ::testing::WithParamInterface<CarvedPath>
{
protected:
    void SetUp() override
    {
        StartDataEditionIn(m_state.Folder());
        if (GetParam().photo)
            pApp.m_nEdition = 32;
        // The signature records the program ships in its resources.
        pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
        const QString disks = m_state.Folder() + QStringLiteral("/disks");
        QDir().mkpath(disks);
        // The other volume is listed first.
        m_image = disks + QStringLiteral("/b-source.img");
        ASSERT_TRUE(QFile::copy(
            CarvingFixture(GetParam().partitioned ? QStringLiteral("carving-mbr.img") : QStringLiteral("carving.img")),
            m_image));
        m_originals = Originals(QStringLiteral("files"));
        if (GetParam().secondDisk) {
            m_other = disks + QStringLiteral("/a-other.img");
            ASSERT_TRUE(QFile::copy(CarvingFixture(QStringLiteral("other.img")), m_other));
            m_otherOriginals = Originals(QStringLiteral("files-other"));
        }
        ASSERT_EQ(m_originals.size(), GetParam().photo ? 3 : 6);
        m_imageHash = FileHash(m_image);
        DiskFacts::SetImageFolder(disks);
        BuildDriveList();
    }
    // The files copied into a volume; the photo edition looks for pictures alone.
    static QMap<QString, QByteArray> Originals(const QString& folder)
    {
        QMap<QString, QByteArray> originals;
        for (const QString& name : QDir(CarvingFixture(folder)).entryList(QDir::Files))
            originals.insert(name, FileBytes(CarvingFixture(folder + QLatin1Char('/') + name)));
        if (GetParam().photo) {
            for (const char* other : {"document.pdf", "database.db", "archive.tar"})
                originals.remove(QLatin1String(other));
        }
        return originals;
    }

    void TearDown() override
    {
        EXPECT_EQ(FileHash(m_image), m_imageHash) << "the source image was written";
        PutAwayPages();
    }

    ScanResults* Scan(const QString& image) { return CarvedScans::Scan(image, GetParam().photo); }
    using CarvedScans::Compare;
    CarvedTally Compare(const QString& folder, const QStringList& messages) const
    {
        return CarvedScans::Compare(folder, messages, m_originals);
    }

    QString m_image;
    QByteArray m_imageHash;
    QMap<QString, QByteArray> m_originals;
    QString m_other;
    QMap<QString, QByteArray> m_otherOriginals;
};

// The camera-RAW card of the carving tests: noise with the test-side RAW
// files and two TIFFs placed at 4096-byte boundaries (raw-camera.manifest
// names them), scanned whole by the photo edition.
class CarvedCameraRaw : public CarvedScans
{
protected:
    void SetUp() override
    {
        StartDataEditionIn(m_state.Folder());
        pApp.m_nEdition = 32;
        pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
        const QString card = QStringLiteral(SUITE_FIXTURE_DIR "/carving/raw-camera/");
        const QString disks = m_state.Folder() + QStringLiteral("/disks");
        QDir().mkpath(disks);
        m_image = disks + QStringLiteral("/raw-camera.img");
        ASSERT_TRUE(QFile::copy(card + QStringLiteral("raw-camera.img"), m_image));
        QFile manifest(card + QStringLiteral("raw-camera.manifest"));
        ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
        while (!manifest.atEnd()) {
            const QString name = QString::fromUtf8(manifest.readLine()).section(QLatin1Char(' '), 0, 0);
            m_originals.insert(name, FileBytes(card + QStringLiteral("raw/") + name));
        }
        m_imageHash = FileHash(m_image);
        DiskFacts::SetImageFolder(disks);
        BuildDriveList();
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(m_image), m_imageHash) << "the source image was written";
        PutAwayPages();
    }

    QString m_image;
    QByteArray m_imageHash;
    QMap<QString, QByteArray> m_originals;
};

} // namespace

// Every file of the card is found and Recover saves it once with the bytes
// written in: the DNGs of both layouts (raw image in a sub-IFD, or in IFD0
// as phones write it) among them. Thumbnails located in a file are saved
// beside it as parts of it.
TEST_F(CarvedCameraRaw, EveryFileOfTheCardIsSavedWithTheBytesWrittenIn)
{
    ScanResults* results = Scan(m_image, true);
    ASSERT_NE(results, nullptr);
    int carved = 0;
    for (const FoundItem& item : FoundItems())
        carved += item.folder ? 0 : 1;
    Person person;
    const QString into = m_state.Folder() + QStringLiteral("/saved");
    RecoverInto(results, into, person);
    const CarvedTally tally = Compare(into, person.messages, m_originals);
    std::printf("[ figure ] camera-RAW card: %d found, %d claimed saved, %d files written, %d of %d originals whole\n",
                carved, tally.claimed, tally.files, static_cast<int>(tally.whole.size()),
                static_cast<int>(m_originals.size()));
    for (const QString& name : m_originals.keys())
        EXPECT_EQ(tally.whole.value(name), 1) << name.toStdString();
    EXPECT_EQ(tally.unequal, QStringList()) << "other bytes were saved";
    EXPECT_EQ(carved, static_cast<int>(m_originals.size()));
    EXPECT_EQ(tally.claimed, carved) << Joined(person.messages);
}

TEST_P(CarvedSaving, SignatureFindsSaveWithTheOriginalsBytes)
{
    if (GetParam().secondDisk) {
        ScanResults* first = Scan(m_other);
        ASSERT_NE(first, nullptr);
        Person person;
        const QString into = m_state.Folder() + QStringLiteral("/other");
        RecoverInto(first, into, person);
        const CarvedTally tally = Compare(into, person.messages, m_otherOriginals);
        for (const QString& name : m_otherOriginals.keys())
            EXPECT_EQ(tally.whole.value(name), 1) << "other volume: " << name.toStdString();
        EXPECT_EQ(tally.unequal, QStringList());
        EXPECT_EQ(tally.claimed, tally.files);
        ASSERT_TRUE(Back(first));
        ScanResults* results = Scan(m_image);
        ASSERT_NE(results, nullptr);
        Person second;
        const QString secondInto = m_state.Folder() + QStringLiteral("/source");
        RecoverInto(results, secondInto, second);
        const CarvedTally source = Compare(secondInto, second.messages);
        std::printf("[ figure ] second disk: %d files written, %d claimed, %d of %d originals whole\n", source.files,
                    source.claimed, static_cast<int>(source.whole.size()), static_cast<int>(m_originals.size()));
        for (const QString& name : m_originals.keys())
            EXPECT_EQ(source.whole.value(name), 1) << name.toStdString();
        EXPECT_EQ(source.unequal, QStringList()) << "the other volume's bytes, or other bytes, were saved";
        EXPECT_EQ(source.claimed, source.files);
        EXPECT_EQ(source.files, static_cast<int>(m_originals.size()));
        return;
    }
    ScanResults* results = Scan(m_image);
    ASSERT_NE(results, nullptr);
    // The whole disk has no Deep Scan to advise or to report on.
    EXPECT_EQ(m_advice, GetParam().photo ? QString() : QStringLiteral("Deep Scan results will report all data found."));
    int carved = 0;
    for (const FoundItem& item : FoundItems())
        carved += item.folder ? 0 : 1;
    EXPECT_EQ(carved, m_originals.size());
    const int originals = static_cast<int>(m_originals.size());

    auto expectWhole = [this](const char* what, const QString& folder, const Person& person) {
        const CarvedTally tally = Compare(folder, person.messages);
        std::printf("[ figure ] %s: %d files written, %d claimed, %d of %d originals whole\n", what, tally.files,
                    tally.claimed, static_cast<int>(tally.whole.size()), static_cast<int>(m_originals.size()));
        for (const QString& name : m_originals.keys())
            EXPECT_EQ(tally.whole.value(name), 1) << what << ": " << name.toStdString();
        EXPECT_EQ(tally.unequal, QStringList()) << what;
        EXPECT_EQ(tally.claimed, tally.files) << what << ": " << person.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(person.clashes, 0) << what;
    };
    // Twice, everything marked again from the root's box in between.
    for (const char* round : {"save-1", "save-2"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(MarkAll(results));
        Person person;
        const QString into = m_state.Folder() + QLatin1Char('/') + QLatin1String(round);
        RecoverInto(results, into, person);
        expectWhole(round, into, person);
    }

    // Stopped a few pieces into the photo (a piece of the whole disk's
    // saver is a MiB) and aborted at once, then Recover again for what kept
    // its mark.
    ASSERT_TRUE(MarkAll(results));
    const int heldAt = GetParam().photo ? 1 : 3;
    const QString stoppedInto = m_state.Folder() + QStringLiteral("/stopped");
    Person stopping;
    ASSERT_TRUE(RecoverStopped(
        results, stoppedInto, stopping, [](const QString& current) { return current.endsWith(QLatin1String(".JPEG")); },
        heldAt, GetParam().photo,
        [](QAbortSaving* abort) { QTest::mouseClick(abort->AbortNowBtn, Qt::LeftButton); }))
        << "the stopped save did not end";
    ASSERT_TRUE(stopping.stopAnswered);
    const CarvedTally before = Compare(stoppedInto, stopping.messages);
    const QString notice = stopping.messages.join(QLatin1Char('\n'));
    EXPECT_EQ(before.whole.value(QStringLiteral("photo.jpg")), 0) << "the photo was saved whole after the stop";
    EXPECT_EQ(before.claimed, static_cast<int>(before.whole.size())) << notice.toStdString();
    QString cut;
    for (const QString& path : FilesBelow(stoppedInto).keys())
        if (path.endsWith(QLatin1String(".JPEG")))
            cut = path;
    ASSERT_FALSE(cut.isEmpty());
    const QByteArray part = FileBytes(stoppedInto + QLatin1Char('/') + cut);
    EXPECT_GT(part.size(), 0);
    EXPECT_TRUE(m_originals.value(QStringLiteral("photo.jpg")).startsWith(part)) << part.size();
    EXPECT_TRUE(notice.contains(QStringLiteral("\n  ") + cut)) << notice.toStdString();
    ASSERT_TRUE(ResultsSettled(results));

    const QString again = m_state.Folder() + QStringLiteral("/again");
    Person person;
    RecoverInto(results, again, person);
    const CarvedTally after = Compare(again, person.messages);
    std::printf("[ figure ] stopped save %d whole (%d claimed), save again %d whole of %d written (%d claimed)\n",
                static_cast<int>(before.whole.size()), before.claimed, static_cast<int>(after.whole.size()), after.files,
                after.claimed);
    EXPECT_EQ(after.whole.value(QStringLiteral("photo.jpg")), 1);
    EXPECT_EQ(after.unequal, QStringList());
    EXPECT_EQ(after.claimed, after.files);
    EXPECT_EQ(static_cast<int>(before.whole.size() + after.whole.size()), originals);
}

INSTANTIATE_TEST_SUITE_P(Scans, CarvedSaving,
                         ::testing::Values(CarvedPath{false, false}, CarvedPath{true, false}, CarvedPath{false, true},
                                           CarvedPath{true, true}, CarvedPath{false, false, true},
                                           CarvedPath{true, false, true}),
                         [](const ::testing::TestParamInfo<CarvedPath>& info) {
                             return std::string(info.param.photo ? "WholeDiskPhotoEdition" : "DeepScanDataEdition")
                                    + (info.param.secondDisk ? "SecondDisk" : "TwiceAndAfterAStop")
                                    + (info.param.partitioned ? "InAPartition" : "");
                         });
