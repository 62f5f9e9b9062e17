// Create Image's Advanced Settings as a person meets it: a volume chosen, the
// dialog opened, left by each way out; the choice stays, Next stays enabled,
// the fields show the volume's first and last sector, and the image made
// afterwards holds exactly the range shown.
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/SelectRegionDlg.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"
#include "tests/recovery/imaging/ImagingWindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr long long kVolumeFirst = 2048;
constexpr long long kVolumeLast = 2048 + 81920 - 1;

class RegionDialog : public ImagingSourceWindows
{
};

void ChooseVolume(CreateImage& window)
{
    QTreeWidgetItem* volume = window.m_pDriveTree->topLevelItem(0)->child(0);
    window.m_pDriveTree->scrollToItem(volume);
    QTest::mouseClick(window.m_pDriveTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window.m_pDriveTree->visualItemRect(volume).center());
}

// The disk's row, then the volume's: the volume chosen anew, whole.
void ChooseVolumeAfresh(CreateImage& window)
{
    QTreeWidgetItem* disk = window.m_pDriveTree->topLevelItem(0);
    QTest::mouseClick(window.m_pDriveTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window.m_pDriveTree->visualItemRect(disk).center());
    ChooseVolume(window);
}

// Opens Advanced Settings, keeps the sectors it shows and, when `start` is
// given, sets the range to `start`..`end` before Close.
void RangeThroughAdvanced(CreateImage& window, QString* shownStart, QString* shownEnd, const char* start = nullptr,
                          const char* end = nullptr)
{
    AnswerNextModal([=](QDialog* dialog) {
        auto* region = qobject_cast<SelectRegionDlg*>(dialog);
        ASSERT_NE(region, nullptr);
        *shownStart = region->StartingSectorSpinBox->text();
        *shownEnd = region->EndingSectorSpinBox->text();
        if (start) {
            region->StartingSectorSpinBox->setText(QString::fromLatin1(start));
            region->EndingSectorSpinBox->setText(QString::fromLatin1(end));
        }
        QTest::mouseClick(region->CloseButton, Qt::LeftButton);
    });
    QTest::mouseClick(window.m_pAdvancedButton, Qt::LeftButton);
    QTest::qWait(50);
}

} // namespace

// A second click on the chosen row keeps the range set for it; choosing
// another row and coming back, or coming back from the imaging the window
// started, starts from the whole volume again.
TEST_F(RegionDialog, ClickingTheChosenRowAgainKeepsItsRange)
{
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    ChooseVolumeAfresh(window);
    QString start, end;
    RangeThroughAdvanced(window, &start, &end, "4096", "8191");
    ASSERT_EQ(pApp.m_nImageStartSector, 4096u);
    ASSERT_EQ(pApp.m_nImageEndSector, 8192u);

    ChooseVolume(window);
    EXPECT_EQ(pApp.m_nImageStartSector, 4096u) << "a second click on the row dropped its range";
    EXPECT_EQ(pApp.m_nImageEndSector, 8192u);
    EXPECT_TRUE(window.m_pCreateButton->isEnabled());
    RangeThroughAdvanced(window, &start, &end);
    EXPECT_EQ(start, QStringLiteral("4096"));
    EXPECT_EQ(end, QStringLiteral("8191"));
    EXPECT_EQ(pApp.m_nImageStartSector, 4096u);
    EXPECT_EQ(pApp.m_nImageEndSector, 8192u);
    Shot(QStringLiteral("create-image-same-row-keeps-range"));

    ChooseVolumeAfresh(window);
    EXPECT_EQ(pApp.m_nImageStartSector, static_cast<unsigned long long>(kVolumeFirst));
    EXPECT_EQ(pApp.m_nImageEndSector, static_cast<unsigned long long>(kVolumeLast + 1));
    RangeThroughAdvanced(window, &start, &end);
    EXPECT_EQ(start, QString::number(kVolumeFirst));
    EXPECT_EQ(end, QString::number(kVolumeLast));

    // Back from the progress window (a stopped or failed imaging): nothing
    // stays chosen, and the volume clicked again is whole.
    RangeThroughAdvanced(window, &start, &end, "4096", "8191");
    ASSERT_EQ(pApp.m_nImageStartSector, 4096u);
    window.hide();
    window.OnThisPage();
    EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
    EXPECT_FALSE(window.m_pCreateButton->isEnabled());
    EXPECT_FALSE(window.m_pAdvancedButton->isEnabled());
    ChooseVolume(window);
    EXPECT_EQ(pApp.m_nImageStartSector, static_cast<unsigned long long>(kVolumeFirst))
        << "the range of the run before was kept";
    EXPECT_EQ(pApp.m_nImageEndSector, static_cast<unsigned long long>(kVolumeLast + 1));
    RangeThroughAdvanced(window, &start, &end);
    EXPECT_EQ(start, QString::number(kVolumeFirst));
    EXPECT_EQ(end, QString::number(kVolumeLast));
}

TEST_F(RegionDialog, EveryWayOutKeepsTheVolumeAndShowsItsLastSector)
{
    struct Way { const char* name; const char* start; const char* end; std::function<void(SelectRegionDlg*)> leave; };
    const auto closeButton = [](SelectRegionDlg* dialog) { QTest::mouseClick(dialog->CloseButton, Qt::LeftButton); };
    const Way ways[] = {
        {"Close", nullptr, nullptr, closeButton},
        // Escape closes as the window manager's close does.
        {"Escape", nullptr, nullptr, [](SelectRegionDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"narrowed, Escape", "4096", "8191",
         [](SelectRegionDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"window manager", nullptr, nullptr, [](SelectRegionDlg* dialog) { dialog->close(); }},
        {"narrowed, Close", "4096", "8191", closeButton},
        {"narrowed, window manager", "4096", "8191", [](SelectRegionDlg* dialog) { dialog->close(); }},
        {"last sector only, Close", "83967", "83967", closeButton},
    };
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ChooseVolumeAfresh(window);
        const tagDriveInfo* chosen = pApp.m_pCurrentDrive;
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(window.m_pCreateButton->isEnabled());
        QString shownStart, shownEnd;
        bool closed = false;
        AnswerNextModal([&](QDialog* dialog) {
            auto* region = qobject_cast<SelectRegionDlg*>(dialog);
            ASSERT_NE(region, nullptr);
            shownStart = region->StartingSectorSpinBox->text();
            shownEnd = region->EndingSectorSpinBox->text();
            if (way.start) {
                region->StartingSectorSpinBox->setText(QString::fromLatin1(way.start));
                region->EndingSectorSpinBox->setText(QString::fromLatin1(way.end));
            }
            way.leave(region);
            closed = !region->isVisible();
        });
        QTest::mouseClick(window.m_pAdvancedButton, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_TRUE(closed);
        EXPECT_EQ(shownStart, QString::number(kVolumeFirst));
        EXPECT_EQ(shownEnd, QString::number(kVolumeLast)) << "the end shown is not the volume's last sector";
        EXPECT_EQ(pApp.m_pCurrentDrive, chosen) << "the choice was dropped";
        EXPECT_TRUE(window.m_pCreateButton->isEnabled());
        EXPECT_TRUE(window.m_pForwardButton->isEnabled());
        EXPECT_TRUE(window.m_pAdvancedButton->isEnabled());
        const long long start = way.start ? QByteArray(way.start).toLongLong() : kVolumeFirst;
        const long long last = way.end ? QByteArray(way.end).toLongLong() : kVolumeLast;
        EXPECT_EQ(pApp.m_nImageStartSector, static_cast<unsigned long long>(start));
        EXPECT_EQ(pApp.m_nImageEndSector, static_cast<unsigned long long>(last + 1));
    }

    // Next after a narrowed range: the image holds the sectors shown, the
    // last one included.
    ChooseVolume(window);
    AnswerNextModal([](QDialog* dialog) {
        auto* region = qobject_cast<SelectRegionDlg*>(dialog);
        ASSERT_NE(region, nullptr);
        region->StartingSectorSpinBox->setText(QStringLiteral("4096"));
        region->EndingSectorSpinBox->setText(QStringLiteral("8191"));
        QTest::mouseClick(region->CloseButton, Qt::LeftButton);
    });
    QTest::mouseClick(window.m_pAdvancedButton, Qt::LeftButton);
    const QString destination = m_tree.Path(QStringLiteral("narrow"));
    QString message;
    AnswerImageDestination(destination, &message);
    QTest::mouseClick(window.m_pCreateButton, Qt::LeftButton);
    ASSERT_NE(window.m_pCreatingImage, nullptr);
    CreatingImage* progress = window.m_pCreatingImage;
    QString startShown, endShown;
    QObject::connect(progress, &CreatingImage::ImageCreatedShown, [&](QWidget*) {
        startShown = progress->m_pStartSectorValue->text();
        endShown = progress->m_pEndSectorValue->text();
    });
    QElapsedTimer timer;
    timer.start();
    while (message.isEmpty() && timer.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_TRUE(message.contains(QStringLiteral("Image Created Successfully."))) << message.toStdString();
    // The progress window names the same first and last sector.
    EXPECT_EQ(startShown, QStringLiteral(" : 4096"));
    EXPECT_EQ(endShown, QStringLiteral(" : 8191"));
    const QString image = destination + QStringLiteral(".dmg");
    EXPECT_EQ(QFileInfo(image).size(), 4096 * 512LL + 565);
    EXPECT_TRUE(SameBytes(ImagingSource(), 4096 * 512LL, image, 4096 * 512LL));
    EXPECT_EQ(TrailerByScript(image).value("count"), QStringLiteral("4096"));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("ImageCreated"))
            top->deleteLater();
    }
    QTest::qWait(50);
    delete window.m_pCreatingImage;
}

// Numbers typed into the fields, key by key as a person types them over the
// selected text: each stays as typed. An end below the start is refused with
// the dialog's message as soon as the field is left, or at Close, and the
// whole volume is taken.
TEST_F(RegionDialog, TypedSectorsStayAsTypedAndAnEndBelowTheStartIsRefused)
{
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        bool leaveByTab;      // the end field is left with Tab before Close
        bool refused;
    };
    const Case cases[] = {
        {"typed range, Close", "4096", "4999", false, false},
        {"typed range, Tab, Close", "4096", "4999", true, false},
        {"end below start, Tab", "20000", "4999", true, true},
        {"end below start, Close", "20000", "4999", false, true},
    };
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disk's row, then the volume's: each case starts from the whole volume.
        QTreeWidgetItem* disk = window.m_pDriveTree->topLevelItem(0);
        QTest::mouseClick(window.m_pDriveTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          window.m_pDriveTree->visualItemRect(disk).center());
        ChooseVolume(window);
        QString startShown, endShown, message, afterLeaving;
        bool closed = false;
        AnswerNextModal([&](QDialog* dialog) {
            auto* region = qobject_cast<SelectRegionDlg*>(dialog);
            ASSERT_NE(region, nullptr);
            // Keys go where a person's do only in the active window.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(region));
            region->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(region));
            const auto type = [](QLineEdit* field, const char* text) {
                QTest::mouseClick(field, Qt::LeftButton);
                field->selectAll();
                QTest::keyClicks(field, QLatin1String(text));
            };
            type(region->StartingSectorSpinBox, c.start);
            type(region->EndingSectorSpinBox, c.end);
            startShown = region->StartingSectorSpinBox->text();
            endShown = region->EndingSectorSpinBox->text();
            Shot(QStringLiteral("region-typed"));
            // Any message over the dialog is read and closed.
            QTimer messages;
            QObject::connect(&messages, &QTimer::timeout, [&] {
                auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!shown || shown == region || !shown->isVisible())
                    return;
                for (const QTextEdit* edit : shown->findChildren<QTextEdit*>())
                    message += edit->toPlainText();
                shown->done(QDialog::Rejected);
            });
            messages.start(10);
            if (c.leaveByTab) {
                // The field loses the focus, as Tab or a click elsewhere
                // takes it (sent as the window system sends it: a window
                // without a window manager is not always made active).
                QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(region->EndingSectorSpinBox, &leave);
                QTest::qWait(50);
                afterLeaving = message;
            }
            QTest::mouseClick(region->CloseButton, Qt::LeftButton);
            QTest::qWait(50);
            if (region->isVisible())
                QTest::mouseClick(region->CloseButton, Qt::LeftButton);
            closed = !region->isVisible();
        });
        QTest::mouseClick(window.m_pAdvancedButton, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_TRUE(closed);
        EXPECT_EQ(startShown, QLatin1String(c.start));
        EXPECT_EQ(endShown, QLatin1String(c.end));
        EXPECT_EQ(message.contains(QLatin1String("Invalid range selected.")), c.refused) << message.toStdString();
        if (c.refused && c.leaveByTab) {
            EXPECT_FALSE(afterLeaving.isEmpty()) << "leaving the field refused nothing";
        }
        const long long start = c.refused ? kVolumeFirst : QByteArray(c.start).toLongLong();
        const long long last = c.refused ? kVolumeLast : QByteArray(c.end).toLongLong();
        EXPECT_EQ(pApp.m_nImageStartSector, static_cast<unsigned long long>(start));
        EXPECT_EQ(pApp.m_nImageEndSector, static_cast<unsigned long long>(last + 1));
    }
}
