#include "platform/disk/DiskFacts.h"
#include "platform/plist/PlistFormat.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/DriveLoaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "tests/support/TestTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int ListedVolumes()
{
    std::unique_lock<QMutex> lock(DriveListBuildLock());
    int volumes = 0;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext)
        volumes += record->dwParentId != 0 && !record->bHidden && !record->bSystemArea;
    return volumes;
}

void Settle(int ms)
{
    WaitFor([] { return false; }, ms);
}

class Splash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = tree.MakeDir(QStringLiteral("disks"));
        QThreadDevicesLoad::SetStartDelay(0);
        pApp.m_strAppPlistPath = tree.Path(QStringLiteral("App.plist"));
    }
    void TearDown() override { DiskFacts::SetImageFolder(QString()); }

    void MakeDisks()
    {
        ASSERT_EQ(tree.MakeDiskFolder(), folder);
    }
    // A new image appears in the folder at once, as a finished file.
    void AddImage(const QString& name)
    {
        const QString staged = tree.Path(name);
        ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/c-plain.img"), staged));
        ASSERT_TRUE(QFile::rename(staged, folder + QLatin1Char('/') + name));
    }

    TestTree tree;
    QString folder;
};

} // namespace

TEST_F(Splash, BuildsTheListOpensTheDrivePageAndFollowsTheFolder)
{
    MakeDisks();
    DiskFacts::SetImageFolder(folder);
    pApp.m_nEdition = 16;
    auto* splash = new QWaitClass(nullptr);
    splash->show();
    ASSERT_TRUE(WaitFor([] { return pApp.m_pFirstDriveListWindow != nullptr; }, 30000));
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(pApp.m_strProductName, QStringLiteral("DazuzevDodezirorer"));
    // Title bars say the edition's name as its dialogs and About box do.
    EXPECT_EQ(pApp.m_strProductTitle, QStringLiteral("Zuderaz Data Recovery"));
    const unsigned char everything[7] = {1, 1, 0, 1, 1, 1, 1};
    EXPECT_EQ(memcmp(pApp.m_bRecoverType, everything, 7), 0);

    DriveListWindow* page = pApp.m_pFirstDriveListWindow;
    EXPECT_TRUE(page->isVisible());
    // One tile per listed volume and the "Can't Find Volume" tile.
    const int tiles = page->m_listDriveTiles.size();
    ASSERT_EQ(tiles, ListedVolumes() + 1);

    // The first reports may start more than one build; let them end.
    Settle(1500);
    const unsigned long long before = DriveListGeneration();
    AddImage(QStringLiteral("d-added.img"));
    ASSERT_TRUE(WaitFor([before] { return DriveListGeneration() > before; }, 15000));
    Settle(2500);
    EXPECT_EQ(DriveListGeneration(), before + 1);
    // The new image holds one volume.
    EXPECT_TRUE(WaitFor([page, tiles] { return page->m_listDriveTiles.size() == tiles + 1; }, 5000));

    // No automatic rebuild while a scan session is open.
    pApp.m_bScanSessionOpen = 1;
    const unsigned long long during = DriveListGeneration();
    AddImage(QStringLiteral("e-during-scan.img"));
    Settle(3000);
    EXPECT_EQ(DriveListGeneration(), during);
    pApp.m_bScanSessionOpen = 0;
    delete page;
    delete splash;
}

TEST_F(Splash, EnablePageOpensTheFirstPageWithoutTouchingTheRecoverTypes)
{
    DiskFacts::SetImageFolder(folder); // no disks at all
    {
        QSettings plist(pApp.m_strAppPlistPath, PlistFormat());
        plist.setValue(QStringLiteral("EnablePage"), true);
    }
    pApp.m_nEdition = 32;
    memset(pApp.m_bRecoverType, 7, sizeof(pApp.m_bRecoverType));
    auto* splash = new QWaitClass(nullptr);
    splash->show();
    ASSERT_TRUE(WaitFor([] { return pApp.m_pFirstMainWindow != nullptr; }, 30000));
    EXPECT_EQ(pApp.m_pFirstDriveListWindow, nullptr);
    EXPECT_EQ(pApp.m_bRecoverType[0], 7);
    EXPECT_EQ(pApp.m_strProductName, QStringLiteral("Vuvazove"));
    EXPECT_EQ(pApp.m_strProductTitle, QStringLiteral("Zuderaz Photo Recovery"));
    delete pApp.m_pFirstMainWindow;
    delete splash;
}

// The disks present at start make one request; the first list is built at
// once, without the pause that lets a newly attached medium settle, and
// only once.
TEST_F(Splash, TheFirstListIsBuiltOnceWithoutThePause)
{
    MakeDisks();
    ASSERT_GE(QDir(folder).entryList(QDir::Files).size(), 2);
    DiskFacts::SetImageFolder(folder);
    QThreadDevicesLoad::SetStartDelay(120000);
    pApp.m_nEdition = 16;
    const unsigned long long before = DriveListGeneration();
    ASSERT_EQ(before, 0u) << "the program's first list";
    auto* splash = new QWaitClass(nullptr);
    int requests = 0;
    QObject::connect(splash, &QWaitClass::WidgetDisable, [&requests] { ++requests; });
    splash->show();
    ASSERT_TRUE(WaitFor([] { return pApp.m_pFirstDriveListWindow != nullptr; }, 60000));
    Settle(1500);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(DriveListGeneration(), before + 1);
    EXPECT_EQ(pApp.m_pFirstDriveListWindow->m_listDriveTiles.size(), ListedVolumes() + 1);
    delete pApp.m_pFirstDriveListWindow;
    delete splash;
}

TEST_F(Splash, ARequestWhileTheLoaderRunsStartsNothing)
{
    DiskFacts::SetImageFolder(folder);
    // Every build but the program's first pauses: one is made first.
    BuildDriveList();
    QThreadDevicesLoad::SetStartDelay(1500);
    pApp.m_nEdition = 16;
    auto* splash = new QWaitClass(nullptr);
    int disabled = 0;
    int refreshed = 0;
    QObject::connect(splash, &QWaitClass::WidgetDisable, [&disabled] { ++disabled; });
    QObject::connect(splash, &QWaitClass::IntimateToRefreshDrives, [&refreshed] { ++refreshed; });
    const unsigned long long before = DriveListGeneration();
    splash->show();
    // The watcher's first report starts the loader, which then pauses.
    ASSERT_TRUE(WaitFor([&disabled] { return disabled == 1; }, 10000));
    splash->GetDriveRefresh();
    EXPECT_EQ(disabled, 2);
    ASSERT_TRUE(WaitFor([] { return pApp.m_pFirstDriveListWindow != nullptr; }, 30000));
    Settle(500);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(DriveListGeneration(), before + 1);
    delete pApp.m_pFirstDriveListWindow;
    delete splash;
}

// A disk reported while the loader already reads the disks may have come
// after that read: the list is built once more, so the disk is listed.
TEST_F(Splash, AReportDuringTheBuildBuildsTheListAgain)
{
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    pApp.m_nEdition = 16;
    auto* splash = new QWaitClass(nullptr);
    int refreshed = 0;
    QObject::connect(splash, &QWaitClass::IntimateToRefreshDrives, [&refreshed] { ++refreshed; });
    splash->show();
    ASSERT_TRUE(WaitFor([] { return pApp.m_pFirstDriveListWindow != nullptr; }, 30000));
    Settle(1500);
    refreshed = 0;
    const unsigned long long before = DriveListGeneration();
    {
        // The build waits for the list while the second report comes in.
        std::unique_lock<QMutex> hold(DriveListBuildLock());
        splash->GetDriveRefresh();
        Settle(300);
        splash->GetDriveRefresh();
    }
    ASSERT_TRUE(WaitFor([&refreshed] { return refreshed == 2; }, 30000));
    Settle(500);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(DriveListGeneration(), before + 2);
    delete pApp.m_pFirstDriveListWindow;
    delete splash;
}

TEST_F(Splash, FadeInStopsAtNinetyPercent)
{
    DiskFacts::SetImageFolder(folder);
    pApp.m_nEdition = 32;
    QWaitClass splash(nullptr);
    for (int tick = 0; tick < 9; ++tick)
        splash.OnTimerLoadSlot();
    EXPECT_EQ(splash.ProgressLabel->movie(), nullptr);
    splash.OnTimerLoadSlot();
    EXPECT_NEAR(splash.windowOpacity(), 0.9, 0.01);
    EXPECT_NE(splash.ProgressLabel->movie(), nullptr);
}

// Each edition's splash shows its picture with the product name, and the
// white copyright line stands out from what lies behind it.
TEST_F(Splash, PictureWithNameAndLegibleCopyright)
{
    DiskFacts::SetImageFolder(folder);
    for (unsigned char edition : {16, 32}) {
        pApp.m_nEdition = edition;
        QWaitClass splash(nullptr);
        const QImage picture = splash.ImageLabel->pixmap(Qt::ReturnByValue).toImage();
        ASSERT_FALSE(picture.isNull()) << int(edition);
        EXPECT_EQ(picture.size(), QSize(500, 300));
        // The name is drawn in light pixels over the dark face, above the progress picture.
        int light = 0;
        for (int y = 0; y < splash.ProgressLabel->y(); ++y)
            for (int x = 4; x < picture.width() - 4; ++x)
                light += qGray(picture.pixel(x, y)) > 160;
        EXPECT_GT(light, 500) << int(edition);
        const QRect copyright = splash.CopyrightLabel->geometry();
        const int behind = qGray(picture.pixel(copyright.right() - 2, copyright.center().y()));
        const int text = qGray(splash.CopyrightLabel->palette().color(QPalette::WindowText).rgb());
        EXPECT_GT(text - behind, 128) << int(edition);
    }
}

TEST(DriveLoaders, WindowLoaderAnnouncesTheBuildAndReportsItsEnd)
{
    TestTree tree;
    DiskFacts::SetImageFolder(tree.MakeDir(QStringLiteral("none")));
    QThreadLoad loader;
    unsigned long long atStart = 0;
    unsigned long long atEnd = 0;
    QObject::connect(&loader, &QThreadLoad::OnRefreshing, [&atStart] { atStart = DriveListGeneration(); });
    QObject::connect(&loader, &QThreadLoad::OnLoading, [&atEnd] { atEnd = DriveListGeneration(); });
    const unsigned long long before = DriveListGeneration();
    loader.start();
    ASSERT_TRUE(loader.wait(30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(atStart, before);
    EXPECT_EQ(atEnd, before + 1);
    DiskFacts::SetImageFolder(QString());
}
