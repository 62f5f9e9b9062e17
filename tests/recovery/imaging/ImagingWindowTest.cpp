// The imaging windows as a person uses them: Create Image on the served disk
// with a narrowed range, the gauge to its end and the Image Created page; Load
// Image listing images with their volumes and scanning one; the files the
// windows refuse.
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/DiskWatcher.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/DriveLoaders.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/ImageCreated.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/KnownImages.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/imaging/MediaImageTrailer.h"
#include "recovery/imaging/QCreateImageGraph.h"
#include "recovery/imaging/SelectRegionDlg.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"
#include "tests/support/MarkingTranslator.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestTree.h"
#include "tests/recovery/imaging/ImagingWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ImagingWindows : public ImagingSourceWindows
{
};

void ClickRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
}

// An image of the served disk made by the copy thread.
QString MakeDiskImage(const QString& path)
{
    tagDriveInfo source = SourceDiskRecord();
    tagDriveInfo* saved = pApp.m_pCurrentDrive;
    pApp.m_pCurrentDrive = &source;
    CopyImage(path, 0, QFileInfo(ImagingSource()).size() / 512);
    pApp.m_pCurrentDrive = saved;
    return path;
}

} // namespace

TEST_F(ImagingWindows, CreateImageOfANarrowedRangeEndsOnTheImageCreatedPage)
{
    const QByteArray sourceHash = Sha256Of(ImagingSource());
    const QDateTime sourceTime = QFileInfo(ImagingSource()).lastModified();
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    QTreeWidgetItem* disk = window.m_pDriveTree->topLevelItem(0);
    ASSERT_GE(disk->childCount(), 1);
    EXPECT_EQ(disk->child(0)->text(2), QStringLiteral("FAT32"));
    Shot(QStringLiteral("imaging-1-create-image"));
    ClickRow(window.m_pDriveTree, disk);
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(pApp.m_nImageStartSector, 0u);
    EXPECT_EQ(pApp.m_nImageEndSector, static_cast<unsigned long long>(QFileInfo(ImagingSource()).size() / 512));

    // Advanced Settings: the FAT32 volume's sectors only, its first and last.
    AnswerNextModal([](QDialog* dialog) {
        auto* region = qobject_cast<SelectRegionDlg*>(dialog);
        ASSERT_NE(region, nullptr);
        Shot(QStringLiteral("imaging-2-select-region"));
        region->StartingSectorSpinBox->setText(QStringLiteral("2048"));
        region->EndingSectorSpinBox->setText(QStringLiteral("83967"));
        region->CloseButton->click();
    });
    window.m_pAdvancedButton->click();
    EXPECT_EQ(pApp.m_nImageStartSector, 2048u);
    EXPECT_EQ(pApp.m_nImageEndSector, 83968u);

    const QString destination = m_tree.Path(QStringLiteral("made"));
    QString message;
    AnswerImageDestination(destination, &message);
    window.m_pCreateButton->click();
    CreatingImage* progress = window.m_pCreatingImage;
    ASSERT_NE(progress, nullptr);
    ImageCreated* created = nullptr;
    QObject::connect(progress, &CreatingImage::ImageCreatedShown, [&](QWidget* page) {
        created = qobject_cast<ImageCreated*>(page);
        Shot(QStringLiteral("imaging-4-image-created"));
    });
    Shot(QStringLiteral("imaging-3-creating-image"));
    ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); }, 60000));
    EXPECT_TRUE(message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();
    // On the third line of the notice, below two empty ones.
    EXPECT_EQ(message, QStringLiteral("\n\nImage Created Successfully."));
    EXPECT_EQ(progress->m_pGauge->percent(), 100);
    EXPECT_TRUE(progress->m_pSectorReadLabel->text().startsWith(QStringLiteral("Reading Sector ")));
    ASSERT_NE(created, nullptr);

    // ".dmg" was added; the page lists that image and its FAT32 volume.
    const QString image = destination + QStringLiteral(".dmg");
    ASSERT_EQ(created->m_pImageTree->topLevelItemCount(), 1);
    QTreeWidgetItem* imageRow = created->m_pImageTree->topLevelItem(0);
    EXPECT_EQ(imageRow->text(0), QStringLiteral("made.dmg"));
    ASSERT_EQ(imageRow->childCount(), 1);
    EXPECT_EQ(imageRow->child(0)->text(2), QStringLiteral("FAT32"));
    // The volume is chosen, ready to be scanned without a click.
    EXPECT_EQ(created->m_pImageTree->currentItem(), imageRow->child(0));
    EXPECT_TRUE(imageRow->child(0)->isSelected());
    EXPECT_TRUE(created->m_pScanButton->isEnabled());
    EXPECT_TRUE(created->m_pForwardButton->isEnabled());
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(pApp.m_pCurrentDrive->dwParentId, imageRow->data(0, Qt::UserRole).toUInt());
    EXPECT_EQ(KnownImages(), QStringList{image});
    const long long body = (83968 - 2048) * 512LL;
    EXPECT_EQ(QFileInfo(image).size(), body + 565);
    EXPECT_TRUE(SameBytes(ImagingSource(), 2048 * 512LL, image, body));
    EXPECT_EQ(TrailerByScript(image).value("count"), QStringLiteral("81920"));
    // The source was only read.
    EXPECT_EQ(Sha256Of(ImagingSource()), sourceHash);
    EXPECT_EQ(QFileInfo(ImagingSource()).lastModified(), sourceTime);
    created->deleteLater();
    delete progress;
}

// A disk of which no sector can be read (every read failing, as of a disk
// pulled before the copy): Create Image ends with the failure notice, no
// Image Created page follows and no image of zeros is offered as the disk.
TEST_F(ImagingWindows, CreateImageOfADiskThatCannotBeReadIsNoSuccess)
{
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    ClickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0));
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    QVector<long long> all;
    for (long long sector = 0; sector < QFileInfo(ImagingSource()).size() / 512; ++sector)
        all << sector;
    const QString destination = m_tree.Path(QStringLiteral("unread"));
    QString message;
    AnswerImageDestination(destination, &message);
    // Reads go to the disk's device name.
    SetUnreadableSectors(DevicePathText(pApp.m_pCurrentDrive), all, UnreadableRead::FailsWhole);
    window.m_pCreateButton->click();
    CreatingImage* progress = window.m_pCreatingImage;
    ASSERT_NE(progress, nullptr);
    bool created = false;
    QObject::connect(progress, &CreatingImage::ImageCreatedShown, [&created](QWidget*) { created = true; });
    const bool ended = WaitFor([&] { return !message.isEmpty() && !pApp.m_bThreadBusy; }, 60000);
    SetUnreadableSectors(QString(), {});
    ASSERT_TRUE(ended);
    EXPECT_FALSE(message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No sector of the source could be read."))) << message.toStdString();
    QTest::qWait(100);
    EXPECT_FALSE(created);
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".dmg")));
    delete progress;
}

// A destination that fills cuts the image, and the name it would be set
// aside under is held by a link another tool left there (into a folder that
// is gone, or one elsewhere): the part read is kept under the next free
// name, which the notice gives; the link stays as it was and nothing is
// written through it. Where the image was thrown away, or copied out
// through the link, before.
TEST_F(ImagingWindows, ACutImageWhoseIncompleteNameIsTakenIsKeptUnderTheNextFreeName)
{
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    m_tree.MakeDir(QStringLiteral("elsewhere"));
    const struct
    {
        const char* name;
        const char* linkTo;
    } cases[] = {{"gone", "gone-folder/image.dmg"}, {"linked", "elsewhere/image.dmg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WaitFor([&] { return window.isVisible() && window.m_pDriveTree->topLevelItemCount() == 1; },
                            30000));
        ClickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0));
        const QString destination = m_tree.Path(QLatin1String(c.name));
        const QString link = destination + QStringLiteral(" (incomplete).dmg");
        const QString linkTarget = m_tree.Path(QLatin1String(c.linkTo));
        ASSERT_TRUE(QFile::link(linkTarget, link));
        QString message;
        AnswerImageDestination(destination, &message);
        {
            const FileSizeLimit full(1024 * 1024 + 100);
            QTest::mouseClick(window.m_pCreateButton, Qt::LeftButton);
            ASSERT_NE(window.m_pCreatingImage, nullptr);
            ASSERT_TRUE(WaitFor([&] { return !message.isEmpty() && !pApp.m_bThreadBusy; }, 60000));
        }
        const QString kept = destination + QStringLiteral(" (incomplete 2).dmg");
        EXPECT_TRUE(message.contains(QStringLiteral("Insufficient space at destination."))) << message.toStdString();
        EXPECT_TRUE(message.contains(kept)) << message.toStdString();
        EXPECT_GT(TrailerByScript(kept).value("count").toLongLong(), 0);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), linkTarget);
        EXPECT_FALSE(QFileInfo::exists(linkTarget));
        EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".dmg")));
    }
    delete window.m_pCreatingImage;
}

TEST_F(ImagingWindows, ImageCreatedListsTheImageJustWrittenWithItsVolume)
{
    // An earlier image stands first in the drive list; the page still shows
    // the new one.
    const QString earlier = MakeDiskImage(m_tree.Path(QStringLiteral("earlier.dmg")));
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("disk.dmg")));
    ImageCreated first;
    ASSERT_TRUE(first.OpenImageFile(earlier));
    ImageCreated page;
    ASSERT_TRUE(page.OpenImageFile(image));
    page.show();
    page.ShowImageList();
    ASSERT_EQ(page.m_pImageTree->topLevelItemCount(), 1);
    QTreeWidgetItem* imageRow = page.m_pImageTree->topLevelItem(0);
    EXPECT_EQ(imageRow->text(0), QStringLiteral("disk.dmg"));
    ASSERT_EQ(imageRow->childCount(), 1);
    EXPECT_EQ(imageRow->child(0)->text(2), QStringLiteral("FAT32"));
    ClickRow(page.m_pImageTree, imageRow->child(0));
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(uint64_t{pApp.m_pCurrentDrive->llStartSector}, 2048u);
    EXPECT_EQ(int64_t{pApp.m_pCurrentDrive->llSectorCount}, 81920);
    EXPECT_EQ(DevicePathText(pApp.m_pCurrentDrive), image);
    EXPECT_TRUE(page.m_pScanButton->isEnabled());
}

// Back from the Image Created page rebuilds the machine's drive list: the
// image's records go, the served disk is listed again, then the page that
// led here takes over.
TEST_F(ImagingWindows, ImageCreatedBackRebuildsTheMachinesDriveList)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("back.dmg")));
    const auto images = [] {
        int count = 0;
        for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext)
            count += record->dwParentId == 0 && record->dwDiskType >= 5 ? 1 : 0;
        return count;
    };
    ImageCreated page;
    ASSERT_TRUE(page.OpenImageFile(image));
    page.show();
    page.ShowImageList();
    int back = 0;
    QObject::connect(&page, &ImageCreated::OnGoBack, [&back] { ++back; });
    ASSERT_EQ(images(), 1);
    ASSERT_EQ(pApp.m_bImagePageOpen, 1);
    const unsigned long long before = DriveListGeneration();

    QTest::mouseClick(page.m_pBackButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&back] { return back == 1; }, 30000));
    EXPECT_GT(DriveListGeneration(), before);
    EXPECT_EQ(images(), 0);
    EXPECT_EQ(pApp.m_bImagePageOpen, 0);
    ASSERT_NE(pDriveListStart, nullptr);
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(page.m_pBackButton->isEnabled());
}

// The hold an image page puts on the drive list is the whole program's: a
// page of an earlier image that goes while a later page holds the list (its
// records in it) leaves the hold alone; the last holder lets go.
TEST_F(ImagingWindows, AnImagePageThatGoesLeavesALaterPagesHoldOnTheDriveList)
{
    const QString earlier = MakeDiskImage(m_tree.Path(QStringLiteral("hold-earlier.dmg")));
    const QString later = MakeDiskImage(m_tree.Path(QStringLiteral("hold-later.dmg")));
    RememberImage(later);
    struct Case { const char* name; bool loadImage; };
    for (const Case& c : {Case{"Image Created", false}, Case{"Load Image", true}}) {
        SCOPED_TRACE(c.name);
        pApp.m_bImagePageOpen = 0;
        auto* first = new ImageCreated(nullptr);
        ASSERT_TRUE(first->OpenImageFile(earlier));
        std::unique_ptr<QWidget> second;
        if (c.loadImage) {
            auto* load = new LoadImageWindow(nullptr);
            second.reset(load);
            load->show();
            load->GetImageList();
            ASSERT_GT(load->m_pImageTree->topLevelItemCount(), 0);
            ClickRow(load->m_pImageTree, load->m_pImageTree->topLevelItem(0));
            ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
        } else {
            auto* created = new ImageCreated(nullptr);
            second.reset(created);
            ASSERT_TRUE(created->OpenImageFile(later));
        }
        ASSERT_EQ(pApp.m_bImagePageOpen, 1);
        first->deleteLater();
        QTest::qWait(20);
        EXPECT_EQ(pApp.m_bImagePageOpen, 1) << "the later page's records may be freed by a disk change";
        second.reset();
        EXPECT_EQ(pApp.m_bImagePageOpen, 0);
        pApp.m_pCurrentDrive = nullptr;
        BuildDriveList();
    }
}

// While Back rebuilds the drive list, the Image Created page takes no click
// that would act on the records being freed: Forward, Scan, the tree and the
// task entries are off until the page leaves.
TEST_F(ImagingWindows, ImageCreatedTakesNoClickWhileBackRebuildsTheList)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("busy.dmg")));
    ImageCreated page;
    ASSERT_TRUE(page.OpenImageFile(image));
    page.show();
    page.ShowImageList();
    ClickRow(page.m_pImageTree, page.m_pImageTree->topLevelItem(0)->child(0));
    ASSERT_TRUE(page.m_pForwardButton->isEnabled());
    int back = 0;
    QObject::connect(&page, &ImageCreated::OnGoBack, [&back] { ++back; });
    DialogCatcher dialogs;

    QTest::mouseClick(page.m_pBackButton, Qt::LeftButton);
    for (QWidget* widget : {static_cast<QWidget*>(page.m_pForwardButton), static_cast<QWidget*>(page.m_pScanButton),
                            static_cast<QWidget*>(page.m_pBackButton), static_cast<QWidget*>(page.m_pImageTree),
                            static_cast<QWidget*>(page.m_pSettingsButton), static_cast<QWidget*>(page.m_pResumeButton)})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(page.m_pForwardButton, Qt::LeftButton);
    QTest::mouseClick(page.m_pScanButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&back] { return back == 1; }, 30000));
    EXPECT_TRUE(dialogs.m_shown.isEmpty()) << dialogs.m_shown.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(page.isVisible());
}

// While the program rebuilds the drive list, Create Image keeps the person on
// it: Back and the task entries would show a page whose list is being freed.
TEST_F(ImagingWindows, CreateImageKeepsThePersonWhileTheProgramRebuildsTheList)
{
    SplashHub hub;
    // Back leads to the first page.
    MainWindow start;
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();

    emit hub.splash->WidgetDisable();
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 1);
    for (QPushButton* button : {window.m_pBackButton, window.m_pForwardButton, window.m_pSettingsButton,
                                window.m_pResumeButton})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(window.m_pBackButton, Qt::LeftButton);
    EXPECT_FALSE(start.isVisible());
    EXPECT_TRUE(window.isVisible());

    emit hub.splash->IntimateToRefreshDrives();
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 0);
    for (QPushButton* button : {window.m_pBackButton, window.m_pSettingsButton, window.m_pResumeButton})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(window.m_pBackButton, Qt::LeftButton);
    EXPECT_TRUE(start.isVisible());
    EXPECT_FALSE(window.isVisible());
    start.hide();
}

// The drive list rebuilt while the save dialog of Create Image is open: the
// image named there is made of the source chosen again once the list is
// whole, with the notice of its end, never dropped without a word.
TEST_F(ImagingWindows, CreateImageNamedDuringARefreshIsMadeOnceItEnds)
{
    SplashHub hub;
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    ClickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0));
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    const QString destination = m_tree.Path(QStringLiteral("during"));
    QString message;
    AnswerNextModal([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // The program's refresh begins while the person types the name.
        emit hub.splash->WidgetDisable();
        files->selectFile(destination);
        CatchNextMessage(&message);
        static_cast<QDialog*>(files)->accept();
    });
    window.m_pCreateButton->click();
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 1);
    EXPECT_TRUE(window.isVisible());
    emit hub.splash->IntimateToRefreshDrives();
    CreatingImage* progress = window.m_pCreatingImage;
    ASSERT_NE(progress, nullptr) << "the image named during the refresh was dropped";
    ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); }, 60000));
    EXPECT_TRUE(message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();
    const QString image = destination + QStringLiteral(".dmg");
    EXPECT_EQ(QFileInfo(image).size(), QFileInfo(ImagingSource()).size() + 565);
    EXPECT_TRUE(SameBytes(ImagingSource(), 0, image, QFileInfo(ImagingSource()).size()));
    delete progress;
}

// The data edition's Search on the page of an image just written looks for
// lost volumes on that image: the lost-volume window lists it alone, not the
// machine's disks, and the volume found goes under it.
TEST_F(ImagingWindows, ImageCreatedSearchListsTheImageAlone)
{
    pApp.m_nEdition = 16;
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("alone.dmg")));
    int machineDisks = 0;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext)
        machineDisks += record->dwParentId == 0 && record->dwDiskType == 1 ? 1 : 0;
    ASSERT_GT(machineDisks, 0) << "the served disk stands in the drive list";
    ImageCreated page;
    ASSERT_TRUE(page.OpenImageFile(image));
    page.show();
    page.ShowImageList();
    ClickRow(page.m_pImageTree, page.m_pImageTree->topLevelItem(0));
    ASSERT_EQ(page.m_pScanButton->text(), QStringLiteral("Search"));
    QString summary;
    AnswerNextModal([&](QDialog* dialog) {
        if (auto* text = dialog->findChild<QTextEdit*>())
            summary = text->toPlainText();
        dialog->accept();
    });
    QTest::mouseClick(page.m_pScanButton, Qt::LeftButton);
    SearchLostVolume* search = pApp.m_pSearchLostVolume;
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    ASSERT_EQ(search->m_pDriveTree->topLevelItemCount(), 1);
    QTreeWidgetItem* row = search->m_pDriveTree->topLevelItem(0);
    EXPECT_EQ(row->text(SearchLostVolume::NameColumn).section(QLatin1Char('\n'), 0, 0), QStringLiteral("alone.dmg"));
    EXPECT_EQ(row->text(SearchLostVolume::IdTypeColumn).toInt(), int(SearchLostVolume::PhysicalDriveImage));
    ASSERT_TRUE(WaitFor([&] { return !summary.isEmpty(); }, 60000));
    EXPECT_TRUE(summary.contains(QStringLiteral("Selected Disk Image: alone.dmg"))) << summary.toStdString();
    ASSERT_TRUE(WaitFor([&] { return !search->m_SearchThread.isRunning() && !pApp.m_bThreadBusy; }, 60000));
    ASSERT_EQ(search->m_pDriveTree->topLevelItemCount(), 1);
    ASSERT_EQ(search->m_pDriveTree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(search->m_pDriveTree->topLevelItem(0)->child(0)->text(SearchLostVolume::StartColumn).trimmed(),
              QStringLiteral("2048"));
    emit search->OnGoBack();
    EXPECT_TRUE(page.isVisible());
    search->hide();
}

TEST_F(ImagingWindows, LoadImageListsVolumesAsMmlsAndScansTheFat32Volume)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("load.dmg")));
    RememberImage(image);
    RememberImage(m_tree.Path(QStringLiteral("gone.dmg")));
    // A person starts on the first page, which settles what is recovered.
    MainWindow first;
    first.show();
    auto* window = new LoadImageWindow(nullptr);
    window->show();
    window->GetImageList();
    Shot(QStringLiteral("imaging-5-load-image"));
    ASSERT_EQ(window->m_pImageTree->topLevelItemCount(), 1);
    QTreeWidgetItem* imageRow = window->m_pImageTree->topLevelItem(0);
    ASSERT_EQ(imageRow->childCount(), 1);
    QTreeWidgetItem* volume = imageRow->child(0);
    EXPECT_FALSE(volume->text(0).isEmpty());
    EXPECT_EQ(volume->text(2), QStringLiteral("FAT32"));

    // mmls of the image gives the same start and length.
    QProcess mmls;
    mmls.start(QStringLiteral("mmls"), {image});
    mmls.waitForFinished();
    const QString listing = QString::fromUtf8(mmls.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("0000002048\\s+0000083967\\s+0000081920"))));

    ClickRow(window->m_pImageTree, volume);
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(uint64_t{pApp.m_pCurrentDrive->llStartSector}, 2048u);
    EXPECT_EQ(int64_t{pApp.m_pCurrentDrive->llSectorCount}, 81920);
    EXPECT_EQ(uint32_t{pDriveListStart->dwDiskType}, 5u);
    window->m_pScanButton->click();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000));
    Shot(QStringLiteral("imaging-6-results"));
    CompletionDialog()->close();
    QSet<QString> ours;
    for (const FoundItem& item : FoundItems())
        ours.insert(Comparable(item.path, item.deleted));
    QSet<QString> listed;
    for (const ListedItem& item : ListWithFls(image, 2048))
        listed.insert(Comparable(item.path, item.deleted));
    EXPECT_EQ(ours, listed);
    window->hide();
}

TEST_F(ImagingWindows, DataEditionSearchesAWholeDiskImageForLostVolumes)
{
    pApp.m_nEdition = 16;
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("search.dmg")));
    RememberImage(image);
    auto* window = new LoadImageWindow(nullptr);
    window->show();
    window->GetImageList();
    ASSERT_EQ(window->m_pImageTree->topLevelItemCount(), 1);
    QTreeWidgetItem* imageRow = window->m_pImageTree->topLevelItem(0);
    ClickRow(window->m_pImageTree, imageRow);
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(window->m_pScanButton->text(), QStringLiteral("Search"));
    // A volume row is scanned as ever.
    ClickRow(window->m_pImageTree, imageRow->child(0));
    EXPECT_EQ(window->m_pScanButton->text(), QStringLiteral("Scan"));
    ClickRow(window->m_pImageTree, imageRow);
    const tagDriveInfo* searched = pApp.m_pCurrentDrive;
    // The search ends with its summary, naming the image searched.
    QString summary;
    AnswerNextModal([&](QDialog* dialog) {
        if (auto* text = dialog->findChild<QTextEdit*>())
            summary = text->toPlainText();
        Shot(QStringLiteral("imaging-7-lost-volumes"));
        dialog->accept();
    });
    window->m_pScanButton->click();
    SearchLostVolume* search = pApp.m_pSearchLostVolume;
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(pApp.m_pCurrentDrive, searched);
    EXPECT_EQ(pApp.m_bImageSource, 1);
    ASSERT_TRUE(WaitFor([&] { return !summary.isEmpty(); }, 60000));
    EXPECT_TRUE(summary.contains(QStringLiteral("Process Completed.")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Selected Disk Image: search.dmg"))) << summary.toStdString();
    ASSERT_TRUE(WaitFor([&] { return !search->m_SearchThread.isRunning() && !pApp.m_bThreadBusy; }, 60000));
    // The FAT32 volume of the imaged disk is found where the MBR puts it.
    ASSERT_EQ(search->m_pDriveTree->topLevelItemCount(), 1);
    QTreeWidgetItem* disk = search->m_pDriveTree->topLevelItem(0);
    ASSERT_EQ(disk->childCount(), 1);
    EXPECT_EQ(disk->child(0)->text(SearchLostVolume::StartColumn).trimmed(), QStringLiteral("2048"));
    // Back returns to the image list.
    emit search->OnGoBack();
    EXPECT_TRUE(window->isVisible());
    window->hide();
}

// Remove takes one row (a volume alone, or an image with its volumes) out of
// the list, never out of the store; Reset lists the store again.
TEST_F(ImagingWindows, LoadImageRemoveAndResetThroughTheButtons)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("listed.dmg")));
    RememberImage(image);
    const QString byHand = m_tree.Path(QStringLiteral("by-hand.dmg"));
    ASSERT_TRUE(QFile::copy(image, byHand));
    LoadImageWindow window;
    window.show();
    window.GetImageList();
    QTreeWidget* tree = window.m_pImageTree;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    // The first image is chosen at once.
    EXPECT_TRUE(tree->topLevelItem(0)->isSelected());
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(DevicePathText(pApp.m_pCurrentDrive), image);
    EXPECT_TRUE(window.m_pScanButton->isEnabled());
    EXPECT_TRUE(window.m_pRemoveButton->isEnabled());
    EXPECT_TRUE(window.m_pResetButton->isEnabled());

    ClickRow(tree, tree->topLevelItem(0)->child(0));
    EXPECT_TRUE(window.m_pScanButton->isEnabled());
    ASSERT_TRUE(window.m_pRemoveButton->isEnabled());
    QTest::mouseClick(window.m_pRemoveButton, Qt::LeftButton);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    // The row the list selects next is the chosen one, else nothing is.
    const bool selected = !tree->selectedItems().isEmpty();
    EXPECT_EQ(window.m_pScanButton->isEnabled(), selected);
    EXPECT_EQ(window.m_pForwardButton->isEnabled(), selected);
    if (selected)
        EXPECT_EQ(window.m_pScanButton->text(), QStringLiteral("Search"));

    // The last row: an empty list, nothing to scan, Deep Scan off.
    window.m_pDeepScanSwitch->setValue(100);
    ClickRow(tree, tree->topLevelItem(0));
    Shot(QStringLiteral("imaging-8-load-image-remove"));
    QTest::mouseClick(window.m_pRemoveButton, Qt::LeftButton);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(window.m_pRemoveButton->isEnabled());
    EXPECT_FALSE(window.m_pScanButton->isEnabled());
    EXPECT_FALSE(window.m_pForwardButton->isEnabled());
    EXPECT_LT(window.m_pDeepScanSwitch->value(), 50);
    EXPECT_EQ(KnownImages(), QStringList{image});

    // A removed image may be added again by hand.
    EXPECT_TRUE(window.AddImage(image));
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(window.AddImage(byHand));
    EXPECT_EQ(tree->topLevelItemCount(), 2);

    // Reset: the store's image with its volume; the one added by hand is gone.
    QTest::mouseClick(window.m_pResetButton, Qt::LeftButton);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->toolTip(0), image);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(tree->topLevelItem(0)->isSelected());
    EXPECT_TRUE(window.m_pScanButton->isEnabled());
    window.hide();
}

// A volume enciphered by software, inside an image, is scanned only with its
// password: the question comes first, and Cancel leaves the person where
// they were, with no scan started.
TEST_F(ImagingWindows, AnEncryptedVolumeInAnImageAsksForItsPasswordFirst)
{
    FreeDriveList();
    auto* disk = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    disk->dwId = 1;
    disk->dwDiskType = static_cast<uint32_t>(DiskType::ImageFixedDisk);
    disk->dwDevicePathLength = PutUtf16(disk->wszDevicePath, 64, m_tree.Path(QStringLiteral("locked.dmg")));
    AppendToDriveList(disk);
    auto* volume = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    *volume = *disk;
    volume->pNext = nullptr;
    volume->dwId = 2;
    volume->dwParentId = 1;
    volume->bFileSystem = 6;
    volume->bAPFSVolume = 1;
    volume->bFileVault = 1;
    volume->APFSVolumeEntry.bEncrypted = 1;
    AppendToDriveList(volume);
    pApp.m_pCurrentDrive = volume;

    LoadImageWindow window;
    window.show();
    const ScanResults* before = pApp.m_pResultsWindow;
    int asked = 0;
    AnswerNextModal([&asked](QDialog* dialog) {
        if (auto* ask = qobject_cast<APFSPasswordDlg*>(dialog)) {
            ++asked;
            QTest::mouseClick(ask->CancelButton, Qt::LeftButton);
        } else {
            dialog->done(QDialog::Rejected);
        }
    });
    window.OnScan();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(pApp.m_pResultsWindow, before);
    window.hide();
}

// While Load Image holds the drive list with an image chosen, a disk coming
// elsewhere only marks the machine's list for a later rebuild: the chosen
// record stays. Back then rebuilds the list and takes the change in.
TEST_F(ImagingWindows, ADiskComingWhileLoadImageHoldsItsImageWaitsForBack)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("held.dmg")));
    RememberImage(image);
    SplashHub hub;
    LoadImageWindow window;
    window.show();
    window.GetImageList();
    ASSERT_EQ(window.m_pImageTree->topLevelItemCount(), 1);
    ClickRow(window.m_pImageTree, window.m_pImageTree->topLevelItem(0)->child(0));
    const tagDriveInfo* chosen = pApp.m_pCurrentDrive;
    ASSERT_NE(chosen, nullptr);
    const unsigned long long before = DriveListGeneration();

    OnDiskInserted(QStringLiteral("disk970"));
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(DriveListGeneration(), before);
    EXPECT_EQ(pApp.m_bDriveChangePending, 1);
    ASSERT_EQ(pApp.m_pCurrentDrive, chosen);
    EXPECT_EQ(uint64_t{chosen->llStartSector}, 2048u);

    QTest::mouseClick(window.m_pBackButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&window] { return !window.isVisible(); }, 30000));
    EXPECT_GT(DriveListGeneration(), before);
    EXPECT_EQ(pApp.m_bImagePageOpen, 0);
    EXPECT_EQ(pApp.m_bDriveChangePending, 0);
}

// Load Scan and Create Image work on the machine's disks: from a Load Image
// window whose chosen image holds the drive list, each opens once the list
// is the machine's again, and Create Image lists the served disk.
TEST_F(ImagingWindows, LoadImageGivesTheListBackBeforeCreateImageOrLoadScan)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("held.dmg")));
    RememberImage(image);
    SplashHub hub;
    for (const bool createImage : {true, false}) {
        SCOPED_TRACE(createImage ? "Create Image" : "Load Scan");
        auto* window = new LoadImageWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->GetImageList();
        ASSERT_EQ(window->m_pImageTree->topLevelItemCount(), 1);
        ClickRow(window->m_pImageTree, window->m_pImageTree->topLevelItem(0)->child(0));
        ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
        ASSERT_EQ(pApp.m_bImagePageOpen, 1);
        const unsigned long long before = DriveListGeneration();

        (createImage ? window->m_pCreateImageAction : window->m_pLoadScanAction)->trigger();
        ASSERT_TRUE(WaitFor([window] { return !window->isVisible(); }, 30000));
        EXPECT_GT(DriveListGeneration(), before);
        EXPECT_EQ(pApp.m_bImagePageOpen, 0);
        if (createImage) {
            CreateImage* create = pApp.m_pCreateImage;
            ASSERT_TRUE(WaitFor([create] { return create->isVisible() && create->m_pDriveTree->topLevelItemCount() > 0; },
                                30000));
            EXPECT_EQ(create->m_pDriveTree->topLevelItemCount(), 1);
            create->hide();
        } else {
            QWidget* load = nullptr;
            ASSERT_TRUE(WaitFor([&load] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<LoadScanWindow*>(w) && w->isVisible())
                        load = w;
                return load != nullptr;
            }, 30000));
            load->hide();
            load->deleteLater();
        }
        window->hide();
        window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// With the Deep Scan toggle in use, a window opened from a menu starts with
// it hidden; choosing a volume shows it, off; an image of a whole disk,
// scanned whole, hides it again.
TEST_F(ImagingWindows, LoadImageShowsDeepScanForVolumesOnly)
{
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("toggle.dmg")));
    LoadImageWindow window;
    window.OnSetSliderInit();
    window.OnSetSliderImage();
    window.OnSliderFrameInit();
    window.show();
    window.GetImageList();
    EXPECT_FALSE(window.m_pDeepScanFrame->isVisible());
    ASSERT_TRUE(window.AddImage(image));
    QTreeWidgetItem* imageRow = window.m_pImageTree->topLevelItem(0);
    ASSERT_EQ(imageRow->childCount(), 1);
    EXPECT_FALSE(window.m_pDeepScanFrame->isVisible());

    ClickRow(window.m_pImageTree, imageRow->child(0));
    Shot(QStringLiteral("imaging-9-load-image-volume-deep-scan"));
    EXPECT_TRUE(window.m_pDeepScanFrame->isVisible());
    EXPECT_LT(window.m_pDeepScanSwitch->value(), 50);
    window.m_pDeepScanSwitch->setValue(100);
    ClickRow(window.m_pImageTree, imageRow);
    EXPECT_FALSE(window.m_pDeepScanFrame->isVisible());
    ClickRow(window.m_pImageTree, imageRow->child(0));
    EXPECT_TRUE(window.m_pDeepScanFrame->isVisible());
    EXPECT_LT(window.m_pDeepScanSwitch->value(), 50);
    window.hide();
}

// Without the Deep Scan toggle in use, neither image window ever shows one:
// not when opened, not when a volume of the image is chosen.
TEST_F(ImagingWindows, WithoutTheToggleNoImageWindowShowsDeepScan)
{
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("notoggle.dmg")));
    {
        SCOPED_TRACE("Load Image");
        LoadImageWindow window;
        window.show();
        window.GetImageList();
        EXPECT_FALSE(window.m_pDeepScanFrame->isVisible());
        ASSERT_TRUE(window.AddImage(image));
        QTreeWidgetItem* imageRow = window.m_pImageTree->topLevelItem(0);
        ASSERT_EQ(imageRow->childCount(), 1);
        ClickRow(window.m_pImageTree, imageRow->child(0));
        EXPECT_TRUE(window.m_pScanButton->isEnabled());
        EXPECT_FALSE(window.m_pDeepScanFrame->isVisible());
        window.hide();
    }
    {
        SCOPED_TRACE("Image Created");
        ImageCreated page;
        ASSERT_TRUE(page.OpenImageFile(image));
        page.show();
        page.ShowImageList();
        EXPECT_FALSE(page.m_pDeepScanFrame->isVisible());
        QTreeWidgetItem* imageRow = page.m_pImageTree->topLevelItem(0);
        ASSERT_EQ(imageRow->childCount(), 1);
        ClickRow(page.m_pImageTree, imageRow->child(0));
        EXPECT_TRUE(page.m_pScanButton->isEnabled());
        EXPECT_FALSE(page.m_pDeepScanFrame->isVisible());
    }
}

TEST_F(ImagingWindows, LoadImageRefusesFilesItCannotScan)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("good.dmg")));
    QFile good(image);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QByteArray photo = bytes;
    photo.replace(photo.size() - 565 + 140, 42, "MEDIAIMAGEUSINGZUDERAZTALWICKMACPHTORECVRY");
    struct Case { const char* name; QByteArray content; const char* message; };
    const Case cases[] = {
        {"photo.dmg", photo, "It is not a valid image file."},
        {"capitals.DMG", bytes, "Undefined Image Format."},
        {"short.dmg", QByteArray(300, 'x'), "It is not a valid image file."},
        {"plain.dmg", bytes.left(bytes.size() - 565), "It is not a valid image file."},
        {"plain.img", bytes.left(bytes.size() - 565), "It is not a valid image file."},
    };
    LoadImageWindow window;
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        CatchNextMessage(&message);
        EXPECT_FALSE(window.AddImage(m_tree.Write(QLatin1String(c.name), c.content)));
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
    }
    EXPECT_EQ(window.m_pImageTree->topLevelItemCount(), 0);
    EXPECT_TRUE(window.AddImage(image));
    EXPECT_EQ(window.m_pImageTree->topLevelItemCount(), 1);

    // Opening an image of the other edition for a scan names the edition.
    QString message;
    CatchNextMessage(&message);
    pApp.m_nEdition = 32;
    EXPECT_EQ(ReplaceDriveListByImage(image, true), nullptr);
    EXPECT_TRUE(message.contains(QStringLiteral("Image is not created by Zuderaz Photo Recovery")));
}

// A saved image of the other edition in the list is named by the edition
// warning and gets no row; the edition's own image is listed.
TEST_F(ImagingWindows, LoadImageListNamesASavedImageOfTheOtherEdition)
{
    const QString image = MakeDiskImage(m_tree.Path(QStringLiteral("data.dmg")));
    QByteArray photo = ReadFile(image);
    photo.replace(photo.size() - 565 + 140, 42, "MEDIAIMAGEUSINGZUDERAZTALWICKMACPHTORECVRY");
    const QString other = m_tree.Write(QStringLiteral("photo.dmg"), photo);
    pApp.m_nEdition = 16;
    RememberImage(image);
    RememberImage(other);
    LoadImageWindow window;
    window.show();
    QString message;
    CatchNextMessage(&message);
    window.GetImageList();
    EXPECT_TRUE(message.contains(QStringLiteral("Image is not created by Zuderaz Data Recovery"))) << message.toStdString();
    ASSERT_EQ(window.m_pImageTree->topLevelItemCount(), 1);
    EXPECT_EQ(window.m_pImageTree->topLevelItem(0)->data(0, Qt::UserRole).toString(), image);
}

TEST_F(ImagingWindows, DestinationOnTheSourceIsRefused)
{
    CreateImage window;
    window.ShowDriveList();
    ClickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0));
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    QString message;
    CatchNextMessage(&message);
    EXPECT_FALSE(window.GetValidDestinationVsFreeSpace(ImagingSource(), pApp.m_pCurrentDrive, 0, 1000));
    EXPECT_TRUE(message.contains(QStringLiteral("Source and destination volume are same."))) << message.toStdString();

    // A path the record could not hold is refused before anything is written.
    CatchNextMessage(&message);
    const QString longPath = m_tree.Path(QString(80, QLatin1Char('n')));
    EXPECT_FALSE(window.StartCreateImaging(longPath));
    EXPECT_TRUE(message.contains(QStringLiteral("Exceeded limit of file name or file location.")));
    EXPECT_FALSE(QFileInfo::exists(longPath + QStringLiteral(".dmg")));
}

// An NTFS image served as the only disk while ntfs-3g has it mounted
// straight from its file: Create Image into that mount is refused before
// anything is written, and the image keeps its bytes.
TEST_F(ImagingWindows, CreateImageIntoAFuseMountOfTheSourceImageIsRefused)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        GTEST_SKIP() << "mounting through FUSE needs root and /dev/fuse";
    const QString image = m_tree.Path(QStringLiteral("disks/ntfs.img"));
    const QString mount = m_tree.Path(QStringLiteral("mount"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(image).path()));
    ASSERT_TRUE(QDir().mkpath(mount));
    ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("16M"), image}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkntfs"),
                                {QStringLiteral("-F"), QStringLiteral("-q"), QStringLiteral("-Q"), image}),
              0);
    if (QProcess::execute(QStringLiteral("ntfs-3g"), {QStringLiteral("-o"), QStringLiteral("noatime"), image, mount}) != 0)
        GTEST_SKIP() << "ntfs-3g cannot mount here";
    struct Unmount
    {
        QString point;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {point}); }
    } unmount{mount};
    DiskFacts::SetImageFolder(QFileInfo(image).path());
    BuildDriveList();
    const QByteArray before = Sha256Of(image);

    CreateImage window;
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    ClickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0));
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    QString message;
    CatchNextMessage(&message);
    const QString target = mount + QStringLiteral("/copy");
    EXPECT_FALSE(window.StartCreateImaging(target));
    EXPECT_TRUE(message.contains(QStringLiteral("Source and destination volume are same."))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".dmg")));
    EXPECT_EQ(Sha256Of(image), before) << "the source image was written";
}

// A path refused for its length; meanwhile a disk comes elsewhere on the
// machine and the list is rebuilt; then a short path: the image of the chosen
// volume is made, with no word of missing space.
TEST_F(ImagingWindows, AShortPathAfterARefusedLongOneAndADiskChangeMakesTheImage)
{
    pApp.m_nEdition = 32;
    SplashHub hub;
    int rebuilt = 0;
    QObject::connect(hub.splash.get(), &QWaitClass::IntimateToRefreshDrives, [&rebuilt] { ++rebuilt; });

    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    QTreeWidgetItem* volume = window.m_pDriveTree->topLevelItem(0)->child(0);
    ASSERT_NE(volume, nullptr);
    ClickRow(window.m_pDriveTree, volume);
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);

    const auto next = [&window](const QString& path, QString* message) {
        AnswerNextModal([path, message](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            files->selectFile(path);
            CatchNextMessage(message);
            static_cast<QDialog*>(files)->accept();
        });
        QTest::mouseClick(window.m_pCreateButton, Qt::LeftButton);
    };
    QString refusal;
    next(m_tree.Path(QString(80, QLatin1Char('n'))), &refusal);
    EXPECT_TRUE(refusal.contains(QStringLiteral("Exceeded limit of file name or file location."))) << refusal.toStdString();
    ASSERT_EQ(window.m_pCreatingImage, nullptr);

    const int before = rebuilt;
    hub.splash->GetDriveRefresh();
    ASSERT_TRUE(WaitFor([&] { return rebuilt > before; }, 30000));
    Shot(QStringLiteral("hW-create-image-after-refresh"));
    EXPECT_TRUE(window.m_pCreateButton->isEnabled());
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr) << "the chosen volume is chosen again";

    QString message;
    next(m_tree.Path(QStringLiteral("short")), &message);
    CreatingImage* progress = window.m_pCreatingImage;
    ASSERT_NE(progress, nullptr) << message.toStdString();
    ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); }, 60000));
    EXPECT_TRUE(message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();
    // The FAT32 volume's sectors and the trailer.
    EXPECT_EQ(QFileInfo(m_tree.Path(QStringLiteral("short.dmg"))).size(), (83968 - 2048) * 512LL + 565);
    EXPECT_TRUE(SameBytes(ImagingSource(), 2048 * 512LL, m_tree.Path(QStringLiteral("short.dmg")), (83968 - 2048) * 512LL));
    delete progress;
}

TEST_F(ImagingWindows, LanguageChangeRetranslatesTheImagingWindows)
{
    CreateImage create;
    CreatingImage creating;
    // As a running copy leaves it: the caption translated, the path as given.
    creating.m_strImagePath = m_tree.Path(QStringLiteral("copy.dmg"));
    creating.m_pSavingAtLabel->setText(QStringLiteral("Creating and saving image at: "));
    creating.m_pImagePathLabel->setText(creating.m_strImagePath);
    ImageCreated created;
    LoadImageWindow load;

    using Text = std::function<QString()>;
    auto header = [](QTreeWidget* tree, int column) { return Text([=] { return tree->headerItem()->text(column); }); };
    auto label = [](QLabel* widget) { return Text([=] { return widget->text(); }); };
    auto button = [](QPushButton* widget) { return Text([=] { return widget->text(); }); };
    auto frame = [&](TaskWindowFrame* window) {
        return std::vector<Text>{label(window->m_pHeadingLabel), label(window->m_pNoticeLabel),
                                 [=] { return window->m_pBackButton->toolTip(); },
                                 [=] { return window->m_pForwardButton->toolTip(); },
                                 [=] { return window->m_pSettingsButton->toolTip(); },
                                 [=] { return window->m_pResumeButton->toolTip(); },
                                 [=] { return window->m_pHelpButton->toolTip(); }};
    };
    auto scanPage = [&](ImageScanPage* window) {
        std::vector<Text> texts = frame(window);
        for (int column = 0; column < 4; ++column)
            texts.push_back(header(window->m_pImageTree, column));
        texts.push_back(label(window->m_pDeepScanLabel));
        texts.push_back([=] { return window->m_pDeepScanFrame->toolTip(); });
        texts.push_back(button(window->m_pScanButton));
        return texts;
    };
    SelectRegionDlg* region = create.m_pSelectRegion;
    struct Case { const char* name; QWidget* window; std::vector<Text> texts; };
    std::vector<Case> cases = {{"Create Image", &create, frame(&create)},
                               {"Creating Image", &creating, frame(&creating)},
                               {"Image Created", &created, scanPage(&created)},
                               {"Load Image", &load, scanPage(&load)},
                               {"Select Region", region,
                                {label(region->findChild<QLabel*>(QStringLiteral("m_pTitleBarLabel"))),
                                 button(region->CloseButton), [=] { return region->windowTitle(); }}}};
    cases[0].texts.insert(cases[0].texts.end(),
                          {header(create.m_pDriveTree, 0), header(create.m_pDriveTree, 1),
                           header(create.m_pDriveTree, 2), button(create.m_pAdvancedButton),
                           button(create.m_pCreateButton), Text([&] { return create.m_pLoadImageAction->text(); })});
    cases[1].texts.insert(cases[1].texts.end(),
                          {label(creating.m_pStartSectorLabel), label(creating.m_pEndSectorLabel),
                           label(creating.m_pGaugeCaption), label(creating.m_pSavingAtLabel),
                           button(creating.m_pStopButton)});
    cases[3].texts.push_back(button(load.m_pAddButton));

    std::vector<std::vector<QString>> before;
    for (const Case& c : cases) {
        before.emplace_back();
        for (const Text& text : c.texts)
            before.back().push_back(text());
    }
    MarkingTranslator marks;
    QCoreApplication::installTranslator(&marks);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(cases[i].window, &change);
        for (size_t t = 0; t < cases[i].texts.size(); ++t) {
            EXPECT_FALSE(before[i][t].isEmpty()) << t;
            EXPECT_EQ(cases[i].texts[t](), QLatin1Char('~') + before[i][t]) << t;
        }
        // The four imaging pages leave their system title empty; the dialog
        // keeps the edition's.
        if (cases[i].window != region) {
            EXPECT_TRUE(cases[i].window->windowTitle().isEmpty());
        }
    }
    // The refresh overlays over the trees, blanks kept around the text.
    for (QWidget* window : {static_cast<QWidget*>(&create), static_cast<QWidget*>(&created),
                            static_cast<QWidget*>(&load)}) {
        const auto* refreshing = window->findChild<QLabel*>(QStringLiteral("m_pRefreshingLabel"));
        ASSERT_NE(refreshing, nullptr);
        EXPECT_EQ(refreshing->text(), QStringLiteral("   ~Refreshing list...   "));
    }
    // What the copy filled in is not a text of the window.
    EXPECT_EQ(creating.m_pImagePathLabel->text(), creating.m_strImagePath);
    creating.show();
    Shot(QStringLiteral("imaging-8-creating-image-retranslated"));
    creating.hide();
    EXPECT_EQ(created.m_pNoticeLabel->text(),
              QStringLiteral("~Select the image file listed under the drive below and click on button below to "
                             "start recovering your data from this image."));
    QCoreApplication::removeTranslator(&marks);
}

// The imaging pages as a person reads them in every language with the
// program's own catalogues: Advanced Settings whole, the Deep Scan switch
// drawn on its base as on the drive page, following its state.
TEST_F(ImagingWindows, AdvancedSettingsAndDeepScanSwitchInEveryLanguage)
{
    for (LanguageType language : {LanguageEnglish, LanguageGerman, LanguageFrench, LanguageItalian, LanguageSpanish,
                                  LanguageJapanese, LanguageChinese}) {
        const QString code = LanguageCode(language);
        SCOPED_TRACE(code.toStdString());
        CatalogueLanguage catalogue(language);
        CreateImage create;
        create.show();
        QApplication::processEvents();
        EXPECT_GE(create.m_pAdvancedButton->width(),
                  create.m_pAdvancedButton->fontMetrics().horizontalAdvance(create.m_pAdvancedButton->text()));
        Shot(QStringLiteral("look-create-image-") + code);
        create.hide();

        LoadImageWindow load;
        load.show();
        QApplication::processEvents();
        Shot(QStringLiteral("look-load-image-") + code);
        // The switch covers its base picture, whose grey face is most of what shows.
        auto* base = qobject_cast<QLabel*>(load.m_pDeepScanSwitch->parentWidget());
        ASSERT_TRUE(base);
        EXPECT_EQ(load.m_pDeepScanSwitch->geometry(), base->rect());
        const auto faceShare = [base] {
            const QImage face = base->grab().toImage();
            const QImage picture = base->pixmap(Qt::ReturnByValue).toImage();
            const QRgb grey = picture.pixel(picture.width() / 2, 2);
            int same = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    same += face.pixel(x, y) == grey;
            return double(same) / (face.width() * face.height());
        };
        EXPECT_GT(faceShare(), 0.2);
        // A click glides the switch on: the face and the caption follow.
        QTest::mouseClick(load.m_pDeepScanSwitch, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return load.m_pDeepScanSwitch->value() == 100; }, 3000));
        QApplication::processEvents();
        EXPECT_TRUE(load.m_pDeepScanLabel->isEnabled());
        EXPECT_TRUE(load.m_pDeepScanSwitch->styleSheet().contains(QStringLiteral("img_SliderOff.png")));
        EXPECT_GT(faceShare(), 0.2);
        EXPECT_TRUE(ShowsWhole(load.m_pDeepScanLabel, load.m_pDeepScanLabel->text()));
        QTest::mouseClick(load.m_pDeepScanSwitch, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return load.m_pDeepScanSwitch->value() == 0; }, 3000));
        pApp.m_bDeepScanDrivePage = 0;
    }
}

// The drive page's Scan button reads as the action it is: white text on a
// coloured face with nothing drawn behind the text, not grey on grey.
TEST_F(ImagingWindows, DrivePageScanButtonReadsAsAnAction)
{
    DriveListWindow page;
    page.show();
    QApplication::processEvents();
    Shot(QStringLiteral("look-drive-page"));
    const QImage face = page.m_pScanButton->grab().toImage();
    const QColor beside = face.pixelColor(8, face.height() / 2);
    EXPECT_GT(beside.hsvSaturation(), 80);
    EXPECT_GT(255 - qGray(beside.rgb()), 80);
    EXPECT_EQ(page.m_pScanButton->palette().color(QPalette::ButtonText), QColor(Qt::white));
    // One face colour from the left edge to the text, and from the text to the right edge.
    for (int x : {8, face.width() / 8, face.width() - face.width() / 8, face.width() - 9})
        EXPECT_EQ(face.pixelColor(x, face.height() / 2), beside) << x;
}

// Calls `shown` with each imaging progress window as it shows, which is
// before its copy starts.
class CopyStartWatch : public QObject
{
public:
    explicit CopyStartWatch(std::function<void(CreatingImage*)> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~CopyStartWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<CreatingImage*>(object))
                m_shown(window);
        return false;
    }

private:
    std::function<void(CreatingImage*)> m_shown;
};

// Stop during the copy: the question holds the copy where it stands until it
// is answered. Yes ends with the notice that the image was aborted; No lets
// the copy go on to its whole image.
TEST_F(ImagingWindows, StopQuestionHoldsTheCopyUntilAnswered)
{
    struct Case
    {
        const char* answer;
        const char* notice;
        bool whole;
    };
    const Case cases[] = {{"YesButton", "Image Aborted.", false}, {"NoButton", "Image Created Successfully.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CreateImage window;
        window.OnInitRange();
        window.show();
        window.ShowDriveList();
        ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
        ClickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0));
        const QString destination = m_tree.Path(QStringLiteral("held-") + QLatin1String(c.answer));
        bool asked = false;
        bool stoodStill = false;
        bool resultUnderQuestion = false;
        QString notice;
        bool created = false;
        DialogAnswers answers(
            {[&](QDialog* dialog) {
                 auto* files = qobject_cast<QFileDialog*>(dialog);
                 ASSERT_NE(files, nullptr);
                 files->selectFile(destination);
                 dialog->accept();
             },
             [&](QDialog* question) {
                 asked = true;
                 CreatingImage* progress = window.m_pCreatingImage;
                 Shot(QStringLiteral("imaging-stop-question"));
                 const QString line = progress->m_pSectorReadLabel->text();
                 const int percent = progress->m_pGauge->percent();
                 // Answered a while later, from the question's own loop: what
                 // the copy does meanwhile shows on the window.
                 QPointer<QDialog> asking = question;
                 QTimer::singleShot(400, [&, progress, asking, line, percent] {
                     stoodStill = progress->m_ImageThread.isRunning() && line == progress->m_pSectorReadLabel->text() &&
                                  percent == progress->m_pGauge->percent();
                     resultUnderQuestion = created || !notice.isEmpty();
                     if (asking)
                         QTest::mouseClick(asking->findChild<QPushButton*>(QLatin1String(c.answer)), Qt::LeftButton);
                 });
             },
             [&](QDialog* dialog) {
                 for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                     notice += edit->toPlainText();
                 for (const QLabel* label : dialog->findChildren<QLabel*>())
                     notice += label->text() + QLatin1Char('\n');
                 dialog->done(QDialog::Rejected);
             }});
        // Stop is pressed while the copy runs: the copy waits at its first
        // progress until the click has been made. The copy of this small
        // disk can end before the test's thread is back from Create, so the
        // wait is set up as the progress window shows, before its copy starts.
        std::atomic<bool> clicking{false};
        CopyStartWatch copyStart([&](CreatingImage* shown) {
            QObject::connect(
                &shown->m_ImageThread, &QCreateImageThread::CreateImageProgressValue, &shown->m_ImageThread,
                [&, shown] {
                    if (clicking.exchange(true))
                        return;
                    QMetaObject::invokeMethod(
                        shown, [shown] { QTest::mouseClick(shown->m_pStopButton, Qt::LeftButton); },
                        Qt::BlockingQueuedConnection);
                },
                Qt::DirectConnection);
        });
        window.m_pCreateButton->click();
        CreatingImage* progress = window.m_pCreatingImage;
        ASSERT_NE(progress, nullptr);
        QObject::connect(progress, &CreatingImage::ImageCreatedShown, [&](QWidget* page) {
            created = true;
            page->deleteLater();
        });
        ASSERT_TRUE(WaitFor([&] { return !notice.isEmpty() && !progress->m_ImageThread.isRunning(); }, 60000));
        WaitFor([&] { return !QApplication::activeModalWidget(); }, 2000);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(stoodStill) << "the copy went on under its question";
        EXPECT_FALSE(resultUnderQuestion);
        EXPECT_TRUE(notice.contains(QLatin1String(c.notice))) << notice.toStdString();
        EXPECT_EQ(created, c.whole);
        EXPECT_EQ(QFileInfo::exists(destination + QStringLiteral(".dmg")), c.whole);
        if (c.whole) {
            const long long bytes = QFileInfo(ImagingSource()).size();
            EXPECT_TRUE(SameBytes(ImagingSource(), 0, destination + QStringLiteral(".dmg"), bytes));
        }
        QTest::qWait(50);
        delete progress;
    }
}
