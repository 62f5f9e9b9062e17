// Every route between the pages, walked in one run per edition as a person
// walks them: Back, the Resume menu, the Settings menu, each page's own
// buttons, through the drive page, the results, Load Scan, Load Image, Create
// Image, Image Created, the lost-volume window (data edition), the whole-disk
// page (photo edition) and Preferences, with a disk put in and taken out on
// the way. After each route four checks: the page the route leads to is the
// one shown; its Resume menu has the fixed enabled states; a click on the row
// shown chosen makes that row's medium the one its action takes, and the
// action hands on that medium (the results are of it); the pages that list
// disks list the extra disk exactly while it is in.
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DiskWatcher.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/ImageCreated.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/SlidingPages.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/DriveTileNames.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// Named: the test programs are built as unity sources.
namespace page_routes {

enum class Page { None, Drive, Results, LoadScan, LoadImage, CreateImage, ImageCreated, LostVolume, WholeDisk };

const char* PageName(Page page)
{
    switch (page) {
    case Page::None: return "none";
    case Page::Drive: return "drive page";
    case Page::Results: return "results";
    case Page::LoadScan: return "Load Scan";
    case Page::LoadImage: return "Load Image";
    case Page::CreateImage: return "Create Image";
    case Page::ImageCreated: return "Image Created";
    case Page::LostVolume: return "lost-volume window";
    case Page::WholeDisk: return "whole-disk page";
    }
    return "?";
}

Page PageOf(QWidget* window)
{
    if (qobject_cast<DriveListWindow*>(window))
        return Page::Drive;
    if (qobject_cast<ScanResults*>(window))
        return Page::Results;
    if (qobject_cast<LoadScanWindow*>(window))
        return Page::LoadScan;
    if (qobject_cast<LoadImageWindow*>(window))
        return Page::LoadImage;
    if (qobject_cast<CreateImage*>(window))
        return Page::CreateImage;
    if (qobject_cast<ImageCreated*>(window))
        return Page::ImageCreated;
    if (qobject_cast<SearchLostVolume*>(window))
        return Page::LostVolume;
    if (qobject_cast<ScanPhysicalDisk*>(window))
        return Page::WholeDisk;
    return Page::None;
}

// The pages on screen (the progress window and dialogs are no page).
QList<QWidget*> ShownPages()
{
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && PageOf(widget) != Page::None)
            shown << widget;
    }
    return shown;
}

QWidget* TheShownPage()
{
    const QList<QWidget*> shown = ShownPages();
    return shown.size() == 1 ? shown.first() : nullptr;
}

// The enabled states of Save Scan, Load Scan, Create Image and Load Image.
struct MenuStates
{
    bool save, loadScan, createImage, loadImage;
    bool operator==(const MenuStates& o) const
    {
        return save == o.save && loadScan == o.loadScan && createImage == o.createImage && loadImage == o.loadImage;
    }
};

std::string Describe(const MenuStates& s)
{
    const auto on = [](bool b) { return b ? "on" : "off"; };
    return std::string("Save Scan ") + on(s.save) + ", Load Scan " + on(s.loadScan) + ", Create Image "
           + on(s.createImage) + ", Load Image " + on(s.loadImage);
}

// What each page's Resume menu enables, fixed when it is built: the start
// pages and the lost-volume window (Save Scan there once a search found lost
// volumes) all three entries, the
// Load Scan window the two image entries, each imaging window the entries of
// the other windows, the results window Save Scan only.
MenuStates PartStates(Page page)
{
    switch (page) {
    case Page::LostVolume: {
        // Save Scan once a search found lost volumes, which it lists.
        bool found = false;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            found = found || (r->dwParentId != 0 && r->dwVolumeKind == 1);
        return {found, true, true, true};
    }
    case Page::Drive:
    case Page::WholeDisk: return {false, true, true, true};
    case Page::LoadScan: return {false, false, true, true};
    case Page::CreateImage:
    case Page::ImageCreated: return {false, true, false, true};
    case Page::LoadImage: return {false, true, true, false};
    case Page::Results: return {true, false, false, false};
    case Page::None: break;
    }
    return {false, false, false, false};
}

MenuStates StatesOf(QWidget* window)
{
    if (auto* results = qobject_cast<ScanResults*>(window))
        return {results->m_actSaveScan->isEnabled(), results->m_actLoadScan->isEnabled(),
                results->m_actCreateImage->isEnabled(), results->m_actLoadImage->isEnabled()};
    auto* frame = qobject_cast<MainWindowFrame*>(window);
    return {frame->m_pSaveScanAction->isEnabled(), frame->m_pLoadScanAction->isEnabled(),
            frame->m_pCreateImageAction->isEnabled(), frame->m_pLoadImageAction->isEnabled()};
}

bool InDriveList(const tagDriveInfo* record)
{
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if (r == record)
            return true;
    return false;
}

QString NameOf(const tagDriveInfo* record)
{
    return Utf16Text(record->wszDisplayName, record->dwNameLength, 128).trimmed();
}

// What names the medium a scan reads: device path, start and name.
QString MediumOf(const tagDriveInfo* record)
{
    return record ? QStringLiteral("%1 @%2 %3").arg(DevicePathText(record)).arg(record->llStartSector).arg(NameOf(record))
                  : QStringLiteral("nothing");
}

void ClickRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
}

QTreeWidgetItem* RowWithText(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).trimmed() == text)
            return *it;
    return nullptr;
}

QStringList RowTexts(QTreeWidget* tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0).trimmed();
    return texts;
}

// One person's walk through the pages of one edition.
class Walk
{
public:
    explicit Walk(unsigned char edition) : m_edition(edition)
    {
        pApp.m_nEdition = edition;
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        // As shipped: the drive page first, the Deep Scan switch offered.
        WritePageKeys(pApp.m_strAppPlistPath, false, true);
        m_machine = m_tree.MakeDir(QStringLiteral("machine"));
        const QString spare = m_tree.MakeDir(QStringLiteral("spare"));
        EXPECT_TRUE(QFile::link(ImagingSource(), m_machine + QStringLiteral("/a-source.img")));
        // A picture by its name, which both editions list.
        const QString note = m_tree.Write(QStringLiteral("picture.jpg"), QByteArray(20000, 'n'));
        MakeFatDisk(m_machine + QStringLiteral("/b-stick.img"), 8, QStringLiteral("STICK"), note);
        m_extraDisk = spare + QStringLiteral("/c-extra.img");
        MakeFatDisk(m_extraDisk, 4, QStringLiteral("EXTRA"), note);
        DiskFacts::SetImageFolder(m_machine);
        BuildDriveList();
        // The splash is the hub of the automatic refresh; the test reports
        // each disk change as the watcher does, the moment it makes it.
        for (QTimer* timer : m_hub.splash->findChildren<QTimer*>())
            timer->stop();
        // The first page, as the splash opens it.
        auto* first = new DriveListWindow(nullptr);
        pApp.m_pFirstDriveListWindow = first;
        first->OnSetSliderInit();
        first->OnSetSliderImage();
        first->OnSliderFrameInit();
        first->show();
    }

    ~Walk()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (PageOf(widget) != Page::None || qobject_cast<CreatingImage*>(widget))
                widget->hide();
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<LoadScanWindow*>(widget) || qobject_cast<LoadImageWindow*>(widget)
                || qobject_cast<ImageCreated*>(widget) || qobject_cast<SearchLostVolume*>(widget))
                widget->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pApp.m_pSearchLostVolume = nullptr;
        delete pApp.m_pScanPhysicalDisk;
        pApp.m_pScanPhysicalDisk = nullptr;
        if (pApp.m_pCreateImage)
            delete pApp.m_pCreateImage->m_pCreatingImage;
        delete pApp.m_pCreateImage;
        pApp.m_pCreateImage = nullptr;
        delete pApp.m_pResultsWindow;
        pApp.m_pResultsWindow = nullptr;
        delete pApp.m_pPreferencesWindow;
        pApp.m_pPreferencesWindow = nullptr;
        delete pApp.m_pUpdatePreference;
        pApp.m_pUpdatePreference = nullptr;
        delete pApp.m_pDriveListWindow;
        pApp.m_pFirstDriveListWindow = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_strAppPlistPath.clear();
        ListNoDisk();
    }

    unsigned char Edition() const { return m_edition; }
    bool ExtraIn() const { return QFileInfo::exists(m_machine + QStringLiteral("/c-extra.img")); }

    // The disk put in or taken out, reported as the watcher reports it.
    void PutExtraIn()
    {
        ASSERT_TRUE(QFile::link(m_extraDisk, m_machine + QStringLiteral("/c-extra.img")));
        OnDiskInserted(QStringLiteral("disk9"));
    }
    void TakeExtraOut()
    {
        ASSERT_TRUE(QFile::remove(m_machine + QStringLiteral("/c-extra.img")));
        OnDiskEjected(QStringLiteral("disk9"));
    }

    template <typename T>
    static T* Shown()
    {
        return qobject_cast<T*>(TheShownPage());
    }

    // Nothing of the program still working: no refresh, no worker, no reload
    // of the shown page.
    static bool Settled()
    {
        if (pApp.m_bDriveListRefreshing || pApp.m_bThreadBusy)
            return false;
        QWidget* page = TheShownPage();
        // The results take clicks once the scan's end notice is closed.
        if (auto* results = qobject_cast<ScanResults*>(page))
            return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading && !pApp.m_bMarkingChildren
                   && results->m_btnBack->isEnabled();
        // A page that waits for its own reload, or for its end to be
        // reported, keeps Back off.
        auto* frame = qobject_cast<MainWindowFrame*>(page);
        if (!frame || (!qobject_cast<DriveListWindow*>(page) && !frame->m_pBackButton->isEnabled()))
            return false;
        if (auto* load = qobject_cast<LoadScanWindow*>(page))
            return !load->m_threadLoad.isRunning();
        if (auto* image = qobject_cast<ImageScanPage*>(page))
            return !image->m_threadLoad.isRunning();
        return true;
    }

    static void Trigger(QAction* entry) { entry->trigger(); }
    static QAction* Entry(QWidget* page, QAction* MainWindowFrame::*action)
    {
        return qobject_cast<MainWindowFrame*>(page)->*action;
    }

    // Back on whichever page is shown.
    static void Back()
    {
        QWidget* page = TheShownPage();
        if (auto* results = qobject_cast<ScanResults*>(page))
            QTest::mouseClick(results->m_btnBack, Qt::LeftButton);
        else if (auto* frame = qobject_cast<MainWindowFrame*>(page))
            QTest::mouseClick(frame->m_pBackButton, Qt::LeftButton);
        // A window made for one visit goes away with its Back.
        const QPointer<QWidget> left = page;
        WaitFor([left] { return !left || !left->isVisible(); }, 30000);
    }

    // The drive page's tile showing `name`, its page slid into view.
    static CustomDriveWidget* Tile(DriveListWindow* page, const QString& name)
    {
        const int index = TileNames(*page).indexOf(name);
        if (index < 0)
            return nullptr;
        page->m_pSlidingStack->setSpeed(0);
        while (page->m_pSlidingStack->currentIndex() != index / 3) {
            const int before = page->m_pSlidingStack->currentIndex();
            QTest::mouseClick(before < index / 3 ? page->m_pNextArrow : page->m_pBackArrow, Qt::LeftButton);
            if (page->m_pSlidingStack->currentIndex() == before)
                return nullptr;
        }
        return page->m_listDriveTiles.at(index);
    }

    void ClickTile(const QString& name)
    {
        auto* page = Shown<DriveListWindow>();
        ASSERT_NE(page, nullptr);
        CustomDriveWidget* tile = Tile(page, name);
        ASSERT_NE(tile, nullptr) << name.toStdString();
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        m_chosenTile = name;
    }

    // The name of the tile or row shown chosen: a volume's name, an image's path.
    static QString ShownChoice()
    {
        QWidget* page = TheShownPage();
        if (auto* drive = qobject_cast<DriveListWindow*>(page)) {
            for (int i = 0; i < drive->m_listDriveTiles.size(); ++i)
                if (drive->m_listDriveTiles.at(i)->m_pDriveButton->isChecked())
                    return TileNames(*drive).at(i);
        } else if (auto* image = qobject_cast<ImageScanPage*>(page)) {
            if (QTreeWidgetItem* row = image->m_pImageTree->currentItem())
                return row->parent() ? row->text(ImageScanPage::NameColumn) : row->toolTip(ImageScanPage::NameColumn);
        }
        return QString();
    }

    // The scan action of the page shown, with what it shows chosen, to the
    // end of the scan; its end notice closed, whatever it found.
    void Act()
    {
        QWidget* page = TheShownPage();
        m_handedOn = ShownChoice();
        if (auto* drive = qobject_cast<DriveListWindow*>(page))
            QTest::mouseClick(drive->m_pScanButton, Qt::LeftButton);
        else if (auto* image = qobject_cast<ImageScanPage*>(page))
            QTest::mouseClick(image->m_pScanButton, Qt::LeftButton);
        WaitFor([] { return PageOf(TheShownPage()) == Page::Results && !pApp.m_bThreadBusy && (CompletionDialog() || Settled()); },
                60000);
        if (MsgInfoDlg* done = CompletionDialog())
            done->close();
        WaitFor([] { return Settled(); }, 30000);
    }

    // "Can't Find Volume" and its Next.
    void CantFindVolume()
    {
        auto* page = Shown<DriveListWindow>();
        ASSERT_NE(page, nullptr);
        ClickTile(TileNames(*page).last());
        QTest::mouseClick(page->m_pScanButton, Qt::LeftButton);
    }

    // Create Image of the disk holding `volume` into a new image file.
    void MakeImageOfDiskOf(const QString& volume)
    {
        auto* window = Shown<CreateImage>();
        ASSERT_NE(window, nullptr);
        QTreeWidgetItem* row = RowWithText(window->m_pDriveTree, volume);
        ASSERT_NE(row, nullptr) << RowTexts(window->m_pDriveTree).join(QLatin1Char(',')).toStdString();
        ASSERT_NE(row->parent(), nullptr);
        ClickRow(window->m_pDriveTree, row->parent());
        const int notices = m_answers.shown.size();
        AnswerImageDestination(m_tree.Path(QStringLiteral("image-%1").arg(++m_images)), nullptr);
        QTest::mouseClick(window->m_pCreateButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([this, notices] { return m_answers.shown.size() > notices; }, 60000));
        EXPECT_TRUE(m_answers.shown.last().contains(QStringLiteral("Image Created Successfully.")))
            << m_answers.shown.last().toStdString();
    }

    // The medium handed on by the last Act, to compare with the results'.
    QString m_handedOn;
    // The tile the drive page is to show chosen: the last one clicked, until
    // the page is left for a window other than the results.
    QString m_chosenTile;

private:
    // A FAT volume over a whole disk file, holding `file`, so that a scan
    // finds something and asks whether to keep it.
    static void MakeFatDisk(const QString& path, int megabytes, const QString& label, const QString& file)
    {
        QFile disk(path);
        ASSERT_TRUE(disk.open(QIODevice::WriteOnly) && disk.resize(qint64(megabytes) << 20));
        disk.close();
        ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), label, path}), 0);
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
        copy.setProcessEnvironment(environment);
        copy.start(QStringLiteral("mcopy"), {QStringLiteral("-i"), path, file, QStringLiteral("::/")});
        ASSERT_TRUE(copy.waitForFinished(30000));
        ASSERT_EQ(copy.exitCode(), 0);
    }

    WidgetTestState m_state;
    TestTree m_tree;
    SplashHub m_hub;
    // The person's answers through the whole walk.
    ShownMessages m_answers{0};
    unsigned char m_edition;
    QString m_machine;
    QString m_extraDisk;
    int m_images = 0;
};

// One route: from the page the walk stands on, the person's clicks, the page
// they lead to.
struct Route
{
    const char* name;
    int editions;  // 16, 32 or both (48)
    Page from;
    std::function<void(Walk&)> clicks;
    Page to;
};

// Empty when the current source is the medium shown chosen as `shownName`
// and the action that takes it is enabled, else what went wrong.
QString Takes(const QString& shownName, bool enabled)
{
    const tagDriveInfo* current = pApp.m_pCurrentDrive;
    if (!current)
        return QStringLiteral("\"%1\" shown chosen, nothing taken").arg(shownName);
    if (!InDriveList(current))
        return QStringLiteral("\"%1\" chose a record of a list that is gone").arg(shownName);
    if (NameOf(current) != shownName && ImagePathOf(*current) != shownName)
        return QStringLiteral("\"%1\" chose %2").arg(shownName, MediumOf(current));
    if (!enabled)
        return QStringLiteral("\"%1\" chosen, its action disabled").arg(shownName);
    return QString();
}

// The same for the drive page's `tile`: "Can't Find Volume" leads on to a
// page of disks, with Next.
QString DriveTileTaken(DriveListWindow* drive, CustomDriveWidget* tile, const QString& name)
{
    if (tile == drive->m_listDriveTiles.last())
        return drive->m_strSelectedDriveId == tile->GetCustomDriveID() && drive->m_pScanButton->isEnabled()
                       && drive->m_pScanButton->text() == QLatin1String("Next")
                   ? QString()
                   : QStringLiteral("\"%1\" not chosen for Next").arg(name);
    return Takes(name, drive->m_pScanButton->isEnabled());
}

// What Scan takes on the drive page as it comes back, before any click: the
// tile shown chosen; empty when it is so, or nothing is shown chosen.
QString DrivePageTakesWhatItShows()
{
    auto* drive = Walk::Shown<DriveListWindow>();
    for (int i = 0; drive && i < drive->m_listDriveTiles.size(); ++i) {
        CustomDriveWidget* tile = drive->m_listDriveTiles.at(i);
        if (tile->m_pDriveButton->isChecked())
            return DriveTileTaken(drive, tile, TileNames(*drive).at(i));
    }
    return QString();
}

// The row, tile or saved scan the page shows chosen (else the one a person
// would click first), clicked; empty when the page's action then takes that
// medium, else what went wrong.
QString ChoiceActs(Page page)
{
    QWidget* window = TheShownPage();
    switch (page) {
    case Page::Drive: {
        auto* drive = static_cast<DriveListWindow*>(window);
        QString name = QStringLiteral("IMGSRC");
        for (int i = 0; i < drive->m_listDriveTiles.size(); ++i)
            if (drive->m_listDriveTiles.at(i)->m_pDriveButton->isChecked())
                name = TileNames(*drive).at(i);
        CustomDriveWidget* tile = Walk::Tile(drive, name);
        if (!tile)
            return QStringLiteral("no tile \"%1\"").arg(name);
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        return DriveTileTaken(drive, tile, name);
    }
    case Page::CreateImage: {
        auto* create = static_cast<CreateImage*>(window);
        QTreeWidgetItem* row = create->m_pDriveTree->currentItem();
        if (!row || !row->isSelected())
            row = RowWithText(create->m_pDriveTree, QStringLiteral("IMGSRC"));
        if (!row)
            return QStringLiteral("no row IMGSRC");
        ClickRow(create->m_pDriveTree, row);
        return Takes(row->text(0).trimmed(), create->m_pCreateButton->isEnabled());
    }
    case Page::ImageCreated:
    case Page::LoadImage: {
        auto* image = static_cast<ImageScanPage*>(window);
        QTreeWidget* tree = image->m_pImageTree;
        QTreeWidgetItem* row = tree->currentItem();
        if (!row && tree->topLevelItemCount() > 0)
            row = tree->topLevelItem(0)->childCount() > 0 ? tree->topLevelItem(0)->child(0) : tree->topLevelItem(0);
        if (!row)
            return page == Page::LoadImage && !image->m_pScanButton->isEnabled() ? QString()
                                                                                   : QStringLiteral("no row");
        const QString shown = row->parent() ? row->text(ImageScanPage::NameColumn) : row->toolTip(ImageScanPage::NameColumn);
        ClickRow(tree, row);
        return Takes(shown, image->m_pScanButton->isEnabled());
    }
    case Page::LostVolume: {
        auto* lost = static_cast<SearchLostVolume*>(window);
        QTreeWidget* tree = lost->m_pDriveTree;
        QTreeWidgetItem* row = tree->currentItem();
        if (!row && tree->topLevelItemCount() > 0)
            row = tree->topLevelItem(0);
        if (!row)
            return QStringLiteral("no row");
        const QString shown = row->text(SearchLostVolume::NameColumn).trimmed();
        ClickRow(tree, row);
        const bool enabled = lost->m_pSearchButton->isVisible() ? lost->m_pSearchButton->isEnabled()
                                                                : lost->m_pScanButton->isEnabled();
        const QString result = Takes(shown, enabled);
        // An image row shows the file's name over its folder.
        if (!result.isEmpty() && pApp.m_pCurrentDrive && InDriveList(pApp.m_pCurrentDrive)
            && shown.startsWith(QFileInfo(ImagePathOf(*pApp.m_pCurrentDrive)).fileName()))
            return QString();
        return result;
    }
    case Page::WholeDisk: {
        auto* whole = static_cast<ScanPhysicalDisk*>(window);
        QTreeWidget* tree = whole->m_pDiskTree;
        QTreeWidgetItem* row = tree->currentItem();
        if (!row && tree->topLevelItemCount() > 0)
            row = tree->topLevelItem(0);
        if (!row)
            return QStringLiteral("no row");
        ClickRow(tree, row);
        return Takes(row->text(0).trimmed(), whole->m_pScanButton->isEnabled());
    }
    case Page::LoadScan: {
        auto* load = static_cast<LoadScanWindow*>(window);
        if (load->m_pSavedScanList->topLevelItemCount() == 0)
            return load->m_pRecoverButton->isEnabled() ? QStringLiteral("Recover enabled with nothing listed") : QString();
        QTreeWidgetItem* row = load->m_pSavedScanList->topLevelItem(0);
        ClickRow(load->m_pSavedScanList, row);
        return load->m_pRecoverButton->isEnabled() ? QString() : QStringLiteral("a saved scan chosen, Recover disabled");
    }
    case Page::Results:
    case Page::None: break;
    }
    return QString();
}

// Whether the pages that list disks list the extra disk exactly while it is
// in; empty when they do, or the page lists no disks.
QString DisksListed(Page page, bool extraIn)
{
    QWidget* window = TheShownPage();
    QStringList shown;
    switch (page) {
    case Page::Drive: shown = TileNames(*static_cast<DriveListWindow*>(window)); break;
    case Page::CreateImage: shown = RowTexts(static_cast<CreateImage*>(window)->m_pDriveTree); break;
    case Page::LostVolume: shown = RowTexts(static_cast<SearchLostVolume*>(window)->m_pDriveTree); break;
    case Page::WholeDisk: {
        // Whole disks only: one row for each disk file.
        const int rows = static_cast<ScanPhysicalDisk*>(window)->m_pDiskTree->topLevelItemCount();
        return rows == (extraIn ? 3 : 2) ? QString() : QStringLiteral("%1 disks listed").arg(rows);
    }
    default: return QString();
    }
    // A lost-volume window opened for an image lists only that image.
    if (page == Page::LostVolume && shown.size() == 1 && !shown.first().contains(QLatin1String("IMGSRC")))
        return QString();
    return shown.contains(QStringLiteral("EXTRA")) == extraIn
               ? QString()
               : QStringLiteral("EXTRA %1 listed: %2").arg(extraIn ? "not" : "still", shown.join(QLatin1Char(',')));
}

std::vector<Route> Routes()
{
    const auto entry = [](QAction* MainWindowFrame::*action) {
        return [action](Walk&) { Walk::Trigger(Walk::Entry(TheShownPage(), action)); };
    };
    // The results' Resume entries, through their actions.
    const auto resultsEntry = [](QAction* ScanResults::*action) {
        return [action](Walk&) { Walk::Trigger(Walk::Shown<ScanResults>()->*action); };
    };
    const auto back = [](Walk&) { Walk::Back(); };
    const auto act = [](Walk& walk) { walk.Act(); };
    const auto cantFind = [](Walk& walk) { walk.CantFindVolume(); };
    const auto preferences = [](std::function<void(QPreferencesMainWindow*)> close) {
        return [close](Walk&) {
            Walk::Trigger(Walk::Entry(TheShownPage(), &MainWindowFrame::m_pSettingsAction));
            QPreferencesMainWindow* window = pApp.m_pPreferencesWindow;
            ASSERT_TRUE(window && window->isVisible());
            close(window);
            ASSERT_TRUE(WaitFor([window] { return !window->isVisible(); }, 5000));
        };
    };
    std::vector<Route> routes = {
        {"scan a volume from the drive page", 48, Page::Drive,
         [](Walk& walk) {
             walk.ClickTile(QStringLiteral("IMGSRC"));
             walk.Act();
         },
         Page::Results},
        {"Back from the results", 48, Page::Results, back, Page::Drive},
        // Scan again what the page shows chosen, then the results' Resume
        // entries and Back to the drive page.
        {"scan the volume shown chosen", 48, Page::Drive, act, Page::Results},
        {"Resume: Load Scan from the results", 48, Page::Results, resultsEntry(&ScanResults::m_actLoadScan),
         Page::LoadScan},
        {"Back from Load Scan opened by the results", 48, Page::LoadScan, back, Page::Drive},
        {"scan the volume shown chosen after Load Scan", 48, Page::Drive, act, Page::Results},
        {"Resume: Create Image from the results", 48, Page::Results, resultsEntry(&ScanResults::m_actCreateImage),
         Page::CreateImage},
        {"Back from Create Image opened by the results", 48, Page::CreateImage, back, Page::Drive},
        {"a disk put in on the drive page", 48, Page::Drive, [](Walk& walk) { walk.PutExtraIn(); }, Page::Drive},
        {"Resume: Load Scan from the drive page", 48, Page::Drive, entry(&MainWindowFrame::m_pLoadScanAction),
         Page::LoadScan},
        {"Resume: Create Image from Load Scan", 48, Page::LoadScan, entry(&MainWindowFrame::m_pCreateImageAction),
         Page::CreateImage},
        {"Back from Create Image to Load Scan", 48, Page::CreateImage, back, Page::LoadScan},
        {"Create Image from Load Scan again", 48, Page::LoadScan, entry(&MainWindowFrame::m_pCreateImageAction),
         Page::CreateImage},
        {"Back to Load Scan again", 48, Page::CreateImage, back, Page::LoadScan},
        {"Resume: Load Image from Load Scan", 48, Page::LoadScan, entry(&MainWindowFrame::m_pLoadImageAction),
         Page::LoadImage},
        {"Back from Load Image to Load Scan", 48, Page::LoadImage, back, Page::LoadScan},
        {"Back from Load Scan", 48, Page::LoadScan, back, Page::Drive},
        {"Preferences closed by its button", 48, Page::Drive,
         preferences([](QPreferencesMainWindow* w) { QTest::mouseClick(w->CloseButton, Qt::LeftButton); }), Page::Drive},
        {"Preferences closed by Escape", 48, Page::Drive,
         preferences([](QPreferencesMainWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }), Page::Drive},
        {"Resume: Create Image from the drive page", 48, Page::Drive, entry(&MainWindowFrame::m_pCreateImageAction),
         Page::CreateImage},
        {"an image of a disk made", 48, Page::CreateImage,
         [](Walk& walk) { walk.MakeImageOfDiskOf(QStringLiteral("STICK")); }, Page::ImageCreated},
        {"scan a volume of the image", 48, Page::ImageCreated, act, Page::Results},
        {"Back from the results to Image Created", 48, Page::Results, back, Page::ImageCreated},
        {"Resume: Load Image from Image Created", 48, Page::ImageCreated, entry(&MainWindowFrame::m_pLoadImageAction),
         Page::LoadImage},
        {"a disk taken out, Back from Load Image to Image Created", 48, Page::LoadImage,
         [](Walk& walk) {
             walk.TakeExtraOut();
             Walk::Back();
         },
         Page::ImageCreated},
        {"scan a volume of the image after Load Image", 48, Page::ImageCreated, act, Page::Results},
        {"Back from the results to Image Created again", 48, Page::Results, back, Page::ImageCreated},
        {"search the image for lost volumes", 16, Page::ImageCreated,
         [](Walk&) {
             auto* page = Walk::Shown<ImageCreated>();
             ClickRow(page->m_pImageTree, page->m_pImageTree->topLevelItem(0));
             QTest::mouseClick(page->m_pScanButton, Qt::LeftButton);
                  WaitFor([] { return Walk::Shown<SearchLostVolume>() && !pApp.m_bThreadBusy; }, 60000);
         },
         Page::LostVolume},
        {"Back from the image's lost-volume search", 16, Page::LostVolume, back, Page::ImageCreated},
        {"scan the whole image", 32, Page::ImageCreated,
         [](Walk& walk) {
             auto* page = Walk::Shown<ImageCreated>();
             ClickRow(page->m_pImageTree, page->m_pImageTree->topLevelItem(0));
             walk.Act();
         },
         Page::Results},
        {"Back from the whole image's results", 32, Page::Results, back, Page::ImageCreated},
        {"Preferences over Image Created", 48, Page::ImageCreated,
         preferences([](QPreferencesMainWindow* w) { QTest::mouseClick(w->CloseButton, Qt::LeftButton); }),
         Page::ImageCreated},
        {"Resume: Load Scan from Image Created", 48, Page::ImageCreated, entry(&MainWindowFrame::m_pLoadScanAction),
         Page::LoadScan},
        {"Back from Load Scan after Image Created", 48, Page::LoadScan, back, Page::Drive},
        {"a disk put in after Image Created", 48, Page::Drive, [](Walk& walk) { walk.PutExtraIn(); }, Page::Drive},
        {"Resume: Load Image from the drive page", 48, Page::Drive, entry(&MainWindowFrame::m_pLoadImageAction),
         Page::LoadImage},
        {"scan a volume from Load Image", 48, Page::LoadImage,
         [](Walk& walk) {
             auto* page = Walk::Shown<LoadImageWindow>();
             ClickRow(page->m_pImageTree, page->m_pImageTree->topLevelItem(0)->child(0));
             walk.Act();
         },
         Page::Results},
        {"Back from the results to Load Image", 48, Page::Results, back, Page::LoadImage},
        {"Resume: Load Scan from Load Image", 48, Page::LoadImage, entry(&MainWindowFrame::m_pLoadScanAction),
         Page::LoadScan},
        {"Back from Load Scan after Load Image", 48, Page::LoadScan, back, Page::Drive},
        {"Load Image from the drive page again", 48, Page::Drive, entry(&MainWindowFrame::m_pLoadImageAction),
         Page::LoadImage},
        {"Resume: Create Image from Load Image", 48, Page::LoadImage, entry(&MainWindowFrame::m_pCreateImageAction),
         Page::CreateImage},
        {"Back from Create Image to the start page", 48, Page::CreateImage, back, Page::Drive},
        {"Create Image from the drive page again", 48, Page::Drive, entry(&MainWindowFrame::m_pCreateImageAction),
         Page::CreateImage},
        {"Resume: Load Image from Create Image", 48, Page::CreateImage, entry(&MainWindowFrame::m_pLoadImageAction),
         Page::LoadImage},
        {"a disk taken out, Back from Load Image to Create Image", 48, Page::LoadImage,
         [](Walk& walk) {
             walk.TakeExtraOut();
             Walk::Back();
         },
         Page::CreateImage},
        {"Resume: Load Scan from Create Image", 48, Page::CreateImage, entry(&MainWindowFrame::m_pLoadScanAction),
         Page::LoadScan},
        {"Back from Load Scan after Create Image", 48, Page::LoadScan, back, Page::Drive},
        {"Can't Find Volume", 16, Page::Drive, cantFind, Page::LostVolume},
        {"Can't Find Volume", 32, Page::Drive, cantFind, Page::WholeDisk},
        {"Resume: Load Image from the disk page", 48, Page::None, entry(&MainWindowFrame::m_pLoadImageAction),
         Page::LoadImage},
        {"a disk put in, Back from Load Image to the disk page", 48, Page::LoadImage,
         [](Walk& walk) {
             walk.PutExtraIn();
             Walk::Back();
         },
         Page::None},
        {"Resume: Create Image from the disk page", 48, Page::None, entry(&MainWindowFrame::m_pCreateImageAction),
         Page::CreateImage},
        {"Back from Create Image after the disk page", 48, Page::CreateImage, back, Page::Drive},
        {"Can't Find Volume again", 16, Page::Drive, cantFind, Page::LostVolume},
        {"Can't Find Volume again", 32, Page::Drive, cantFind, Page::WholeDisk},
        {"Resume: Load Scan from the disk page", 48, Page::None, entry(&MainWindowFrame::m_pLoadScanAction),
         Page::LoadScan},
        {"Back from Load Scan after the disk page", 48, Page::LoadScan, back, Page::Drive},
        {"Can't Find Volume once more", 16, Page::Drive, cantFind, Page::LostVolume},
        {"Can't Find Volume once more", 32, Page::Drive, cantFind, Page::WholeDisk},
        {"Back from the disk page", 48, Page::None, back, Page::Drive},
        {"scan a volume, a disk taken out while the results are shown", 48, Page::Drive,
         [](Walk& walk) {
             walk.ClickTile(QStringLiteral("IMGSRC"));
             walk.Act();
             walk.TakeExtraOut();
         },
         Page::Results},
        {"Back from the results after the disk went", 48, Page::Results, back, Page::Drive},
        {"Create Image for a second image", 48, Page::Drive, entry(&MainWindowFrame::m_pCreateImageAction),
         Page::CreateImage},
        {"a second image made", 48, Page::CreateImage,
         [](Walk& walk) { walk.MakeImageOfDiskOf(QStringLiteral("STICK")); }, Page::ImageCreated},
        {"Back from Image Created", 48, Page::ImageCreated, back, Page::CreateImage},
        {"Back from Create Image after the second image", 48, Page::CreateImage, back, Page::Drive},
    };
    return routes;
}

// Walks every route of one edition; the figure line counts routes, checks
// and the checks that failed.
void WalkAllRoutes(unsigned char edition)
{
    Walk walk(edition);
    ASSERT_TRUE(WaitFor([] { return Walk::Shown<DriveListWindow>() && Walk::Settled(); }, 30000));
    int routes = 0;
    int checks = 0;
    int failed = 0;
    int unreached = 0;
    const auto check = [&](bool ok, const std::string& what) {
        ++checks;
        if (!ok) {
            ++failed;
            ADD_FAILURE() << what;
        }
    };
    const Page disksPage = edition == 16 ? Page::LostVolume : Page::WholeDisk;
    for (const Route& route : Routes()) {
        if (!(route.editions & edition))
            continue;
        SCOPED_TRACE(route.name);
        ++routes;
        const Page from = route.from == Page::None ? disksPage : route.from;
        const Page to = route.to == Page::None ? disksPage : route.to;
        // After a route that led elsewhere the walk goes on with the next
        // route that starts where it stands.
        if (PageOf(TheShownPage()) != from) {
            ++unreached;
            ADD_FAILURE() << "not reached: the walk stands on " << PageName(PageOf(TheShownPage()));
            continue;
        }
        route.clicks(walk);
        WaitFor([to] { return PageOf(TheShownPage()) == to && Walk::Settled(); }, 30000);
        QWidget* page = TheShownPage();
        QStringList shownNames;
        for (QWidget* shown : ShownPages())
            shownNames << QString::fromLatin1(PageName(PageOf(shown)));
        check(PageOf(page) == to, std::string("led to ") + shownNames.join(QLatin1Char('+')).toStdString() + ", not to "
                                      + PageName(to));
        if (PageOf(page) != to)
            continue;
        Shot(QStringLiteral("routes-%1-%2").arg(edition).arg(routes, 2, 10, QLatin1Char('0')));
        check(StatesOf(page) == PartStates(to), "Resume menu: " + Describe(StatesOf(page)));
        if (to == Page::Results) {
            const tagDriveInfo* scanned = static_cast<ScanResults*>(page)->DriveRecord();
            check(scanned && (NameOf(scanned) == walk.m_handedOn || ImagePathOf(*scanned) == walk.m_handedOn),
                  "results of " + MediumOf(scanned).toStdString() + ", the chosen was \"" + walk.m_handedOn.toStdString()
                      + "\"");
        } else {
            // The task windows are left with nothing chosen; the results and
            // the page of disks that "Can't Find Volume" opens come back to it.
            if (from == Page::Drive && to != Page::Drive && to != Page::Results && to != disksPage)
                walk.m_chosenTile.clear();
            // A rebuild never changes the choice to another disk, and what
            // the page shows chosen is what Scan takes without a new click.
            if (to == Page::Drive) {
                check(Walk::ShownChoice() == walk.m_chosenTile,
                      "the drive page shows \"" + Walk::ShownChoice().toStdString() + "\" chosen, not \""
                          + walk.m_chosenTile.toStdString() + "\"");
                const QString unclicked = DrivePageTakesWhatItShows();
                check(unclicked.isEmpty(), "before a click: " + unclicked.toStdString());
            }
            const QString choice = ChoiceActs(to);
            check(choice.isEmpty(), choice.toStdString());
            if (to == Page::Drive)
                walk.m_chosenTile = Walk::ShownChoice();
        }
        const QString disks = DisksListed(to, walk.ExtraIn());
        check(disks.isEmpty(), disks.toStdString());
    }
    std::printf("[ figure ] edition %d: %d routes (%d not reached), %d checks, %d failed\n", edition, routes, unreached,
                checks, failed);
}

} // namespace page_routes

using page_routes::WalkAllRoutes;

TEST(PageRoutes, EveryRouteOfTheDataEdition)
{
    WalkAllRoutes(16);
}

TEST(PageRoutes, EveryRouteOfThePhotoEdition)
{
    WalkAllRoutes(32);
}
