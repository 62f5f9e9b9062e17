// Create Image used again and again in one run, as a person does: Next, a
// name, Save, Back, another image. Every wait runs inside an event loop, so
// the windows of an earlier image are deleted while a later copy runs, as in
// the program. Each image is compared with the source's sectors and its
// trailer read by the outside script; a stopped image is never offered as a
// whole one.
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/ImageCreated.h"
#include "recovery/imaging/KnownImages.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr long long kImageTrailerBytes = 565;

// Waits with QTest::qWait, which also runs the deferred deletions that a bare
// processEvents() outside an event loop leaves queued.
bool WaitInLoop(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

void PickRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
}

class RepeatedImaging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, false);
    }
    void TearDown() override
    {
        pApp.m_pCurrentDrive = nullptr;
        DiskFacts::SetImageFolder(QString());
    }
    void Serve(const QString& folder)
    {
        DiskFacts::SetImageFolder(folder);
        BuildDriveList();
    }
    // The imaging source with room after it: a disk large enough that its
    // copy is still running when the test acts (some 80 MB are copied by
    // then on a quiet machine). The program first asks for the whole disk's
    // room at the destination, and without it shows a notice no test answers.
    static constexpr long long kLargeDisk = 2LL << 30;
    bool RoomForLargeDisk() const
    {
        return QStorageInfo(m_tree.Path()).bytesAvailable() >= kLargeDisk + (256LL << 20);
    }
    // Serves the large disk alone; its path.
    QString ServeLargeDisk()
    {
        const QString folder = m_tree.MakeDir(QStringLiteral("large"));
        const QString large = folder + QStringLiteral("/large.img");
        EXPECT_TRUE(QFile::copy(ImagingSource(), large));
        QFile file(large);
        EXPECT_TRUE(file.resize(kLargeDisk));
        Serve(folder);
        return large;
    }
    // Create Image shown on the served disks, the one disk listed chosen.
    static void ChooseTheOneDisk(CreateImage& window)
    {
        window.OnInitRange();
        window.show();
        window.ShowDriveList();
        ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
        PickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0));
    }
    // Next on the Create Image window, the destination typed into the save
    // dialog; `message`, when given, receives the next notice or question.
    static void Next(CreateImage& window, const QString& destination, QString* message)
    {
        AnswerImageDestination(destination, message);
        QTest::mouseClick(window.m_pCreateButton, Qt::LeftButton);
    }

    WidgetTestState m_state;
    TestTree m_tree;
};

} // namespace

// Three images of one run, Back between them, each of another range: every
// one holds the source's sectors and a trailer that counts them all.
TEST_F(RepeatedImaging, ASecondAndThirdImageOfOneRunAreWhole)
{
    Serve(ImagingSourceFolder());
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();

    struct Round { const char* name; bool volume; long long first; long long end; };
    const long long diskSectors = QFileInfo(ImagingSource()).size() / 512;
    const Round rounds[] = {
        {"first", true, 2048, 2048 + 81920},
        {"second", false, 0, diskSectors},
        {"third", true, 2048, 2048 + 81920},
    };
    int whole = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        ASSERT_TRUE(WaitInLoop([&] { return window.isVisible() && window.m_pDriveTree->topLevelItemCount() == 1; },
                               30000));
        QTreeWidgetItem* disk = window.m_pDriveTree->topLevelItem(0);
        ASSERT_GE(disk->childCount(), 1);
        PickRow(window.m_pDriveTree, round.volume ? disk->child(0) : disk);
        ASSERT_TRUE(window.m_pCreateButton->isEnabled());

        QString message;
        const QString destination = m_tree.Path(QString::fromLatin1(round.name));
        Next(window, destination, &message);
        CreatingImage* progress = window.m_pCreatingImage;
        ASSERT_NE(progress, nullptr);
        ImageCreated* created = nullptr;
        QObject::connect(progress, &CreatingImage::ImageCreatedShown,
                         [&created](QWidget* page) { created = qobject_cast<ImageCreated*>(page); });
        ASSERT_TRUE(WaitInLoop([&] { return !message.isEmpty(); }, 120000));
        EXPECT_TRUE(message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();

        const QString image = destination + QStringLiteral(".dmg");
        const long long body = (round.end - round.first) * 512;
        const bool sameSize = QFileInfo(image).size() == body + kImageTrailerBytes;
        const bool sameBytes = SameBytes(ImagingSource(), round.first * 512, image, body);
        const bool counted = TrailerByScript(image).value("count").toLongLong() == round.end - round.first;
        EXPECT_TRUE(sameSize) << QFileInfo(image).size();
        EXPECT_TRUE(sameBytes);
        EXPECT_TRUE(counted);
        whole += sameSize && sameBytes && counted ? 1 : 0;

        // The page lists the image just made, then Back leads to Create Image.
        ASSERT_NE(created, nullptr);
        ASSERT_EQ(created->m_pImageTree->topLevelItemCount(), 1);
        EXPECT_EQ(created->m_pImageTree->topLevelItem(0)->text(0), QFileInfo(image).fileName());
        ASSERT_TRUE(WaitInLoop([&] { return created->m_pBackButton->isEnabled(); }, 30000));
        QTest::mouseClick(created->m_pBackButton, Qt::LeftButton);
    }
    EXPECT_EQ(whole, 3);
    ASSERT_TRUE(WaitInLoop([&] { return window.isVisible(); }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(pApp.m_bStopProcess, 0);
    EXPECT_EQ(KnownImages().size(), 3);
    delete window.m_pCreatingImage;
}

// Stop during a copy: the cut image is set aside under a name that says so,
// the notice names it, no Image Created page offers it, and Load Image shows
// it under that name. The next image of the run is whole again.
TEST_F(RepeatedImaging, AStoppedImageIsSetAsideAndNamedAsIncomplete)
{
    // Stop is answered while the copy of the large disk still runs.
    if (!RoomForLargeDisk())
        GTEST_SKIP() << "needs 2.25 GiB free in " << m_tree.Path().toStdString();
    const QString large = ServeLargeDisk();
    CreateImage window;
    ASSERT_NO_FATAL_FAILURE(ChooseTheOneDisk(window));
    ASSERT_TRUE(window.m_pCreateButton->isEnabled());

    QString message;
    const QString destination = m_tree.Path(QStringLiteral("stopped"));
    Next(window, destination, nullptr);
    CreatingImage* progress = window.m_pCreatingImage;
    ASSERT_NE(progress, nullptr);
    bool offered = false;
    QObject::connect(progress, &CreatingImage::ImageCreatedShown, [&offered](QWidget*) { offered = true; });
    AnswerNextModal([&message](QDialog* dialog) {
        auto* question = qobject_cast<ExtendedMessageDlg*>(dialog);
        ASSERT_NE(question, nullptr);
        CatchNextMessage(&message);
        question->YesButton->click();
    });
    QTest::mouseClick(progress->m_pStopButton, Qt::LeftButton);
    ASSERT_TRUE(WaitInLoop([&] { return !message.isEmpty(); }, 120000));

    const QString kept = m_tree.Path(QStringLiteral("stopped (incomplete).dmg"));
    EXPECT_TRUE(message.contains(QStringLiteral("Image Aborted."))) << message.toStdString();
    EXPECT_TRUE(message.contains(kept)) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Image Created"))) << message.toStdString();
    EXPECT_FALSE(offered);
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".dmg")));
    ASSERT_TRUE(QFileInfo::exists(kept));
    const long long count = TrailerByScript(kept).value("count").toLongLong();
    EXPECT_LT(count, QFileInfo(large).size() / 512);
    EXPECT_EQ(QFileInfo(kept).size(), count * 512 + kImageTrailerBytes);
    EXPECT_TRUE(SameBytes(large, 0, kept, count * 512));
    EXPECT_EQ(KnownImages(), QStringList{kept});
    ASSERT_TRUE(WaitInLoop([&] { return window.isVisible(); }, 30000));

    auto* load = new LoadImageWindow(nullptr);
    load->show();
    load->GetImageList();
    ASSERT_EQ(load->m_pImageTree->topLevelItemCount(), 1);
    EXPECT_EQ(load->m_pImageTree->topLevelItem(0)->text(0), QStringLiteral("stopped (incomplete).dmg"));
    delete load;

    // A small image of the same run after the stop is whole.
    Serve(ImagingSourceFolder());
    window.ShowDriveList();
    PickRow(window.m_pDriveTree, window.m_pDriveTree->topLevelItem(0)->child(0));
    QString after;
    Next(window, m_tree.Path(QStringLiteral("after")), &after);
    ASSERT_TRUE(WaitInLoop([&] { return !after.isEmpty(); }, 120000));
    EXPECT_TRUE(after.contains(QStringLiteral("Image Created Successfully."))) << after.toStdString();
    EXPECT_TRUE(SameBytes(ImagingSource(), 2048 * 512LL, m_tree.Path(QStringLiteral("after.dmg")), 81920 * 512LL));
    QTest::qWait(100);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<ImageCreated*>(top))
            top->deleteLater();
    }
    QTest::qWait(100);
    delete window.m_pCreatingImage;
}

// Closing the progress window while the image is written, by its close button
// or by the window manager, is refused with nothing shown: the program does
// not end and the copy goes on. Stopped afterwards, the cut image is set
// aside as an incomplete one, as a Stop leaves it.
TEST_F(RepeatedImaging, ClosingTheProgressWindowDuringTheCopyIsRefused)
{
    if (!RoomForLargeDisk())
        GTEST_SKIP() << "needs 2.25 GiB free in " << m_tree.Path().toStdString();
    ServeLargeDisk();
    CreateImage window;
    ASSERT_NO_FATAL_FAILURE(ChooseTheOneDisk(window));
    const QString destination = m_tree.Path(QStringLiteral("closed"));
    Next(window, destination, nullptr);
    CreatingImage* progress = window.m_pCreatingImage;
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->m_ImageThread.isRunning());

    const struct
    {
        const char* name;
        std::function<void()> close;
    } ways[] = {{"close button", [progress] { QTest::mouseClick(progress->m_pCloseButton, Qt::LeftButton); }},
                {"window manager", [progress] { WindowManagerClose(progress); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        DialogCatcher dialogs;
        EXPECT_FALSE(EndsTheProgram(way.close)) << "the program ended while the image was being written";
        EXPECT_TRUE(dialogs.m_shown.isEmpty()) << dialogs.m_shown.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(progress->isVisible());
        EXPECT_TRUE(progress->m_ImageThread.isRunning());
    }

    QString message;
    CatchNextMessage(&message);
    pApp.m_bStopProcess = 1;
    ASSERT_TRUE(WaitInLoop([&] { return !message.isEmpty(); }, 120000));
    EXPECT_TRUE(message.contains(QStringLiteral("Image Aborted."))) << message.toStdString();
    const QString kept = m_tree.Path(QStringLiteral("closed (incomplete).dmg"));
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".dmg")));
    ASSERT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(KnownImages(), QStringList{kept});
    ASSERT_TRUE(WaitInLoop([&] { return window.isVisible(); }, 30000));
    delete window.m_pCreatingImage;
}
