// Create Image's Advanced Settings as a person meets it: a volume chosen, the
// dialog opened, left by each way out; the choice stays, Next stays enabled,
// the fields show the volume's first and last sector, and the image made
// afterwards holds exactly the range shown.
#include "platform/DiskFacts.h"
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
#include <QLineEdit>
#include <QPushButton>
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

} // namespace

TEST_F(RegionDialog, EveryWayOutKeepsTheVolumeAndShowsItsLastSector)
{
    struct Way { const char* name; const char* start; const char* end; std::function<void(SelectRegionDlg*)> leave; };
    const auto closeButton = [](SelectRegionDlg* dialog) { QTest::mouseClick(dialog->CloseButton, Qt::LeftButton); };
    const Way ways[] = {
        {"Close", nullptr, nullptr, closeButton},
        {"Escape, then Close", nullptr, nullptr,
         [closeButton](SelectRegionDlg* dialog) {
             QTest::keyClick(dialog, Qt::Key_Escape);
             QTest::qWait(50);
             EXPECT_TRUE(dialog->isVisible()) << "Escape closed the dialog";
             closeButton(dialog);
         }},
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
        ChooseVolume(window);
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
