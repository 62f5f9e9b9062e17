// Closing an imaging window, by its title-bar button or by the window
// manager, as a person does: the question whether the program is to end,
// refused with nothing shown while something still runs.
#include "platform/plist/PlistFormat.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/ImageCreated.h"
#include "recovery/imaging/KnownImages.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "tests/recovery/imaging/ImagingWindowFixture.h"

#include <QDialog>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

class ImagingClose : public ImagingSourceWindows
{
protected:
    void TearDown() override
    {
        pApp.m_bThreadBusy = 0;
        ImagingSourceWindows::TearDown();
    }
    void SetConsultation(bool on)
    {
        QSettings plist(pApp.m_strAppPlistPath, PlistFormat());
        plist.setValue(QStringLiteral("LabConsultation"), on);
    }
};

struct WindowKind
{
    const char* name;
    std::function<std::unique_ptr<TaskWindowFrame>()> make;
    bool consults;   // offers the laboratory consultation before the end
};

const WindowKind kKinds[] = {
    {"Create Image",
     [] {
         auto window = std::make_unique<CreateImage>();
         window->OnInitRange();
         window->show();
         window->ShowDriveList();
         return std::unique_ptr<TaskWindowFrame>(std::move(window));
     },
     true},
    {"Creating Image",
     [] {
         auto window = std::make_unique<CreatingImage>();
         window->show();
         return std::unique_ptr<TaskWindowFrame>(std::move(window));
     },
     false},
    {"Image Created",
     [] {
         auto window = std::make_unique<ImageCreated>();
         window->show();
         return std::unique_ptr<TaskWindowFrame>(std::move(window));
     },
     false},
    {"Load Image",
     [] {
         auto window = std::make_unique<LoadImageWindow>();
         window->show();
         window->GetImageList();
         return std::unique_ptr<TaskWindowFrame>(std::move(window));
     },
     false},
};

struct CloseWay
{
    const char* name;
    std::function<void(TaskWindowFrame*)> close;
};

// Clicks the button of that name, or closes the dialog unanswered when it
// has none (or no name is given).
void Answer(QDialog* dialog, const char* button)
{
    if (auto* pressed = *button ? dialog->findChild<QPushButton*>(QLatin1String(button)) : nullptr)
        pressed->click();
    else
        dialog->reject();
}

const CloseWay kWays[] = {
    {"close button", [](TaskWindowFrame* window) { QTest::mouseClick(window->m_pCloseButton, Qt::LeftButton); }},
    {"window manager", [](TaskWindowFrame* window) { WindowManagerClose(window); }},
};

} // namespace

// Each window asks first: No and a question closed unanswered keep the window
// and the program; Yes ends the program, through the laboratory offer's Close
// where Create Image makes it. Every step on the same window, the second
// close as the first.
TEST_F(ImagingClose, EachWindowAsksBeforeTheProgramEnds)
{
    struct Step
    {
        const char* answer;   // empty: the question is closed unanswered
        bool consultation;    // LabConsultation in the property list
        const char* offer;    // the answer to the laboratory offer; empty: closed
    };
    const Step steps[] = {{"NoButton", false, ""},  {"", false, ""},           {"YesButton", false, ""},
                          {"NoButton", true, ""},   {"YesButton", true, ""},   {"YesButton", true, "CloseButton"}};
    for (const WindowKind& kind : kKinds) {
        for (const CloseWay& way : kWays) {
            const std::unique_ptr<TaskWindowFrame> window = kind.make();
            for (const Step& step : steps) {
                SCOPED_TRACE(std::string(kind.name) + ", " + way.name + ", " + step.answer + "/"
                             + (step.consultation ? "consultation " : "") + step.offer);
                SetConsultation(step.consultation);
                window->show();
                QString asked;
                bool offered = false;
                const bool yes = *step.answer == 'Y';
                DialogAnswers answers({[&](QDialog* question) {
                                           for (const QTextEdit* edit : question->findChildren<QTextEdit*>())
                                               asked += edit->toPlainText();
                                           Answer(question, step.answer);
                                       },
                                       [&](QDialog* offer) {
                                           offered = qobject_cast<LabConsultDlg*>(offer) != nullptr;
                                           Answer(offer, step.offer);
                                       }});
                const bool ended = EndsTheProgram([&] { way.close(window.get()); });
                const bool offerExpected = yes && kind.consults && step.consultation;
                const bool endExpected = yes && (!offerExpected || *step.offer);
                EXPECT_TRUE(asked.contains(QStringLiteral("Do you want to close Zuderaz Data Recovery?")))
                    << asked.toStdString();
                EXPECT_EQ(offered, offerExpected);
                EXPECT_TRUE(answers.m_unexpected.isEmpty())
                    << answers.m_unexpected.join(QLatin1Char(',')).toStdString();
                EXPECT_EQ(ended, endExpected);
                EXPECT_EQ(window->isVisible(), !endExpected);
            }
        }
    }
}

// The photo edition names itself in the question.
TEST_F(ImagingClose, PhotoEditionAsksWithItsOwnName)
{
    pApp.m_nEdition = 32;
    const std::unique_ptr<TaskWindowFrame> window = kKinds[3].make();
    QString asked;
    DialogAnswers answers({[&asked](QDialog* question) {
        for (const QTextEdit* edit : question->findChildren<QTextEdit*>())
            asked += edit->toPlainText();
        Answer(question, "NoButton");
    }});
    EXPECT_FALSE(EndsTheProgram([&] { QTest::mouseClick(window->m_pCloseButton, Qt::LeftButton); }));
    EXPECT_TRUE(asked.contains(QStringLiteral("Do you want to close Zuderaz Photo Recovery?"))) << asked.toStdString();
    EXPECT_TRUE(window->isVisible());
}

// While a worker is busy no window closes and none asks: the close is lost,
// the window and the program stay.
TEST_F(ImagingClose, ACloseWhileAWorkerIsBusyIsRefusedWithoutAQuestion)
{
    for (const WindowKind& kind : kKinds) {
        const std::unique_ptr<TaskWindowFrame> window = kind.make();
        for (const CloseWay& way : kWays) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            pApp.m_bThreadBusy = 1;
            DialogCatcher dialogs;
            EXPECT_FALSE(EndsTheProgram([&] { way.close(window.get()); }));
            EXPECT_TRUE(dialogs.m_shown.isEmpty()) << dialogs.m_shown.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(window->isVisible());
            pApp.m_bThreadBusy = 0;
        }
    }
}

// Create Image refuses the close while the program rebuilds the drive list,
// and asks again once the rebuild ended.
TEST_F(ImagingClose, CreateImageRefusesTheCloseWhileTheDriveListIsRebuilt)
{
    SplashHub hub;
    const std::unique_ptr<TaskWindowFrame> window = kKinds[0].make();
    emit hub.splash->WidgetDisable();
    ASSERT_EQ(pApp.m_bDriveListRefreshing, 1);
    for (const CloseWay& way : kWays) {
        SCOPED_TRACE(way.name);
        DialogCatcher dialogs;
        EXPECT_FALSE(EndsTheProgram([&] { way.close(window.get()); }));
        EXPECT_TRUE(dialogs.m_shown.isEmpty()) << dialogs.m_shown.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(window->isVisible());
    }
    emit hub.splash->IntimateToRefreshDrives();
    ASSERT_EQ(pApp.m_bDriveListRefreshing, 0);
    DialogCatcher dialogs;
    EXPECT_FALSE(EndsTheProgram([&] { QTest::mouseClick(window->m_pCloseButton, Qt::LeftButton); }));
    EXPECT_EQ(dialogs.m_shown, QStringList{QStringLiteral("ExtendedMessageDlg")});
    EXPECT_TRUE(window->isVisible());
}

// Image Created and Load Image refuse the close while their Back rebuilds the
// machine's drive list in place of the image's records (the rebuild held
// back here), and leave once it ended.
TEST_F(ImagingClose, ImagePagesRefuseTheCloseWhileBackRebuildsTheDriveList)
{
    const QString image = m_tree.Path(QStringLiteral("closing.dmg"));
    {
        tagDriveInfo source = SourceDiskRecord();
        pApp.m_pCurrentDrive = &source;
        CopyImage(image, 0, QFileInfo(ImagingSource()).size() / 512);
        pApp.m_pCurrentDrive = nullptr;
    }
    RememberImage(image);
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<TaskWindowFrame>()> open;
    } pages[] = {{"Image Created",
                  [&image] {
                      auto page = std::make_unique<ImageCreated>();
                      page->OpenImageFile(image);
                      page->show();
                      page->ShowImageList();
                      return std::unique_ptr<TaskWindowFrame>(std::move(page));
                  }},
                 {"Load Image", [] {
                      auto page = std::make_unique<LoadImageWindow>();
                      page->show();
                      page->GetImageList();
                      QTreeWidget* tree = page->m_pImageTree;
                      QTreeWidgetItem* row = tree->topLevelItem(0);
                      if (row)
                          QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                                            tree->visualItemRect(row).center());
                      return std::unique_ptr<TaskWindowFrame>(std::move(page));
                  }}};
    for (const auto& kind : pages) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<TaskWindowFrame> page = kind.open();
        QThread& rebuild = static_cast<ImageScanPage*>(page.get())->m_threadLoad;
        int back = 0;
        QObject::connect(page.get(), &TaskWindowFrame::OnGoBack, [&back] { ++back; });
        {
            QMutexLocker rebuildHeld(&DriveListBuildLock());
            QTest::mouseClick(page->m_pBackButton, Qt::LeftButton);
            ASSERT_TRUE(rebuild.isRunning());
            for (const CloseWay& way : kWays) {
                SCOPED_TRACE(way.name);
                DialogCatcher dialogs;
                EXPECT_FALSE(EndsTheProgram([&] { way.close(page.get()); }));
                EXPECT_TRUE(dialogs.m_shown.isEmpty()) << dialogs.m_shown.join(QLatin1Char(',')).toStdString();
                EXPECT_TRUE(page->isVisible());
            }
        }
        ASSERT_TRUE(WaitFor([&back] { return back == 1; }, 30000));
        EXPECT_FALSE(page->isVisible());
    }
}
