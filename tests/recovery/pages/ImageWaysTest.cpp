// Disks made by other people's tools, attached read-only as loop devices of
// their sector size, taken the way in through an image this program makes:
// Create Image of the whole disk, of the volume's row, or of a sector range
// from the volume's first sector to the disk's end (Advanced Settings), into
// a .dmg; then Load Image of that file, the volume's row (the image row where
// none is listed) scanned quick or deep, everything marked and recovered.
// The rows are those the other tables reach bare and behind tables: FAT32,
// exFAT and NTFS (512- and 4096-byte sectors) whose table is gone, FAT under
// fdisk's type byte 0x83, and the HFS+ and APFS volumes a Mac made in a GPT.
// Every live file is saved with the bytes, at the path and with the time the
// outside reader gives (the sleuth kit; fsapfsmount's and tsk_recover's
// copies for the Mac's volumes), and no file with other bytes.
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/imaging/MediaImageTrailer.h"
#include "recovery/imaging/SelectRegionDlg.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/LostVolumeSearchClicks.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/pages/SavedAgainstFls.h"
#include "tests/recovery/pages/SavedAgainstReference.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestLoopDisks.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One disk and the volume on it whose files are compared.
struct ImageRow
{
    const char* label;
    const char* disk;          // below the fixtures
    unsigned int sector;       // the device's logical sector in bytes
    long long start;           // the volume's first sector, in 512-byte units (fls -o)
    const char* reference;     // the Mac's volumes: the reader's copy, below the fixtures; else ""
    const char* bare = "";     // the Mac's volumes alone, for the reader's times
    bool apfs = false;
};

// What Create Image copies.
enum class Source { Disk, Volume, Range };

struct Cell
{
    ImageRow row;
    Source source;
    bool deep;
};

std::string CellName(const Cell& cell)
{
    const char* source = cell.source == Source::Disk ? "_Disk" : cell.source == Source::Volume ? "_Volume" : "_Range";
    return std::string(cell.row.label) + source + (cell.deep ? "Deep" : "Quick");
}

void PrintTo(const Cell& cell, std::ostream* out)
{
    *out << CellName(cell);
}


class ImageWays : public ::testing::TestWithParam<Cell>
{
protected:
    void SetUp() override
    {
        StartDataEditionForEveryKind(m_state.Folder());
        FirstStartPreferences();
        // Volumes of every size are listed by the lost-volume search.
        OpenOptionsStore()->setValue(QStringLiteral("HideSmallDisk"), false);
        // The shipped signature records, which the deep scan carves with.
        pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    }
    void TearDown() override
    {
        SearchLostVolume* search = pApp.m_pSearchLostVolume;
        PutAwaySearch(search);
        pApp.m_pSearchLostVolume = nullptr;
        delete m_load;
        PutAwayPages();
        m_first.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
    }

    // Create Image of the cell's source into `destination` (".dmg" added);
    // the first sector copied (the device's sectors), else -1 with a failure.
    long long CreateTheImage(const Cell& cell, const QString& destination)
    {
        m_page->m_pCreateImageAction->trigger();
        CreateImage& window = *pApp.m_pCreateImage;
        if (window.m_pDriveTree->topLevelItemCount() != 1) {
            ADD_FAILURE() << "Create Image does not list the one disk";
            return -1;
        }
        QTreeWidgetItem* disk = window.m_pDriveTree->topLevelItem(0);
        const long long volumeStart = cell.row.start * 512 / cell.row.sector;
        long long first = 0;
        if (cell.source == Source::Volume) {
            // The volume's row: the partition where the table lists it, the
            // whole disk's where the table is gone.
            QTreeWidgetItem* chosen = nullptr;
            for (int i = 0; i < disk->childCount() && !chosen; ++i) {
                ClickTreeRow(window.m_pDriveTree, disk->child(i));
                if (pApp.m_pCurrentDrive
                    && (static_cast<long long>(pApp.m_pCurrentDrive->llStartSector) == volumeStart
                        || (disk->childCount() == 1 && pApp.m_pCurrentDrive->llStartSector == 0)))
                    chosen = disk->child(i);
            }
            if (!chosen) {
                ADD_FAILURE() << "Create Image lists no row of the volume (" << disk->childCount() << " rows)";
                return -1;
            }
            first = static_cast<long long>(pApp.m_pCurrentDrive->llStartSector);
        } else {
            ClickTreeRow(window.m_pDriveTree, disk);
        }
        if (!pApp.m_pCurrentDrive || !window.m_pCreateButton->isEnabled()) {
            ADD_FAILURE() << "the row chosen cannot be imaged";
            return -1;
        }
        if (cell.source == Source::Range) {
            // Advanced Settings: from the volume's first sector to the disk's end.
            AnswerNextModal([volumeStart](QDialog* dialog) {
                auto* region = qobject_cast<SelectRegionDlg*>(dialog);
                ASSERT_NE(region, nullptr);
                region->StartingSectorSpinBox->setText(QString::number(volumeStart));
                region->CloseButton->click();
            });
            window.m_pAdvancedButton->click();
            EXPECT_EQ(static_cast<long long>(pApp.m_nImageStartSector), volumeStart);
            first = volumeStart;
        }
        QString message;
        AnswerImageDestination(destination, &message);
        QTest::mouseClick(window.m_pCreateButton, Qt::LeftButton);
        CreatingImage* progress = window.m_pCreatingImage;
        if (!progress) {
            ADD_FAILURE() << "no copy started: " << message.toStdString();
            return -1;
        }
        QWidget* created = nullptr;
        QObject::connect(progress, &CreatingImage::ImageCreatedShown, [&created](QWidget* page) { created = page; });
        const bool ended = WaitFor([&message] { return !message.isEmpty(); }, 120000);
        EXPECT_TRUE(ended && message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();
        // The copy's page stays the Create Image window's, which replaces it
        // at the next copy.
        if (created)
            created->deleteLater();
        progress->hide();
        window.hide();
        QTest::qWait(0);
        return ended && message.contains(QStringLiteral("Successfully")) ? first : -1;
    }

    // Load Image of `image`: the row of the volume at `start` (the image's
    // sectors) chosen, else the image's own row; `deep` where the window
    // offers it. The scan started; false when nothing could be chosen.
    bool ScanThroughLoadImage(const QString& image, long long start, bool deep, QString* chosen)
    {
        m_page->m_pLoadImageAction->trigger();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<LoadImageWindow*>(widget); shown && shown->isVisible())
                m_load = shown;
        if (!m_load) {
            *chosen = QStringLiteral("no Load Image window");
            return false;
        }
        // The image just made is listed among those the program knows.
        QTreeWidgetItem* imageRow = nullptr;
        for (int i = 0; i < m_load->m_pImageTree->topLevelItemCount(); ++i)
            if (m_load->m_pImageTree->topLevelItem(i)->text(0) == QFileInfo(image).fileName())
                imageRow = m_load->m_pImageTree->topLevelItem(i);
        ImageTrailerFacts facts;
        if (!imageRow || ReadImageTrailer(image, 16, &facts) != TrailerCheck::Accepted) {
            *chosen = QStringLiteral("the image is not listed");
            return false;
        }
        const QList<ImageVolumeRow> rows = ImageVolumeRows(image, facts);
        QTreeWidgetItem* row = imageRow;
        *chosen = QStringLiteral("the image's row");
        for (int i = 0; i < rows.size() && i < imageRow->childCount(); ++i)
            if (rows.at(i).startSector == start) {
                row = imageRow->child(i);
                *chosen = QStringLiteral("the %1 row at %2").arg(rows.at(i).fileSystem).arg(start);
            }
        ClickTreeRow(m_load->m_pImageTree, row);
        if (!pApp.m_pCurrentDrive || !m_load->m_pScanButton->isEnabled())
            return false;
        // The data edition searches an image of a whole disk for its volumes.
        if (m_load->m_pScanButton->text() == QLatin1String("Search"))
            return SearchTheImage(start, deep, chosen);
        if (deep) {
            if (!m_load->m_pDeepScanFrame->isVisible()) {
                *chosen += QStringLiteral(", no deep scan offered");
                return false;
            }
            m_load->m_pDeepScanSwitch->setValue(100);
            m_load->OnSetSliderImage();
        }
        QTest::mouseClick(m_load->m_pScanButton, Qt::LeftButton);
        return true;
    }

    // The image of a whole disk chosen, whose table lists no volume: its
    // Search opens the lost-volume window over the image, and the volume it
    // finds at `start` (the image's sectors) is scanned.
    bool SearchTheImage(long long start, bool deep, QString* chosen)
    {
        QString end;
        CatchNextMessage(&end);
        QTest::mouseClick(m_load->m_pScanButton, Qt::LeftButton);
        SearchLostVolume* search = pApp.m_pSearchLostVolume;
        if (!search || !WaitFor([&] { return !end.isEmpty() && !search->m_SearchThread.isRunning() && !pApp.m_bThreadBusy; },
                                120000)) {
            *chosen += QStringLiteral(", its search did not end");
            return false;
        }
        const QList<QTreeWidgetItem*> lost = LostVolumeRows(search);
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItem* row : lost)
            if (row->text(SearchLostVolume::StartColumn).trimmed() == QString::number(start))
                found = row;
        if (!found) {
            *chosen += QStringLiteral(", searched: no volume at %1 (%2; %3)")
                           .arg(start)
                           .arg(RowTexts(lost).join(QLatin1String(", ")), end.simplified());
            return false;
        }
        *chosen += QStringLiteral(", searched: the %1 volume at %2").arg(found->text(SearchLostVolume::FileSystemColumn)).arg(start);
        ClickTreeRow(search->m_pDriveTree, found);
        if (!search->m_pScanButton->isEnabled())
            return false;
        if (deep) {
            QTest::mouseClick(search->m_pDeepScanSwitch, Qt::LeftButton);
            if (!WaitFor([search] { return search->m_pDeepScanSwitch->value() == 100; }, 3000))
                return false;
        }
        QTest::mouseClick(search->m_pScanButton, Qt::LeftButton);
        return true;
    }

    WidgetTestState m_state;
    std::unique_ptr<MainWindow> m_first;
    DriveListWindow* m_page = nullptr;
    QPointer<LoadImageWindow> m_load;
    // Only the devices attached here are listed, never a disk of the machine.
    TestLoopDisks m_loops;
};

TEST_P(ImageWays, TheImagesVolumeIsScannedAndEveryFileSavedAsTheOutsideReaderReadsIt)
{
    const Cell& cell = GetParam();
    const ImageRow& row = cell.row;
    const QString disk = FixturePath(row.disk);
    ASSERT_TRUE(QFile::exists(disk)) << disk.toStdString();
    const bool mac = *row.reference != '\0';
    const QMap<QString, Theirs> fls = mac ? QMap<QString, Theirs>() : FilesAsFlsReadsThem(disk, {row.start});
    const QMap<QString, QByteArray> reference = mac ? ReferenceFiles(FixturePath(row.reference), QString())
                                                    : QMap<QString, QByteArray>();
    const QMap<QString, long long> times = mac ? ReaderTimes(FixturePath(row.bare), row.apfs) : QMap<QString, long long>();
    ASSERT_GE(fls.size() + reference.size(), 3);
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    if (m_loops.Attach(disk, row.sector).isEmpty())
        GTEST_SKIP() << "no loop device of " << row.sector << "-byte sectors can be attached here";
    BuildDriveList();
    // As a person comes to the menus of Create Image and Load Image.
    m_page = DrivePageThroughNext(m_first);
    ASSERT_NE(m_page, nullptr);

    // The image's path stays within what an image record holds.
    QTemporaryDir images(QStringLiteral("/tmp/iw-XXXXXX"));
    const QString image = images.filePath(QStringLiteral("disk.dmg"));
    const long long first = CreateTheImage(cell, images.filePath(QStringLiteral("disk")));
    ASSERT_GE(first, 0);
    ASSERT_TRUE(QFile::exists(image));
    // The image holds the device's bytes from its first sector copied.
    const long long body = QFileInfo(image).size() - 565;
    EXPECT_TRUE(SameBytes(disk, first * row.sector, image, body)) << "the image's " << body << " bytes are not the disk's";
    // Where the volume lies in the image, in its sectors.
    const long long start = row.start * 512 / row.sector - first;

    QString chosen;
    ASSERT_TRUE(ScanThroughLoadImage(image, start, cell.deep, &chosen)) << "Load Image: " << chosen.toStdString();
    QString notice;
    if (!ScanEnded(&notice)) {
        std::printf("[ cell ] %s: nothing saved (%s; %s)\n", CellName(cell).c_str(), qPrintable(chosen),
                    qPrintable(notice.simplified().left(80)));
        FAIL() << "the scan of " << chosen.toStdString() << " ended with: " << notice.toStdString();
    }
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(ResultsSettled(results));
    ASSERT_TRUE(MarkAll(results)) << "nothing found in " << chosen.toStdString();
    Person person;
    person.renameAll = true;
    const QString into = m_state.Folder() + QStringLiteral("/saved");
    RecoverInto(results, into, person);
    const QMap<QString, QFileInfo> saved = SavedBelow(into);
    // No file is counted as saved that was not written.
    EXPECT_LE(SavedCountIn(person.messages), saved.size()) << Joined(person.messages);

    if (mac) {
        QMap<QString, QString> paths;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            paths.insert(it.key(), it.value().filePath());
        const Outcome o = CompareWithReference(reference, times, paths);
        std::printf("[ cell ] %s: %d of %d saved equal, %d with their time; %d wrong (%s)\n", CellName(cell).c_str(),
                    o.equal, int(reference.size()), o.dated, int(o.wrong.size()), qPrintable(chosen));
        EXPECT_TRUE(o.missing.isEmpty()) << "not saved: " << Joined(o.missing) << "; saved: " << Joined(saved.keys());
        EXPECT_TRUE(o.wrong.isEmpty()) << "saved with other bytes: " << Joined(o.wrong);
        EXPECT_TRUE(o.misdated.isEmpty()) << "saved with another time: " << Joined(o.misdated);
        return;
    }
    const Compared compared = CompareWithFls(fls, saved);
    std::printf("[ cell ] %s: %d of %d live files saved equal to icat with their names and times (%s)\n",
                CellName(cell).c_str(), int(compared.placed.size()), int(fls.size()), qPrintable(chosen));
    EXPECT_TRUE(compared.faults.isEmpty()) << Joined(compared.faults);
}

const ImageRow kRows[] = {
    // The sector sweep's volumes at 1 MiB of disks whose table is gone.
    {"Fat32Lost", "sector-sweep/fat32-s512-lost.img", 512, 2048, ""},
    {"ExFatLost", "sector-sweep/exfat-s512-lost.img", 512, 2048, ""},
    {"NtfsLost", "sector-sweep/ntfs-s512-lost.img", 512, 2048, ""},
    {"NtfsLost4096", "sector-sweep/ntfs-s4096-lost.img", 4096, 2048, ""},
    // fdisk's default type over FAT: the first of three primary partitions,
    // and the one partition of a disk of 4096-byte sectors.
    {"Mbr83", "mbr-type-sweep/primary-s512-83.img", 512, 2048, ""},
    {"Mbr83s4096", "mbr-type-sweep/single-s4096-83.img", 4096, 256 * 8, ""},
    // The Mac's volumes at 2048 of a GPT.
    {"HfsPlusMacGpt", "macvol/hfsplus-mac-gpt.img", 512, 2048, "macvol/hfsplus-mac.ref", "macvol/hfsplus-mac.img"},
    {"ApfsMacGpt", "macvol/apfs-mac-gpt.img", 512, 2048, "macvol/apfs-mac.ref", "macvol/apfs-mac.img", true},
};

std::vector<Cell> Cells(Source source)
{
    std::vector<Cell> cells;
    for (const ImageRow& row : kRows)
        for (const bool deep : {false, true})
            cells.push_back({row, source, deep});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Disk, ImageWays, ::testing::ValuesIn(Cells(Source::Disk)),
                         [](const auto& info) { return CellName(info.param); });
INSTANTIATE_TEST_SUITE_P(Volume, ImageWays, ::testing::ValuesIn(Cells(Source::Volume)),
                         [](const auto& info) { return CellName(info.param); });
INSTANTIATE_TEST_SUITE_P(Range, ImageWays, ::testing::ValuesIn(Cells(Source::Range)),
                         [](const auto& info) { return CellName(info.param); });

} // namespace
