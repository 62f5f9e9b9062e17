// Paths that repeat or resume work on a live scan, each with a second disk of
// the same size listed before the source: a second scan of another volume in
// the same run, a save after Stop, the same scan saved three times, a save
// after the source came back under another name, three images of one run,
// an image of the source scanned from the results of the other disk, a
// deep scan from the results after a save, and images of both loaded one
// after the other in one Load Image window.
// Every saved file is compared with what the sleuth kit reads from the image
// it belongs to; the other disk's bytes, or another scan's entries, must
// never land in a save.
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/ImageCreated.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/imaging/MediaImageTrailer.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/scan/ScanThreads.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/filesystems/optical/OpticalHarness.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <sys/stat.h>

namespace {

// One case: the path taken, and the volume images of the source and of the
// disk of its size listed before it.
struct SecondPath
{
    std::string name;
    enum Path
    {
        // Scan the other disk, save it, Back, scan the source, save it.
        SecondScan,
        // A deep scan stopped partway, then everything it found saved.
        SaveAfterStop,
        // Everything recovered three times into three folders.
        ThreeSaves,
        // The source detached after the scan and attached again under another
        // name: the save is refused or reads the source, never the other.
        AttachedAgain,
        // The same, with the other disk now under the source's former name.
        NameTakenByTheOther,
        // Three images of the source volume, Back between them.
        ThreeImages,
        // Scan the other disk, save it, then from its results Create Image of
        // the source and scan the image from the Image Created page.
        ImageScanFromTheResults,
        // The source scanned and saved, then Deep Scan from its results and
        // everything saved again.
        DeepScanAfterASave,
        // A save stopped in the middle of a file ("Abort Immediately"), then
        // Recover again for what is still marked.
        SaveAgainAfterAStoppedSave,
        // Images of both made by Create Image: Load Image from the drive
        // page, the other's image added, scanned and saved; Back, the
        // source's image added, scanned and saved; Back, the other's again;
        // then Back to the drive page and the source disk scanned and saved.
        LoadImageAgain,
    } path = SecondScan;
    std::string source;
    std::string other;
    // The file a stopped save is cut in: one of several pieces on the source.
    std::string cut = "Large File.dat";
    // Whether the saver tells a file's pieces as its percentage (HFS+) rather
    // than a step each.
    bool percentPieces = false;
};

void PrintTo(const SecondPath& row, std::ostream* os)
{
    *os << row.name;
}

// A save compared with the sleuth kit's reading of the image it came from:
// the live files listed, those saved under their paths, those of them equal
// to icat, and the saved files the listing does not hold (another volume's,
// or a second copy of one).
struct Tally
{
    int listed = 0;
    int saved = 0;
    int equal = 0;
    QStringList unequal;
    QStringList missing;
    QStringList strays;
    int files = 0;      // the files written below the destination
    int claimed = -1;   // what the end notice says was saved
};

// The sleuth kit's reading of an image: its listing, and the bytes of each
// live file. A case compares several saves with one image: the reading is
// kept for as long as the file under the path stays the same one, unchanged.
struct SleuthKitReading
{
    QList<ListedItem> items;
    QHash<QString, QByteArray> bytes;   // by inode
};

const SleuthKitReading& ReadWithSleuthKit(const QString& image)
{
    static QString key;
    static SleuthKitReading reading;
    struct stat facts = {};
    const QString now = ::stat(QFile::encodeName(image).constData(), &facts) == 0
                            ? QStringLiteral("%1:%2:%3:%4:%5")
                                  .arg(image)
                                  .arg(facts.st_dev)
                                  .arg(facts.st_ino)
                                  .arg(facts.st_size)
                                  .arg(facts.st_mtim.tv_sec * 1000000000LL + facts.st_mtim.tv_nsec)
                            : QString();
    if (now.isEmpty() || now != key) {
        reading = SleuthKitReading();
        reading.items = ListWithFls(image);
        reading.bytes = ReadLiveFiles(image, reading.items);
        key = now;
    }
    return reading;
}

Tally Compare(const QString& folder, const QString& image, const QStringList& messages)
{
    Tally tally;
    const QString root = folder + QStringLiteral("/#Root/");
    QSet<QString> live, deleted;
    const SleuthKitReading& reading = ReadWithSleuthKit(image);
    for (const ListedItem& item : reading.items) {
        if (item.deleted)
            deleted.insert(Comparable(item.path, true));
        if (item.folder || item.deleted)
            continue;
        live.insert(item.path);
        const QByteArray bytes = reading.bytes.value(item.inode);
        // An empty file is not reported by a scan.
        if (bytes.isEmpty() && !QFileInfo::exists(root + item.path))
            continue;
        ++tally.listed;
        if (!QFileInfo::exists(root + item.path)) {
            tally.missing << item.path;
            continue;
        }
        ++tally.saved;
        if (FileBytes(root + item.path) == bytes)
            ++tally.equal;
        else
            tally.unequal << item.path;
    }
    const QStringList saved = FilesBelow(folder).keys();
    tally.files = static_cast<int>(saved.size());
    for (const QString& path : saved) {
        const QString inVolume = path.startsWith(QLatin1String("#Root/")) ? path.mid(6) : QString();
        if (!live.contains(inVolume) && !deleted.contains(Comparable(inVolume, true)))
            tally.strays << path;
    }
    tally.claimed = SavedCountIn(messages);
    return tally;
}

class SecondPaths : public ::testing::TestWithParam<SecondPath>
{
protected:
    void SetUp() override
    {
        StartDataEditionIn(m_state.Folder());
    }
    void TearDown() override
    {
        // A case that ended early leaves no notice over the next one.
        PutAwayPages();
    }

    // The two disks of one size: the other first in the list, the source after it.
    void ServeDisks(const SecondPath& row)
    {
        m_disks = m_state.Folder() + QStringLiteral("/disks");
        QDir().mkpath(m_disks);
        m_source = m_disks + QStringLiteral("/b-source.img");
        m_other = m_disks + QStringLiteral("/a-other.img");
        ASSERT_TRUE(QFile::copy(FixturePath(row.source), m_source));
        ASSERT_TRUE(QFile::copy(FixturePath(row.other), m_other));
        ASSERT_EQ(QFileInfo(m_source).size(), QFileInfo(m_other).size());
        DiskFacts::SetImageFolder(m_disks);
        BuildDriveList();
        const tagDriveInfo* source = VolumeServedFrom(m_source);
        const tagDriveInfo* other = VolumeServedFrom(m_other);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(other, nullptr);
        // The drive list tells the two apart by nothing it keeps, and the
        // other comes first.
        ASSERT_EQ(QByteArray(source->szSerialNumber), QByteArray(other->szSerialNumber));
        bool otherFirst = false;
        for (const tagDriveInfo* r = pDriveListStart; r && r != source; r = r->pNext)
            otherFirst = otherFirst || r == other;
        ASSERT_TRUE(otherFirst);
    }

    DriveListWindow* ShowPage()
    {
        auto* page = new DriveListWindow;
        pApp.m_pDriveListWindow = page;
        page->show();
        return page;
    }

    // The volume of `image` chosen on the drive page and scanned (deeply
    // when asked); null when no scan started.
    static ScanResults* StartScan(DriveListWindow* page, const QString& image, bool deep)
    {
        CustomDriveWidget* tile = TileOfRecord(page, VolumeServedFrom(image));
        if (!tile)
            return nullptr;
        tile->m_pDriveButton->click();
        if (deep) {
            page->m_pDeepScanSwitch->setValue(100);
            page->OnSetSliderImage();
        }
        page->m_pScanButton->click();
        return page->isVisible() ? nullptr : pApp.m_pResultsWindow;
    }

    // A scan to its end: the notice of what was found closed, the marks settled.
    static ScanResults* Scan(DriveListWindow* page, const QString& image)
    {
        ScanResults* results = StartScan(page, image, false);
        if (!results || !WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000))
            return nullptr;
        CompletionDialog()->close();
        return ResultsSettled(results) ? results : nullptr;
    }

    // Recover with everything marked, into a new folder under the test's;
    // `person` answers the save's questions and notes what they showed.
    static void Recover(ScanResults* results, const QString& into, Person& person)
    {
        person.renameAll = true;
        RecoverInto(results, into, person);
    }

    // Back to the page the scan came from without keeping the scan.
    static bool Back(ScanResults* results, QWidget* page)
    {
        ClickBack(results, false);
        return WaitFor([page] { return page->isVisible() && !pApp.m_bThreadBusy; }, 30000);
    }

    // The figures of one save, and what a whole save must show.
    void ExpectWhole(const char* what, const Tally& tally, const Person& person)
    {
        std::printf("[ figure ] %s %s: %d of %d files equal to icat (%d listed, %d stray, %d claimed)\n",
                    GetParam().name.c_str(), what, tally.equal, tally.saved, tally.listed,
                    static_cast<int>(tally.strays.size()), tally.claimed);
        EXPECT_GT(tally.listed, 0) << what;
        EXPECT_EQ(tally.equal, tally.listed) << what << ": " << Joined(tally.unequal) << " / " << Joined(tally.missing)
                                             << " / " << Joined(person.messages);
        EXPECT_EQ(tally.strays, QStringList()) << what;
        EXPECT_EQ(person.clashes, 0) << what;
        EXPECT_EQ(tally.claimed, tally.files) << what << ": " << Joined(person.messages);
    }

    // On the Create Image window: the source volume, Next, a name, Save. The
    // image is checked to hold the source's sectors and its trailer; the Image
    // Created page that follows is given back.
    ImageCreated* MakeImage(CreateImage* window, const QString& name, bool* whole)
    {
        *whole = false;
        // The window is back once the drive list it rebuilds on the way is whole.
        if (!WaitFor([window] { return window->isVisible() && window->m_pDriveTree->topLevelItemCount() == 2; }, 30000))
            return nullptr;
        const tagDriveInfo* volume = VolumeServedFrom(m_source);
        if (!volume)
            return nullptr;
        const uint32_t id = volume->dwId;
        const long long first = static_cast<long long>(volume->llStartSector);
        const long long body = static_cast<long long>(volume->llSectorCount) * 512;
        // The other disk differs where the source is read.
        EXPECT_NE(FileBytes(m_source).mid(first * 512, body), FileBytes(m_other).mid(first * 512, body));
        QTreeWidgetItem* row = nullptr;
        for (QTreeWidgetItemIterator it(window->m_pDriveTree); *it && !row; ++it)
            if ((*it)->data(0, Qt::UserRole).toUInt() == id)
                row = *it;
        if (!row)
            return nullptr;
        window->m_pDriveTree->scrollToItem(row);
        QTest::mouseClick(window->m_pDriveTree->viewport(), Qt::LeftButton, {},
                          window->m_pDriveTree->visualItemRect(row).center());
        if (!window->m_pCreateButton->isEnabled())
            return nullptr;

        const QString destination = m_state.Folder() + QLatin1Char('/') + name;
        QString message;
        AnswerImageDestination(destination, &message);
        QTest::mouseClick(window->m_pCreateButton, Qt::LeftButton);
        CreatingImage* progress = window->m_pCreatingImage;
        if (!progress)
            return nullptr;
        ImageCreated* created = nullptr;
        QObject::connect(progress, &CreatingImage::ImageCreatedShown,
                         [&created](QWidget* shown) { created = qobject_cast<ImageCreated*>(shown); });
        if (!WaitFor([&message] { return !message.isEmpty(); }, 120000))
            return nullptr;
        EXPECT_TRUE(message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();

        const QString image = destination + QStringLiteral(".dmg");
        const bool sized = QFileInfo(image).size() == body + static_cast<long long>(sizeof(tagMediaImageTrailer));
        const bool source = FileBytes(image).left(body) == FileBytes(m_source).mid(first * 512, body);
        EXPECT_TRUE(sized) << QFileInfo(image).size();
        EXPECT_TRUE(source) << "not the source's sectors";
        *whole = sized && source;
        m_image = image;
        return created && WaitFor([created] { return created->m_pBackButton->isEnabled(); }, 30000) ? created : nullptr;
    }

    // Create Image from the drive page, three times with Back between them.
    void ThreeImages(DriveListWindow* page)
    {
        page->m_pCreateImageAction->trigger();
        CreateImage* window = pApp.m_pCreateImage;
        ASSERT_NE(window, nullptr);
        int whole = 0;
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            bool made = false;
            ImageCreated* created = MakeImage(window, QStringLiteral("image-") + QString::number(round), &made);
            ASSERT_NE(created, nullptr);
            whole += made ? 1 : 0;
            QTest::mouseClick(created->m_pBackButton, Qt::LeftButton);
        }
        std::printf("[ figure ] %s: %d of 3 images equal to the source\n", GetParam().name.c_str(), whole);
        EXPECT_EQ(whole, 3);
        ASSERT_TRUE(WaitFor([window] { return window->isVisible(); }, 30000));
        QTest::qWait(100);
        window->hide();
        // The window lives on for the next test; its progress window does not.
        delete window->m_pCreatingImage;
        window->m_pCreatingImage = nullptr;
    }

    // The Load Image rounds of LoadImageAgain, each image's volume scanned
    // from the window and everything saved, then the source disk from the
    // drive page.
    void LoadImageAgain(DriveListWindow* page)
    {
        const QString otherImage = m_state.Folder() + QStringLiteral("/a-other.dmg");
        const QString sourceImage = m_state.Folder() + QStringLiteral("/b-source.dmg");
        ASSERT_TRUE(ImageOfDiskFile(m_other, otherImage));
        ASSERT_TRUE(ImageOfDiskFile(m_source, sourceImage));
        ASSERT_EQ(QFileInfo(otherImage).size(), QFileInfo(sourceImage).size());
        page->m_pLoadImageAction->trigger();
        LoadImageWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<LoadImageWindow*>(widget); shown && shown->isVisible())
                window = shown;
        ASSERT_NE(window, nullptr);
        int round = 0;
        for (const QString& image : {otherImage, sourceImage, otherImage}) {
            SCOPED_TRACE(++round);
            // The third round finds its image listed from the first.
            if (round < 3) {
                EXPECT_TRUE(window->AddImage(image));
            }
            QTreeWidget* tree = window->m_pImageTree;
            QTreeWidgetItem* listed = nullptr;
            for (int i = 0; i < tree->topLevelItemCount() && !listed; ++i)
                if (tree->topLevelItem(i)->text(ImageScanPage::NameColumn) == QFileInfo(image).fileName())
                    listed = tree->topLevelItem(i);
            ASSERT_NE(listed, nullptr);
            ASSERT_GT(listed->childCount(), 0);
            tree->scrollToItem(listed->child(0));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(listed->child(0)).center());
            ASSERT_TRUE(window->m_pScanButton->isEnabled());
            ASSERT_EQ(window->m_pScanButton->text(), QStringLiteral("Scan"));
            QTest::mouseClick(window->m_pScanButton, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
            CompletionDialog()->close();
            ScanResults* results = pApp.m_pResultsWindow;
            ASSERT_TRUE(ResultsSettled(results));
            const QString into = m_state.Folder() + QStringLiteral("/load-image-") + QString::number(round);
            Person person;
            Recover(results, into, person);
            const std::string what = "load image round " + std::to_string(round);
            ExpectWhole(what.c_str(), Compare(into, image, person.messages), person);
            ASSERT_TRUE(Back(results, window));
        }
        // Back to the drive page, which lists the disks again.
        QTest::mouseClick(window->m_pBackButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([page] { return page->isVisible() && !pApp.m_bThreadBusy; }, 30000));
        ASSERT_TRUE(WaitFor([this, page] { return TileOfRecord(page, VolumeServedFrom(m_source)) != nullptr; }, 30000));
        ScanResults* results = Scan(page, m_source);
        ASSERT_NE(results, nullptr);
        const QString into = m_state.Folder() + QStringLiteral("/drive-page");
        Person person;
        Recover(results, into, person);
        ExpectWhole("drive page after Load Image", Compare(into, m_source, person.messages), person);
        ASSERT_TRUE(Back(results, page));
    }

    // Recover, stopped while the largest file is a few pieces in; then Recover
    // again into another folder for what kept its mark.
    void SaveAgainAfterAStoppedSave(ScanResults* results)
    {
        const QString cut = QString::fromStdString(GetParam().cut);
        const QString cutName = cut.section(QLatin1Char('/'), -1);
        // The saving thread waits at the file's third piece until Stop was pressed.
        const QString first = m_state.Folder() + QStringLiteral("/stopped-save");
        Person stopping;
        ASSERT_TRUE(RecoverStopped(
            results, first, stopping, [cutName](const QString& current) { return current == cutName; }, 3,
            GetParam().percentPieces,
            [](QAbortSaving* abort) { QTest::mouseClick(abort->AbortNowBtn, Qt::LeftButton); }))
            << "the stopped save did not end";
        ASSERT_TRUE(stopping.stopAnswered);
        const Tally before = Compare(first, m_source, stopping.messages);
        // Only the cut file differs, and it holds the start of the file.
        EXPECT_EQ(before.unequal, QStringList{cut}) << Joined(stopping.messages);
        EXPECT_TRUE(ReadWithIcat(m_source, InodeOf(cut)).startsWith(FileBytes(first + QStringLiteral("/#Root/") + cut)));
        EXPECT_EQ(before.strays, QStringList());
        EXPECT_EQ(before.claimed, before.equal) << "a cut file counted as saved: " << Joined(stopping.messages);
        ASSERT_TRUE(ResultsSettled(results));

        const QString again = m_state.Folder() + QStringLiteral("/save-again");
        Person person;
        Recover(results, again, person);
        const Tally after = Compare(again, m_source, person.messages);
        std::printf("[ figure ] %s: stopped save %d files equal to icat (%d claimed) and 1 cut; save again %d of %d "
                    "equal (%d claimed); together %d of %d files whole\n",
                    GetParam().name.c_str(), before.equal, before.claimed, after.equal, after.saved, after.claimed,
                    before.equal + after.equal, before.listed);
        EXPECT_EQ(after.unequal, QStringList());
        EXPECT_EQ(after.strays, QStringList());
        EXPECT_EQ(after.claimed, after.files) << Joined(person.messages);
        EXPECT_EQ(before.equal + after.equal, before.listed) << "missing: " << Joined(after.missing);
        EXPECT_TRUE(QFileInfo::exists(again + QStringLiteral("/#Root/") + cut));
    }

    // The inode the sleuth kit gives a live file of the source.
    QString InodeOf(const QString& path) const
    {
        for (const ListedItem& item : ListWithFls(m_source))
            if (!item.deleted && item.path == path)
                return item.inode;
        return QString();
    }

    WidgetTestState m_state;
    QString m_disks;
    QString m_source;
    QString m_other;
    QString m_image;
};

}  // namespace

TEST_P(SecondPaths, SavesOnlyTheSourcesBytesBesideADiskOfItsSize)
{
    const SecondPath& row = GetParam();
    ServeDisks(row);
    if (HasFatalFailure())
        return;
    DriveListWindow* page = ShowPage();
    if (row.path == SecondPath::ThreeImages) {
        ThreeImages(page);
        return;
    }
    if (row.path == SecondPath::LoadImageAgain) {
        LoadImageAgain(page);
        page->hide();
        return;
    }

    ScanResults* first = nullptr;
    if (row.path == SecondPath::SecondScan || row.path == SecondPath::ImageScanFromTheResults) {
        // The other disk first: scanned and saved whole.
        first = Scan(page, m_other);
        ASSERT_NE(first, nullptr);
        const QString intoFirst = m_state.Folder() + QStringLiteral("/first");
        Person firstPerson;
        Recover(first, intoFirst, firstPerson);
        ExpectWhole("first scan", Compare(intoFirst, m_other, firstPerson.messages), firstPerson);
    }
    if (row.path == SecondPath::SecondScan)
        ASSERT_TRUE(Back(first, page));

    if (row.path == SecondPath::ImageScanFromTheResults) {
        // From the first scan's results: Create Image of the source, then Scan
        // on the Image Created page, the image's volume chosen.
        first->m_actCreateImage->trigger();
        CreateImage* window = pApp.m_pCreateImage;
        ASSERT_NE(window, nullptr);
        bool whole = false;
        ImageCreated* created = MakeImage(window, QStringLiteral("source"), &whole);
        ASSERT_NE(created, nullptr);
        QTreeWidget* images = created->m_pImageTree;
        ASSERT_EQ(images->topLevelItemCount(), 1);
        QTreeWidgetItem* image = images->topLevelItem(0);
        QTreeWidgetItem* chosen = image->childCount() > 0 ? image->child(0) : image;
        images->scrollToItem(chosen);
        QTest::mouseClick(images->viewport(), Qt::LeftButton, {}, images->visualItemRect(chosen).center());
        ASSERT_TRUE(created->m_pScanButton->isEnabled());
        QTest::mouseClick(created->m_pScanButton, Qt::LeftButton);
        ScanResults* results = pApp.m_pResultsWindow;
        ASSERT_NE(results, first);
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
        CompletionDialog()->close();
        ASSERT_TRUE(ResultsSettled(results));
        for (QTreeWidgetItemIterator it(results->m_treeLeft); *it; ++it)
            EXPECT_NE((*it)->text(0), QStringLiteral("Only A")) << "the first scan's folder in the image's tree";
        const QString into = m_state.Folder() + QStringLiteral("/image-scan");
        Person person;
        Recover(results, into, person);
        ExpectWhole("image scan", Compare(into, m_image, person.messages), person);
        ASSERT_TRUE(Back(results, created));
        window->hide();
        page->hide();
        return;
    }

    if (row.path == SecondPath::SaveAfterStop) {
        // The scan's thread is started by the Scan click, before its window
        // can be watched: it is held at its first read of the source until
        // the watch below is in place, or a busy machine lets it pass the
        // point where Stop comes on, or end, unseen.
        QObject gate;
        bool gateParked = false;
        QObject::connect(&JobPause::Instance(), &JobPause::Parked, &gate,
                         [&gate, &gateParked](QObject* asker) { gateParked = gateParked || asker == &gate; });
        JobPause::Instance().Request(&gate);
        const std::unique_ptr<QObject, void (*)(QObject*)> opened(&gate, [](QObject*) {
            JobPause::Instance().Release();
        });
        ScanResults* results = StartScan(page, m_source, true);
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(WaitFor([&gateParked] { return gateParked; }, 60000)) << "the deep scan read nothing";
        // The deep scan held at its first progress report past the search of
        // the volume's critical information until Stop has been pressed, so
        // that Stop lands partway
        // however fast this machine is; the reads and reports that follow
        // are where the scan stands still for the question, answered Yes.
        struct Hold
        {
            std::atomic<bool> stoppable{false};
            std::atomic<int> reports{0};
            std::atomic<bool> held{false};
            QSemaphore go;
        };
        auto hold = std::make_shared<Hold>();
        RangeScanThread* thread = &results->m_threadFileSys;
        const QMetaObject::Connection watched = QObject::connect(
            thread, &ScanThread::OnStopProcess, thread, [hold](int enable) { hold->stoppable = enable != 0; },
            Qt::DirectConnection);
        // The deep scan marks itself running just before it lets Stop on: a
        // thread held after that has let it on already.
        hold->stoppable = pApp.m_bDeepSearchRunning != 0;
        const QMetaObject::Connection slowed = QObject::connect(
            thread, &RangeScanThread::SetProgressValueForSearching, thread,
            [hold](unsigned long) {
                ++hold->reports;
                if (hold->stoppable && !hold->held.exchange(true)) {
                    hold->go.acquire();
                    // The window's own pause point for this report ran before
                    // the hold, and the report may be the scan's last: the
                    // Stop asked while it was held is met here.
                    JobPause::Instance().Point();
                }
            },
            Qt::DirectConnection);
        const std::unique_ptr<Hold, std::function<void(Hold*)>> let(hold.get(), [watched, slowed](Hold* h) {
            QObject::disconnect(watched);
            QObject::disconnect(slowed);
            h->go.release();
        });
        JobPause::Instance().Release();
        ASSERT_TRUE(WaitFor([hold, results] { return hold->held && results->m_btnStop->isEnabled(); }, 60000))
            << "the deep scan never came to where it can be stopped";
        QString aborted;
        AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<ExtendedMessageDlg*>(dialog) != nullptr; },
                             [&aborted](QDialog* dialog) {
                                 CatchNextMessage(&aborted);
                                 static_cast<ExtendedMessageDlg*>(dialog)->YesButton->click();
                             });
        QTest::mouseClick(results->m_btnStop, Qt::LeftButton);
        hold->go.release();
        ASSERT_TRUE(WaitFor([&aborted] { return !aborted.isEmpty() && !pApp.m_bThreadBusy; }, 60000))
            << "no question, or the scan went on after Yes";
        EXPECT_TRUE(aborted.contains(QStringLiteral("Scan aborted."))) << aborted.toStdString();
        ASSERT_TRUE(ResultsSettled(results));
        const QString into = m_state.Folder() + QStringLiteral("/stopped");
        Person person;
        Recover(results, into, person);
        const Tally tally = Compare(into, m_source, person.messages);
        std::printf("[ figure ] %s: %d of %d files equal to icat (%d listed, %d stray, %d claimed, %d reports)\n",
                    row.name.c_str(), tally.equal, tally.saved, tally.listed, static_cast<int>(tally.strays.size()),
                    tally.claimed, int(hold->reports));
        EXPECT_GT(tally.saved, 0) << Joined(person.messages);
        EXPECT_EQ(tally.equal, tally.saved) << Joined(tally.unequal);
        EXPECT_EQ(tally.strays, QStringList());
        EXPECT_EQ(tally.claimed, tally.files) << Joined(person.messages);
        ASSERT_TRUE(Back(results, page));
        page->hide();
        return;
    }

    ScanResults* results = Scan(page, m_source);
    ASSERT_NE(results, nullptr);
    if (row.path == SecondPath::SecondScan) {
        // Nothing of the first scan in the second's tree.
        for (QTreeWidgetItemIterator it(results->m_treeLeft); *it; ++it)
            EXPECT_NE((*it)->text(0), QStringLiteral("Only A"));
    }
    if (row.path == SecondPath::AttachedAgain || row.path == SecondPath::NameTakenByTheOther) {
        const QString again = m_disks + QStringLiteral("/c-source.img");
        ASSERT_TRUE(QFile::rename(m_source, again));
        if (row.path == SecondPath::NameTakenByTheOther)
            ASSERT_TRUE(QFile::copy(m_other, m_source));
        m_source = again;
        BuildDriveList();
        page->OnLoadingDrive();
        QTest::qWait(50);
    }

    if (row.path == SecondPath::DeepScanAfterASave) {
        const QString into = m_state.Folder() + QStringLiteral("/quick");
        Person person;
        Recover(results, into, person);
        ExpectWhole("quick scan", Compare(into, m_source, person.messages), person);
        QTest::mouseClick(results->DeepScanButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
        CompletionDialog()->close();
        ASSERT_TRUE(ResultsSettled(results));
    }

    if (row.path == SecondPath::SaveAgainAfterAStoppedSave) {
        SaveAgainAfterAStoppedSave(results);
        ASSERT_TRUE(Back(results, page));
        page->hide();
        return;
    }

    const int saves = row.path == SecondPath::ThreeSaves ? 3 : 1;
    for (int round = 1; round <= saves; ++round) {
        ASSERT_TRUE(MarkAll(results));
        const QString into = m_state.Folder() + QStringLiteral("/save-") + QString::number(round);
        Person person;
        Recover(results, into, person);
        if (row.path == SecondPath::AttachedAgain || row.path == SecondPath::NameTakenByTheOther) {
            // Refused, or read from the source where it is now: never the other's bytes.
            const Tally tally = Compare(into, m_source, person.messages);
            const int saved = static_cast<int>(FilesBelow(into).size());
            std::printf("[ figure ] %s: %d of %d files equal to icat (%d saved%s)\n", row.name.c_str(), tally.equal,
                        tally.saved, saved, saved == 0 ? ", the save refused" : "");
            if (saved == 0) {
                EXPECT_TRUE(person.messages.join(QLatin1Char('|')).contains(QStringLiteral("The scanned disk has changed.")))
                    << Joined(person.messages);
            } else {
                EXPECT_EQ(tally.equal, tally.listed) << Joined(tally.unequal);
                EXPECT_EQ(tally.strays, QStringList());
            }
            continue;
        }
        const char* what = row.path == SecondPath::DeepScanAfterASave ? "deep scan"
                           : round == 1                               ? "save 1"
                           : round == 2                               ? "save 2"
                                                                      : "save 3";
        ExpectWhole(what, Compare(into, m_source, person.messages), person);
    }
    ASSERT_TRUE(Back(results, page));
    page->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SecondPaths,
    ::testing::Values(
        SecondPath{"SecondScanFat16", SecondPath::SecondScan, "twin-volumes/twin-b.img", "twin-volumes/twin-a.img"},
        SecondPath{"SecondScanExFat", SecondPath::SecondScan, "exfat/exfat-packed.img", "exfat/exfat-4k.img"},
        SecondPath{"SecondScanNtfs", SecondPath::SecondScan, "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img"},
        SecondPath{"SaveAfterStopFat16", SecondPath::SaveAfterStop, "twin-volumes/twin-b.img", "twin-volumes/twin-a.img"},
        SecondPath{"ThreeSavesFat16", SecondPath::ThreeSaves, "twin-volumes/twin-b.img", "twin-volumes/twin-a.img"},
        SecondPath{"ThreeSavesNtfs", SecondPath::ThreeSaves, "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img"},
        SecondPath{"AttachedAgainFat16", SecondPath::AttachedAgain, "twin-volumes/twin-b.img",
                   "twin-volumes/twin-a.img"},
        SecondPath{"NameTakenByTheOtherFat16", SecondPath::NameTakenByTheOther, "twin-volumes/twin-b.img",
                   "twin-volumes/twin-a.img"},
        SecondPath{"ThreeImagesFat16", SecondPath::ThreeImages, "twin-volumes/twin-b.img", "twin-volumes/twin-a.img"},
        SecondPath{"ImageScanFromTheResultsFat16", SecondPath::ImageScanFromTheResults, "twin-volumes/twin-b.img",
                   "twin-volumes/twin-a.img"},
        SecondPath{"DeepScanAfterASaveFat16", SecondPath::DeepScanAfterASave, "twin-volumes/twin-b.img",
                   "twin-volumes/twin-a.img"},
        SecondPath{"DeepScanAfterASaveNtfs", SecondPath::DeepScanAfterASave, "ntfs-sweep/s512-c4096.img",
                   "ntfs-sweep/s512-c2048.img"},
        SecondPath{"SaveAgainAfterAStoppedSaveFat16", SecondPath::SaveAgainAfterAStoppedSave,
                   "twin-volumes/twin-b.img", "twin-volumes/twin-a.img"},
        SecondPath{"LoadImageAgainFat16", SecondPath::LoadImageAgain, "twin-volumes/twin-b.img",
                   "twin-volumes/twin-a.img"},
        SecondPath{"LoadImageAgainNtfs", SecondPath::LoadImageAgain, "ntfs-sweep/s512-c4096.img",
                   "ntfs-sweep/s512-c2048.img"},
        SecondPath{"SaveAgainAfterAStoppedSaveExFat", SecondPath::SaveAgainAfterAStoppedSave, "exfat/exfat-packed.img",
                   "exfat/exfat-4k.img", "Fragmented File.dat"},
        SecondPath{"SaveAgainAfterAStoppedSaveNtfs", SecondPath::SaveAgainAfterAStoppedSave,
                   "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img", "big.bin"},
        SecondPath{"SaveAgainAfterAStoppedSaveHfsPlus", SecondPath::SaveAgainAfterAStoppedSave,
                   "reopening/hfsplus-a.img", "reopening/hfsplus-b.img", "Documents/scattered.bin", true},
        SecondPath{"SecondScanHfsPlus", SecondPath::SecondScan, "reopening/hfsplus-a.img", "reopening/hfsplus-b.img"},
        SecondPath{"ThreeSavesHfsPlus", SecondPath::ThreeSaves, "reopening/hfsplus-a.img", "reopening/hfsplus-b.img"},
        SecondPath{"DeepScanAfterASaveHfsPlus", SecondPath::DeepScanAfterASave, "reopening/hfsplus-a.img",
                   "reopening/hfsplus-b.img"}),
    [](const ::testing::TestParamInfo<SecondPath>& info) { return info.param.name; });
