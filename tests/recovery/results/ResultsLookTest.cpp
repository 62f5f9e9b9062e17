// The results window as a person reads it, in every language with the
// program's own catalogues: dates, types and captions whole, the tool bar's
// pictures marked, the search field and the title legible, the thumbnail
// slider beside the preview switch rather than under it.
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/results/EntryDate.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/Switches.h"
#include "tests/support/CompletionDialog.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QScrollBar>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>

namespace {

const LanguageType kLanguages[] = {LanguageEnglish, LanguageGerman,   LanguageFrench, LanguageItalian,
                                   LanguageSpanish, LanguageJapanese, LanguageChinese};

std::unique_ptr<ScanResults> ShownWindow()
{
    auto window = std::make_unique<ScanResults>();
    window->show();
    QApplication::processEvents();
    return window;
}

QRect InWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

double Luminance(QColor colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The contrast ratio of two colours (1 for equal, 21 for black on white).
double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels inside the picture (two pixels in from its edge) that stand apart
// from its most common colour: the drawn mark.
int MarkPixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            ++counts[image.pixel(x, y)];
    QRgb fill = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(fill))
            fill = it.key();
    int mark = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qGray(p) - qGray(fill)) > 40)
                ++mark;
        }
    return mark;
}

} // namespace

TEST(ResultsLook, TextsWholeInEveryLanguage)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    for (LanguageType language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        CatalogueLanguage catalogue(language);
        const auto window = ShownWindow();
        const ScanResults& w = *window;

        // Every date a row can hold, late in the month and in the afternoon.
        const QFontMetrics rows(EntryRow::Font());
        for (int month = 1; month <= 12; ++month) {
            const QString date = EntryDate::Text(QDateTime(QDate(2026, month, 28), QTime(23, 59)),
                                                 language == LanguageJapanese);
            for (int column : {RightColumn::Created, RightColumn::Modified})
                EXPECT_GE(w.m_treeRight->columnWidth(column), rows.horizontalAdvance(date)) << date.toStdString();
        }
        for (const QString& type : EntryRow::TypeTexts())
            EXPECT_GE(w.m_treeRight->columnWidth(RightColumn::Type), rows.horizontalAdvance(type))
                << type.toStdString();
        // Header texts whole; the last column stretches over what is left, which
        // may leave no room for the sort arrow beside its text.
        for (int column : {RightColumn::Type, RightColumn::Created})
            EXPECT_GE(w.m_treeRight->columnWidth(column), w.m_treeRight->header()->sectionSizeHint(column)) << column;
        const QTreeWidgetItem* header = w.m_treeRight->headerItem();
        EXPECT_GE(w.m_treeRight->columnWidth(RightColumn::Modified),
                  QFontMetrics(header->font(RightColumn::Modified)).horizontalAdvance(header->text(RightColumn::Modified)));

        // Buttons and labels of the panes.
        for (const QWidget* widget : {static_cast<const QWidget*>(w.m_btnClassicList),
                                      static_cast<const QWidget*>(w.m_btnFileList),
                                      static_cast<const QWidget*>(w.m_btnDeletedList),
                                      static_cast<const QWidget*>(w.m_btnRunDeepScan),
                                      static_cast<const QWidget*>(w.DeepScanButton)}) {
            const QString text = qobject_cast<const QPushButton*>(widget)->text();
            EXPECT_TRUE(ShowsWhole(widget, text)) << text.toStdString();
        }
        EXPECT_TRUE(ShowsWhole(w.m_lblRun, w.m_lblRun->text()));
        // The heading's lines all show.
        EXPECT_GE(w.m_lblHeading->height(), w.m_lblHeading->heightForWidth(w.m_lblHeading->width()));
        EXPECT_TRUE(ShowsWhole(w.m_lblTurnOnPreview, w.m_lblTurnOnPreview->text()))
            << w.m_lblTurnOnPreview->text().toStdString();

        // The heading through a scan, the preview switched off and on, with
        // each of its texts: all its lines show, clear of the figures below.
        ScanResults& scanning = *window;
        const auto headingWhole = [&w](const char* state) {
            SCOPED_TRACE(state);
            QApplication::processEvents();
            const QLabel* heading = w.m_lblHeading;
            EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
            EXPECT_FALSE(InWindow(heading, &w).intersects(InWindow(w.m_frmScanProgress, &w)))
                << "heading " << heading->height() << " high at " << InWindow(heading, &w).y() << ", figures at "
                << InWindow(w.m_frmScanProgress, &w).y();
        };
        pApp.m_bThreadBusy = 1;
        for (int preview : {0, 100}) {
            const bool on = preview != 0;
            scanning.m_swPreview->setValue(preview);
            scanning.OnSetSliderImage();
            headingWhole(on ? "preview on" : "preview off");
            scanning.OnPhaseMsgStart(1);
            headingWhole(on ? "preview on, phase 1" : "preview off, phase 1");
            scanning.OnPhaseMsgStart(2);
            headingWhole(on ? "preview on, phase 2" : "preview off, phase 2");
            scanning.OnPhaseMsgEnd();
            headingWhole(on ? "preview on, files" : "preview off, files");
        }
        pApp.m_bThreadBusy = 0;

        // The list buttons, as the results show them: side by side within the
        // left pane, none over another, and the right pane as wide as ever.
        scanning.m_frmLeftPane->show();
        for (QPushButton* button : {scanning.m_btnClassicList, scanning.m_btnFileList, scanning.m_btnDeletedList})
            button->show();
        QApplication::processEvents();
        const QRect pane = InWindow(w.m_frmLeftPane, &w);
        QRect before;
        for (const QPushButton* button : {w.m_btnClassicList, w.m_btnFileList, w.m_btnDeletedList}) {
            const QRect place = InWindow(button, &w);
            EXPECT_TRUE(pane.contains(place)) << button->text().toStdString() << " at " << place.x() << ".."
                                              << place.right() << ", pane to " << pane.right();
            EXPECT_FALSE(place.intersects(before)) << button->text().toStdString();
            before = place;
        }
        // The window keeps the drive page's width; the right pane gives the
        // list buttons their room (how the panes share it at the programs'
        // font resolution: ResultsLayoutTest).
        EXPECT_EQ(w.width(), 960);
    }
}

// The summary a finished scan shows, in every language: its title on one
// line, the counts and the advice whole, however long the numbers grow.
TEST(ResultsLook, CompletionSummaryWholeInEveryLanguage)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    for (LanguageType language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        CatalogueLanguage catalogue(language);
        const auto window = ShownWindow();
        new QTreeWidgetItem(window->m_treeLeft, QStringList{QStringLiteral("Untitled Volume With A Long Name")});
        pApp.m_nFilesFound = 1234567;
        pApp.m_nBytesFound = 987654321098ULL;
        pApp.m_bScanInfoLoaded = 0;
        pApp.m_bDeepScan = 0;
        window->OnCompleteProcess();
        MsgInfoDlg* summary = CompletionDialog();
        ASSERT_NE(summary, nullptr);
        QApplication::processEvents();
        const QRect inside = summary->rect();
        const QString title = summary->ScanCompleteLabel->text();
        EXPECT_EQ(title.contains(QStringLiteral("Scanning Completed Successfully!")), language == LanguageEnglish)
            << title.toStdString();
        EXPECT_GE(summary->ScanCompleteLabel->width(), summary->ScanCompleteLabel->sizeHint().width());
        for (const QLabel* label : {summary->DataFoundLabel, summary->DeepScanInfoLabel}) {
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
        // Nothing reaches past the dialog or over another text.
        for (const QWidget* widget : {static_cast<const QWidget*>(summary->ScanCompleteLabel),
                                      static_cast<const QWidget*>(summary->DataFoundLabel),
                                      static_cast<const QWidget*>(summary->DeepScanInfoLabel),
                                      static_cast<const QWidget*>(summary->CloseButton)})
            EXPECT_TRUE(inside.contains(QRect(widget->mapTo(summary, QPoint(0, 0)), widget->size()))) << widget->objectName().toStdString();
        const QLabel* found = summary->DataFoundLabel;
        EXPECT_LE(found->y() + found->heightForWidth(found->width()), summary->CloseButton->y());
        EXPECT_LE(summary->CloseButton->geometry().bottom(), summary->DeepScanInfoLabel->y());
        const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR");
        if (!shots.isEmpty() && (language == LanguageGerman || language == LanguageJapanese || language == LanguageEnglish)) {
            QTest::qWait(500);
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                         shots + QStringLiteral("/hW-completion-") + LanguageCode(language) + QStringLiteral(".png")});
        }
        summary->close();
    }
    pApp.m_nFilesFound = 0;
    pApp.m_nBytesFound = 0;
}

// What a failing disk leaves to tell, at the end of a scan and of a save:
// however long the list of paths, the dialog fits the screen, its button can
// be reached, and the text that does not fit scrolls.
TEST(ResultsLook, LongReportsFitTheScreenAndScroll)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    const auto paths = [](const QString& stem, int n) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << QStringLiteral("/Users/someone/Documents/Projects/%1 %2/Chapters/Drafts/Pictures/picture-%2.jpg")
                        .arg(stem).arg(i);
        return list;
    };
    const auto window = ShownWindow();
    const QRect screen = window->screen()->availableGeometry();
    struct Case
    {
        const char* name;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"scan finished",
         [&] {
             new QTreeWidgetItem(window->m_treeLeft, QStringList{QStringLiteral("Untitled")});
             pApp.m_nFilesFound = 1234;
             pApp.m_nBytesFound = 987654321;
             pApp.m_bScanInfoLoaded = 0;
             pApp.m_bDeepScan = 0;
             pApp.m_unreadableFolders = paths(QStringLiteral("Folder"), 12);
             ScanUnreadableSectors().clear();
             for (int i = 0; i < 12; ++i)
                 ScanUnreadableSectors() << QStringLiteral("%1-%2").arg(1000000 + 40 * i).arg(1000000 + 40 * i + 7);
             window->OnCompleteProcess();
         }},
        {"save stopped",
         [&] {
             SavingReport report;
             report.stop = SavingReport::Stop::SourceLost;
             report.saved = 40;
             report.failed = 10;
             report.cutPaths = paths(QStringLiteral("Cut"), 10);
             report.withZeros = 5;
             report.withZerosPaths = paths(QStringLiteral("Zeros"), 5);
             report.unreadableSectors = 77;
             report.notSaved = 3;
             pApp.ShowMessage(2, QStringLiteral("Saving stopped."), ScanResults::SavingSummary(report));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRect dialogPlace, buttonPlace;
        int scrollRange = -1;
        bool answered = false;
        const auto look = [&](QDialog* dialog) {
            QTest::qWait(50);
            dialogPlace = dialog->frameGeometry();
            QPushButton* ok = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible() && (button->text() == QStringLiteral("OK")))
                    ok = button;
            ASSERT_NE(ok, nullptr);
            buttonPlace = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            for (QAbstractScrollArea* area : dialog->findChildren<QAbstractScrollArea*>())
                if (area->isVisible())
                    scrollRange = std::max(scrollRange, area->verticalScrollBar()->maximum());
            const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR");
            if (!shots.isEmpty())
                QProcess::execute(QStringLiteral("import"),
                                  {QStringLiteral("-window"), QStringLiteral("root"),
                                   shots + QStringLiteral("/long-report-") + QString::fromLatin1(c.name).replace(' ', '-')
                                       + QStringLiteral(".png")});
            answered = true;
            QTest::mouseClick(ok, Qt::LeftButton);
        };
        AnswerNextModal(look);
        c.show();
        QElapsedTimer timer;
        timer.start();
        while (!answered && timer.elapsed() < 10000)
            QTest::qWait(20);
        ASSERT_TRUE(answered);
        EXPECT_LE(dialogPlace.height(), screen.height());
        EXPECT_TRUE(screen.contains(buttonPlace)) << "OK at " << buttonPlace.y() << ".." << buttonPlace.bottom()
                                                   << ", screen to " << screen.bottom();
        EXPECT_GT(scrollRange, 0) << "the text that does not fit does not scroll";
    }
    pApp.m_unreadableFolders.clear();
    ScanUnreadableSectors().clear();
    pApp.m_nFilesFound = 0;
    pApp.m_nBytesFound = 0;
}

TEST(ResultsLook, ToolBarAndTitleLegible)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    const auto window = ShownWindow();
    const ScanResults& w = *window;

    // Each view button shows its mark.
    for (QPushButton* button : {w.m_btnIconView, w.m_btnDetailsView, w.m_btnListView, w.m_btnCoverFlowView})
        EXPECT_GE(MarkPixels(button->grab().toImage()), 6) << button->objectName().toStdString();

    // The search field is dark throughout, as its text box is, with no white box beside the text.
    const QImage search = w.m_searchBox->grab().toImage();
    int light = 0, inner = 0;
    for (int y = 3; y < search.height() - 3; ++y)
        for (int x = 3; x < search.width() - 3; ++x, ++inner)
            light += qGray(search.pixel(x, y)) > 200;
    EXPECT_LT(light, inner / 20);

    // The title stands out from its strip.
    const QImage strip = w.m_lblTitleStrip->grab().toImage();
    const QColor behind = strip.pixelColor(4, InWindow(w.m_lblTitle, w.m_lblTitleStrip).center().y());
    EXPECT_GE(Contrast(w.m_lblTitle->palette().color(QPalette::WindowText), behind), 3.0);
}

TEST(ResultsLook, ThumbnailSliderBesideThePreviewSwitch)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    for (LanguageType language : {LanguageEnglish, LanguageGerman}) {
        CatalogueLanguage catalogue(language);
        const auto window = ShownWindow();
        const ScanResults& w = *window;
        // The thumbnail view shows its slider.
        w.m_sldThumbSize->show();
        QApplication::processEvents();
        const QRect slider = InWindow(w.m_sldThumbSize, &w);
        EXPECT_FALSE(slider.intersects(InWindow(w.m_lblPreviewSwitchBase, &w)));
        EXPECT_FALSE(slider.intersects(InWindow(w.m_lblTurnOnPreview, &w)));
        EXPECT_TRUE(InWindow(w.m_frmPreviewBar, &w).contains(slider));
    }
}
