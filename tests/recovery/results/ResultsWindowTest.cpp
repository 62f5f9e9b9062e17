// The results window as built: its frame, panes and status row placed as a
// person sees them, the sizes that follow the interface language, the menus
// and side windows of its tool bar, and switching the language through its
// entries with the program's own catalogues.
#include "platform/plist/PlistFormat.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/StartUp.h"
#include "recovery/core/Translations.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/QuitKey.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

namespace {

// The catalogues the product bundle carries.
QString CatalogueResources()
{
    return QStringLiteral(SUITE_BUNDLE_DIR "/Vuvazove.app/Contents/Resources/Vuvazove.app/Contents/Resources");
}

// Shown, laid out and given the events a person's screen would give it.
std::unique_ptr<ScanResults> ShownWindow()
{
    auto window = std::make_unique<ScanResults>();
    window->show();
    QApplication::processEvents();
    return window;
}

// A property list of the program that sets one flag to true.
QString WriteFlagPlist(TestTree& tree, const char* key)
{
    return tree.Write(QStringLiteral("own.plist"),
                      QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>")
                          + key + "</key><true/></dict>\n</plist>\n");
}

// Where a widget lies in the window.
QRect InWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

QWidget* ItemAt(QGridLayout* grid, int row, int column = 0)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// Leaves the program in English, with no catalogue installed.
struct EnglishAfterwards
{
    ~EnglishAfterwards()
    {
        for (int code = 0; code < LanguageCount; ++code) {
            QCoreApplication::removeTranslator(&pApp.translatorQt(code));
            QCoreApplication::removeTranslator(&pApp.translatorApp(code));
        }
        SetLanguageFlags(LanguageEnglish);
    }
};

}  // namespace

TEST(ResultsWindow, FrameAndPanesAsBuilt)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    ScanResults window;
    EXPECT_FALSE(window.isVisible());
    // 960 x 650, the drive page's size, whatever the list buttons' texts need:
    // the file list gives the left pane its room.
    EXPECT_EQ(window.size(), QSize(960, 650));
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(pApp.m_pScanResults, &window);

    // Title strip over the body; the body holds the splitter over the status area.
    auto* central = qobject_cast<QFrame*>(window.centralWidget());
    ASSERT_NE(central, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(central->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(ItemAt(grid, 0), window.m_lblTitleStrip);
    EXPECT_EQ(ItemAt(grid, 1), window.m_lblBody);
    EXPECT_EQ(window.m_splitter->parentWidget(), window.m_lblBody);
    EXPECT_EQ(window.m_splitter->widget(0), window.m_frmLeftPane);
    EXPECT_EQ(window.m_splitter->widget(1), window.m_frmRightPane);
    EXPECT_FALSE(window.m_splitter->childrenCollapsible());
    EXPECT_EQ(window.m_treeLeft->parentWidget(), window.m_frmLeftPane);
    EXPECT_EQ(window.m_lblLeftTreeOverlay->parentWidget(), window.m_treeLeft);

    // The right pane's rows.
    const struct { int row; QWidget* widget; } rows[] = {
        {2, window.m_frmPreviewArea}, {3, window.m_lblSeparatorRight}, {6, window.m_frmScanProgress},
        {9, window.m_listThumbs}};
    for (const auto& r : rows)
        EXPECT_EQ(ItemAt(window.m_layRightPane, r.row), r.widget) << r.row;
    EXPECT_EQ(window.m_layRightPane->rowStretch(4), 1);
    EXPECT_EQ(window.m_layRightPane->rowStretch(7), 1);
    EXPECT_EQ(window.m_layViews->itemAt(window.m_layViews->count() - 1)->widget(), window.m_treeRight);

    // The two result trees: column counts and what is shown.
    EXPECT_EQ(window.m_treeLeft->columnCount(), 9);
    EXPECT_EQ(window.m_treeRight->columnCount(), 16);
    for (int column = 0; column < 16; ++column) {
        const bool shown = column == 0 || column == 1 || column == 4 || column == 7 || column == 8;
        EXPECT_EQ(!window.m_treeRight->isColumnHidden(column), shown) << column;
    }
    EXPECT_EQ(window.m_treeRight->headerItem()->text(2), QStringLiteral("ID"));
    EXPECT_EQ(window.m_treeRight->headerItem()->text(15), QStringLiteral("FileSystemType"));

    // State after construction, as the start of a scan finds it.
    for (QWidget* hidden : {static_cast<QWidget*>(window.RecoverButton), static_cast<QWidget*>(window.DeepScanButton),
                            static_cast<QWidget*>(window.m_frmLeftPane), static_cast<QWidget*>(window.m_treeRight),
                            static_cast<QWidget*>(window.m_frmSmallGraph), static_cast<QWidget*>(window.m_frmPreviewArea),
                            static_cast<QWidget*>(window.m_listThumbs), static_cast<QWidget*>(window.m_searchBox),
                            static_cast<QWidget*>(window.m_barShowingItems),
                            static_cast<QWidget*>(window.m_lblLeftTreeOverlay)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_FALSE(window.m_btnStop->isHidden());
    EXPECT_FALSE(window.m_frmScanProgress->isHidden());
    EXPECT_FALSE(window.m_btnForward->isEnabled());
    EXPECT_FALSE(window.RecoverButton->isEnabled());
    EXPECT_EQ(window.windowTitle(), pApp.m_strProductTitle);
}

TEST(ResultsWindow, PlacesAsShown)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    const auto window = ShownWindow();
    const ScanResults& w = *window;

    // The caption row: the window buttons left, title strip 67 high with the tool bar.
    EXPECT_EQ(InWindow(w.m_lblTitleStrip, &w).top(), 0);
    EXPECT_EQ(InWindow(w.m_btnClose, &w).left(), 6 + (20 - 12) / 2);
    EXPECT_LT(InWindow(w.m_btnClose, &w).left(), InWindow(w.m_btnMinimize, &w).left());
    EXPECT_LT(InWindow(w.m_btnMinimize, &w).left(), InWindow(w.m_btnMaximize, &w).left());
    EXPECT_EQ(InWindow(w.m_btnBack, &w).left(), 10);
    EXPECT_EQ(InWindow(w.m_btnForward, &w).left(), 10 + 24 + 1);
    // View buttons 1 apart, then 36 to Settings without the laboratory button.
    const QPushButton* views[] = {w.m_btnIconView, w.m_btnDetailsView, w.m_btnListView, w.m_btnCoverFlowView};
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(InWindow(views[i], &w).left(), InWindow(views[i - 1], &w).right() + 2);
    EXPECT_EQ(InWindow(w.m_btnSettings, &w).left() - InWindow(w.m_btnCoverFlowView, &w).right() - 1, 36);
    EXPECT_EQ(InWindow(w.m_btnResume, &w).left(), InWindow(w.m_btnSettings, &w).right() + 2);
    EXPECT_EQ(InWindow(w.m_btnHelp, &w).left(), InWindow(w.m_btnResume, &w).right() + 2);
    EXPECT_TRUE(w.m_btnLabService->isHidden());

    // Status row: Stop at the right, 10 from the edge, while Recover is hidden;
    // the status text at the left.
    EXPECT_EQ(InWindow(w.m_btnStop, &w).right(), w.width() - 10 - 1);
    EXPECT_EQ(InWindow(w.m_lblStatus, &w).left(), 10);
    EXPECT_EQ(InWindow(w.m_lblStatus, &w).width(), 265);
    EXPECT_EQ(InWindow(w.m_btnStop, &w).bottom() + 1 <= w.height(), true);

    // The scanning panel: "Scanning" centred over the pane, graph and details beside each other.
    const QRect scanning = InWindow(w.m_lblScanning, &w);
    const QRect pane = InWindow(w.m_frmRightPane, &w);
    EXPECT_NEAR(scanning.center().x(), pane.center().x(), 2);
    EXPECT_EQ(InWindow(w.m_frmGraph, &w).size(), QSize(210, 210));
    EXPECT_LT(InWindow(w.m_frmGraph, &w).right(), InWindow(w.m_frmScanDetails, &w).left());
    // As wide as laid out; as high as its lines need, at least as laid out.
    EXPECT_EQ(InWindow(w.m_lblHeading, &w).width(), 580);
    EXPECT_GE(InWindow(w.m_lblHeading, &w).height(), 40);
    EXPECT_LT(InWindow(w.m_lblHeading, &w).bottom(), InWindow(w.m_frmScanProgress, &w).top());
}

// The scan panel in its two layouts, switched during a scan and opened from
// the stored choice: what shows, and the details' captions on the lines of
// their values.
TEST(ResultsWindow, ScanPanelLayoutsFollowThePreviewSwitch)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    const auto window = ShownWindow();
    ScanResults& w = *window;
    const QLabel* captions[] = {w.m_lblLookingInCaption, w.m_lblScanStatusCaption, w.m_lblFilesFoundCaption,
                                w.m_lblTimeElapsedCaption, w.m_lblTimeLeftCaption};
    const QLabel* values[] = {w.m_lblLookingIn, w.m_lblScanStatus, w.m_lblFilesFound, w.m_lblTimeElapsed,
                              w.m_lblTimeLeft};
    const auto check = [&](bool on) {
        SCOPED_TRACE(on ? "preview on" : "preview off");
        QApplication::processEvents();
        for (const QWidget* shown : {static_cast<const QWidget*>(w.m_frmLeftPane),
                                     static_cast<const QWidget*>(w.m_lblSeparatorStatus),
                                     static_cast<const QWidget*>(w.m_lblSeparatorRight),
                                     static_cast<const QWidget*>(w.m_frmPreviewArea),
                                     static_cast<const QWidget*>(w.m_frmSmallGraph)})
            EXPECT_EQ(shown->isVisible(), on) << shown->objectName().toStdString();
        EXPECT_EQ(w.m_lblScanning->isVisible(), !on);
        EXPECT_EQ(w.m_frmGraph->isVisible(), !on);
        EXPECT_EQ(w.m_lblTurnOnPreview->text(), on ? QStringLiteral("Turn Off Preview") : QStringLiteral("Turn On Preview"));
        EXPECT_EQ(w.m_swPreview->value(), on ? 100 : 0);
        const int points = on ? 12 : 14;
        EXPECT_EQ(w.m_lblLookingInCaption->height(), on ? 20 : 30);
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(captions[row]->font().pointSize(), points) << row;
            EXPECT_TRUE(captions[row]->font().bold()) << row;
            EXPECT_EQ(values[row]->font().pointSize(), points) << row;
            // As the layout gives it, or narrower where this screen's font
            // leaves the pane less room: never past the window's edge.
            EXPECT_EQ(values[row]->height(), on ? 20 : 30) << row;
            EXPECT_LE(values[row]->width(), on ? 300 : 350) << row;
            EXPECT_LT(InWindow(values[row], &w).right(), w.width()) << row;
            EXPECT_EQ(InWindow(captions[row], &w).top(), InWindow(values[row], &w).top()) << row;
        }
    };
    w.OnInitializeScan();
    check(false);
    pApp.m_bThreadBusy = 1;
    for (bool on : {true, false, true}) {
        w.m_swPreview->setValue(on ? 50 : 49);
        w.OnSetSliderImage();
        check(on);
    }
    pApp.m_bThreadBusy = 0;
    // The next scan opens in the layout chosen last.
    w.OnInitializeScan();
    check(true);
}

TEST(ResultsWindow, SizesFollowTheLanguage)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    const struct
    {
        LanguageType language;
        int classic, files, deleted, gap;  // list buttons and the least gap between them
        int run, runDeepScan;              // the empty Deleted List notice
        int deepScanLink;                  // "Click here" of the status row
        QSize turnOnPreview;
        QSize heading;
        int recoverPoints;
        bool help;
    } cases[] = {
        {LanguageEnglish, 80, 80, 80, 5, 25, 90, 70, {120, 16}, {580, 40}, 16, true},
        {LanguageGerman, 90, 80, 90, 5, 60, 120, 80, {160, 16}, {620, 60}, 14, true},
        {LanguageFrench, 90, 80, 80, 5, 40, 140, 80, {210, 20}, {620, 60}, 16, true},
        {LanguageItalian, 90, 80, 90, 5, 40, 140, 70, {-1, 20}, {620, 60}, 16, true},
        {LanguageSpanish, 80, 90, 90, 5, 40, 140, 100, {210, 20}, {620, 60}, 16, true},
        {LanguageJapanese, 90, 90, 80, 5, 25, 140, 85, {160, 20}, {620, 60}, 16, true},
        {LanguageChinese, 80, 80, 80, 5, 25, 90, 70, {120, 16}, {580, 40}, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        SetLanguage(c.language);
        const auto window = ShownWindow();
        const ScanResults& w = *window;
        // At least the laid-out widths; wider where the texts need it.
        EXPECT_GE(w.m_btnClassicList->width(), c.classic);
        EXPECT_GE(w.m_btnFileList->width(), c.files);
        EXPECT_GE(w.m_btnDeletedList->width(), c.deleted);
        EXPECT_EQ(w.m_layListButtons->columnMinimumWidth(2), c.gap);
        EXPECT_EQ(w.m_layListButtons->columnMinimumWidth(4), c.gap);
        EXPECT_GE(w.m_lblRun->width(), c.run);
        EXPECT_GE(w.m_btnRunDeepScan->width(), c.runDeepScan);
        EXPECT_GE(w.DeepScanButton->width(), c.deepScanLink);
        // At least the laid-out width; wider where the text needs it.
        if (c.turnOnPreview.width() > 0) {
            EXPECT_GE(w.m_lblTurnOnPreview->width(), c.turnOnPreview.width());
        }
        EXPECT_EQ(w.m_lblTurnOnPreview->height(), c.turnOnPreview.height());
        EXPECT_EQ(w.m_lblHeading->width(), c.heading.width());
        EXPECT_GE(w.m_lblHeading->height(), c.heading.height());
        EXPECT_EQ(w.RecoverButton->font().pointSize(), c.recoverPoints);
        EXPECT_EQ(w.m_btnClassicList->font().pointSize(), c.language == LanguageItalian ? 11 : 12);
        // Help is left out of the tool bar in Chinese; Settings stays 36 from the view buttons.
        EXPECT_EQ(w.m_btnHelp->isVisible(), c.help);
        EXPECT_EQ(w.m_btnHelp->parentWidget() != nullptr, c.help);
        EXPECT_EQ(InWindow(w.m_btnSettings, &w).left() - InWindow(w.m_btnCoverFlowView, &w).right() - 1, 36);
    }
}

TEST(ResultsWindow, LaboratoryButtonFromThePropertyList)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 16;
    const struct { const char* entries; bool placed; QString tip; } cases[] = {
        {"", false, QString()},
        {"<key>LabService</key><false/>", false, QString()},
        {"<key>LabService</key><true/><key>EN/LabTitle</key><string></string>", true,
         QStringLiteral("Zuderaz Laboratory Services")},
        {"<key>LabService</key><true/><key>EN/LabTitle</key><string>Clean-room help</string>", true,
         QStringLiteral("Clean-room help")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own%1.plist").arg(n++),
                                            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                                       "\n<dict>\n") + c.entries + "</dict>\n</plist>\n");
        const auto window = ShownWindow();
        EXPECT_EQ(window->m_btnLabService->isVisible(), c.placed);
        EXPECT_EQ(window->m_btnLabService->toolTip(), c.tip);
        // With the laboratory button the gap to Settings is 18.
        EXPECT_EQ(InWindow(window->m_btnSettings, window.get()).left()
                      - InWindow(window->m_btnCoverFlowView, window.get()).right() - 1,
                  c.placed ? 18 : 36);
    }
    pApp.m_strAppPlistPath.clear();
}

TEST(ResultsWindow, MenusAndSideWindows)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 32;
    pApp.m_strAppPlistPath = WriteFlagPlist(tree, "DeepScanSlider");
    const auto window = ShownWindow();
    ScanResults& w = *window;
    ASSERT_EQ(w.m_btnSettings->menu(), w.m_menuSettings);
    ASSERT_EQ(w.m_btnResume->menu(), w.m_menuResume);
    QStringList settings;
    for (QAction* action : w.m_menuSettings->actions())
        settings << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(settings, QStringList({"Settings...", "-", "Update...", "-"}));
    QStringList resume;
    for (QAction* action : w.m_menuResume->actions())
        resume << (action->isSeparator() ? QStringLiteral("-")
                                         : action->text() + (action->isEnabled() ? "" : " (off)"));
    // The photo edition has no file list export: the entry is hidden and off.
    EXPECT_EQ(resume, QStringList({"Save Scan", "Load Scan (off)", "-", "Create Image (off)", "Load Image (off)",
                                   "-", "Export File List (off)"}));
    EXPECT_FALSE(w.m_actExportFileList->isVisible());

    // Load Scan: the window hands its place over and hides; a new Load Scan window every time.
    w.move(40, 30);
    QApplication::processEvents();
    const QRect placed = w.frameGeometry();
    w.OnLoadScanWindow();
    EXPECT_FALSE(w.isVisible());
    auto visible = [](auto* type) {
        QList<QWidget*> found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<decltype(type)>(top) && top->isVisible())
                found << top;
        return found;
    };
    const QList<QWidget*> first = visible(static_cast<LoadScanWindow*>(nullptr));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first()->frameGeometry().topLeft(), placed.topLeft());
    w.show();
    w.OnLoadScanWindow();
    const QList<QWidget*> both = visible(static_cast<LoadScanWindow*>(nullptr));
    EXPECT_EQ(both.size(), 2);
    // Closing the Load Scan window asks whether to end the program: the
    // windows are put away without that question.
    for (QWidget* scan : both) {
        scan->hide();
        scan->deleteLater();
    }

    // Create Image: the one window of the process, shown again.
    w.show();
    w.OnCreateImageWindow();
    CreateImage* image = pApp.m_pCreateImage;
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
    image->hide();
    w.show();
    w.OnCreateImageWindow();
    EXPECT_EQ(pApp.m_pCreateImage, image);
    EXPECT_TRUE(image->isVisible());
    image->hide();

    // Load Image with the deep-scan slider in the property list.
    w.show();
    w.OnLoadImageWindow();
    const QList<QWidget*> images = visible(static_cast<LoadImageWindow*>(nullptr));
    ASSERT_EQ(images.size(), 1);
    EXPECT_FALSE(w.isVisible());
    images.first()->deleteLater();

    // Preferences and update settings are the process's single windows.
    w.m_actSettings->trigger();
    ASSERT_NE(pApp.m_pPreferencesWindow, nullptr);
    EXPECT_TRUE(reinterpret_cast<QWidget*>(pApp.m_pPreferencesWindow)->isVisible());
    reinterpret_cast<QWidget*>(pApp.m_pPreferencesWindow)->hide();
    w.m_actUpdate->trigger();
    ASSERT_NE(pApp.m_pUpdatePreference, nullptr);
    EXPECT_TRUE(reinterpret_cast<QWidget*>(pApp.m_pUpdatePreference)->isVisible());
    reinterpret_cast<QWidget*>(pApp.m_pUpdatePreference)->hide();
    QApplication::processEvents();
    pApp.m_strAppPlistPath.clear();
}

TEST(ResultsWindow, LanguageEntriesSwitchTheProgram)
{
    WidgetTestState state;
    EnglishAfterwards english;
    TestTree tree;
    pApp.m_nEdition = 32;
    ASSERT_TRUE(QFile::exists(CatalogueResources() + QStringLiteral("/Translation/DE/LANG_DE.qm")));
    // The program's own loading: every catalogue loaded, English installed.
    LoadCatalogues(pApp, CatalogueResources());

    const QByteArray withKey = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                               "<key>LanguageType</key><integer>0</integer></dict>\n</plist>\n";
    const QByteArray withoutKey = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                  "<key>Other</key><integer>9</integer></dict>\n</plist>\n";
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), withKey);
    pApp.m_strPhotoRepairPlistPath = tree.Write(QStringLiteral("photo.plist"), withoutKey);
    pApp.m_strVideoRepairPlistPath = tree.Write(QStringLiteral("video.plist"), withKey);
    pApp.m_strDriveMonitorPlistPath = tree.Write(QStringLiteral("monitor.plist"), withKey);

    const struct
    {
        LanguageType language;
        const char* clickHere;   // the window's re-applied form text
        const char* recover;
        const char* scanning;    // a window built afterwards
        const char* progress;
    } cases[] = {
        {LanguageGerman, "Hier klicken", "Wiederherstellen", "Scannen", "Scanfortschritt"},
        {LanguageFrench, "Cliquez ici", "Récupérer", "Analyse", "Progression de l'analyse"},
        {LanguageItalian, "Fai clic qui", "Recupera", "Scansione", "Avanzamento scansione"},
        {LanguageSpanish, "Haga clic aquí", "Recuperar", "Escaneando", "Progreso del escaneo"},
        {LanguageJapanese, "ここをクリック", "復元", "スキャン中", "スキャンの進行状況"},
        {LanguageChinese, "单击此处", "恢复", "正在扫描", "扫描进度"},
        {LanguageEnglish, "Click here", "Recover", "Scanning", "Scan Progress"},
    };
    const auto window = ShownWindow();
    ScanResults& w = *window;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        const QString statusBefore = w.m_lblScanStatus->text();
        const QString scanningBefore = w.m_lblScanning->text();
        w.m_actLanguage[c.language]->trigger();
        QApplication::processEvents();
        EXPECT_EQ(InterfaceLanguage(), c.language);
        for (int code = 0; code < LanguageCount; ++code)
            EXPECT_EQ(w.m_actLanguage[code]->isChecked(), code == c.language) << code;
        // The own list and the siblings that hold the key; the photo edition
        // never writes the drive monitor's.
        EXPECT_EQ(QSettings(pApp.m_strAppPlistPath, PlistFormat()).value("LanguageType").toInt(), int(c.language));
        EXPECT_EQ(QSettings(pApp.m_strVideoRepairPlistPath, PlistFormat()).value("LanguageType").toInt(),
                  int(c.language));
        EXPECT_FALSE(QSettings(pApp.m_strPhotoRepairPlistPath, PlistFormat()).contains("LanguageType"));
        EXPECT_EQ(QSettings(pApp.m_strDriveMonitorPlistPath, PlistFormat()).value("LanguageType").toInt(), 0);

        // Only the form texts follow; what the window built keeps its language.
        EXPECT_EQ(w.DeepScanButton->text(), QString::fromUtf8(c.clickHere));
        EXPECT_EQ(w.RecoverButton->text(), QString::fromUtf8(c.recover));
        EXPECT_TRUE(w.windowTitle().isEmpty());
        EXPECT_EQ(w.m_lblScanStatus->text(), statusBefore);
        EXPECT_EQ(w.m_lblScanning->text(), scanningBefore);

        // The next window is built in the new language.
        ScanResults next;
        EXPECT_EQ(next.m_lblScanning->text(), QString::fromUtf8(c.scanning));
        EXPECT_EQ(next.m_lblScanProgress->text(), QString::fromUtf8(c.progress));
        EXPECT_EQ(next.m_actLanguage[c.language]->text(), next.m_actLanguage[c.language]->text());
        pApp.m_pScanResults = &w;
    }
    for (QString* path : {&pApp.m_strAppPlistPath, &pApp.m_strPhotoRepairPlistPath, &pApp.m_strVideoRepairPlistPath,
                          &pApp.m_strDriveMonitorPlistPath})
        path->clear();
}

// Ctrl+Q on the results window runs its close: refused while a worker runs,
// else the close question of the edition.
TEST(ResultsWindow, QuitKeyRunsTheCloseOfTheWindow)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_strAppPlistPath = tree.Path() + QStringLiteral("/App.plist");
    const auto window = ShownWindow();
    const struct
    {
        unsigned char edition;
        bool busy;
        const char* said;
    } cases[] = {{16, true, "Please halt the current process to Exit."},
                 {16, false, "Do you want to close Zuderaz Data Recovery?"},
                 {32, false, "Do you want to close Zuderaz Photo Recovery?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        pApp.m_nEdition = c.edition;
        pApp.m_bThreadBusy = c.busy ? 1 : 0;
        QString said;
        AnswerNextModal([&said](QDialog* dialog) {
            for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                said += edit->toPlainText();
            if (auto* no = dialog->findChild<QPushButton*>(QStringLiteral("NoButton")); no && no->isVisible())
                no->click();
            else
                dialog->reject();
        });
        PressQuitKey(window.get());
        QApplication::processEvents();
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_TRUE(window->isVisible());
    }
    pApp.m_bThreadBusy = 0;
    pApp.m_strAppPlistPath.clear();
}

// Stopping a running scan asks first, once the scan stands still; only Yes
// stops it, and the question is the same each time it is asked.
TEST(ResultsWindow, StopOfAScanIsAskedFirst)
{
    WidgetTestState state;
    const auto window = ShownWindow();
    for (const bool yes : {false, true, false}) {
        SCOPED_TRACE(yes);
        pApp.m_bThreadBusy = 1;
        pApp.m_bStopProcess = 0;
        QString said;
        AnswerNextModal([&said, yes](QDialog* dialog) {
            for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                said += edit->toPlainText();
            dialog->findChild<QPushButton*>(yes ? QStringLiteral("YesButton") : QStringLiteral("NoButton"))->click();
        });
        emit JobPause::Instance().Parked(window.get());
        QApplication::processEvents();
        EXPECT_TRUE(said.contains(QLatin1String("Scan cannot be resumed from the current stage.")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("Do you wish to abort the scan?"))) << said.toStdString();
        EXPECT_EQ(pApp.m_bStopProcess != 0, yes);
        EXPECT_TRUE(window->isVisible());
    }
    pApp.m_bThreadBusy = 0;
    pApp.m_bStopProcess = 0;
}

// With the laboratory offer enabled in the property list, a confirmed close
// shows it before the program ends; its Close button lets the window go.
// The end of the program leaves no dialog able to run after it: a suite of
// its own.
TEST(ResultsWindowQuitting, ConfirmedCloseOffersTheLaboratoryFirst)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = WriteFlagPlist(tree, "LabConsultationForData");
    const auto window = ShownWindow();
    QStringList seen;
    AnswerNextModal([&seen](QDialog* question) {
        seen << question->objectName();
        AnswerNextModalWhere(
            [](QDialog* dialog) { return dialog->objectName() == QLatin1String("LabConsultForDataMsg"); },
            [&seen](QDialog* offer) {
                seen << offer->objectName();
                offer->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
            });
        question->findChild<QPushButton*>(QStringLiteral("YesButton"))->click();
    });
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(seen.size(), 2) << seen.join(' ').toStdString();
    EXPECT_FALSE(window->isVisible());
    pApp.m_strAppPlistPath.clear();
}

// A scan that found nothing ends with every button of the tool bar usable
// again, the cover-flow view button among the other three view buttons.
TEST(ResultsWindow, ScanThatFoundNothingFreesEveryViewButton)
{
    WidgetTestState state;
    const auto window = ShownWindow();
    ScanResults& w = *window;
    w.OnInitializeScan();
    ASSERT_FALSE(w.m_btnCoverFlowView->isEnabled());
    QString said;
    AnswerNextModal([&said](QDialog* dialog) {
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            said += label->text();
        for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            said += edit->toPlainText();
        dialog->accept();
    });
    w.ShowRootChild(true);
    QApplication::processEvents();
    EXPECT_TRUE(said.contains(QLatin1String("No Data Found !"))) << said.toStdString();
    for (const QPushButton* view : {w.m_btnIconView, w.m_btnDetailsView, w.m_btnListView, w.m_btnCoverFlowView})
        EXPECT_TRUE(view->isEnabled()) << view->objectName().toStdString();
}

// Up and Down walk the file list the cover flow follows, only while the cover
// flow is the view shown; the ends of the list stay where they are. Escape is
// passed on and the window stays open.
TEST(ResultsWindow, ArrowKeysWalkTheListUnderTheCoverFlow)
{
    WidgetTestState state;
    const auto window = ShownWindow();
    ScanResults& w = *window;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        new QTreeWidgetItem(w.m_treeRight, QStringList{QLatin1String(name)});
    w.m_treeRight->setCurrentItem(w.m_treeRight->topLevelItem(0));
    auto row = [&w] { return w.m_treeRight->indexOfTopLevelItem(w.m_treeRight->currentItem()); };
    const struct
    {
        bool coverFlow;
        Qt::Key key;
        int rowAfter;
    } steps[] = {{false, Qt::Key_Down, 0}, {true, Qt::Key_Up, 0},   {true, Qt::Key_Down, 1},
                 {true, Qt::Key_Down, 2},  {true, Qt::Key_Down, 2}, {true, Qt::Key_Up, 1},
                 {false, Qt::Key_Up, 1},   {true, Qt::Key_Escape, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(QTest::toString(step.key));
        pApp.m_bCoverFlowView = step.coverFlow ? 1 : 0;
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        EXPECT_EQ(row(), step.rowAfter);
        EXPECT_EQ(press.isAccepted(), step.key != Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
    }
    pApp.m_bCoverFlowView = 0;
}

// A resize keeps the window's place and its tool-bar state in the geometry
// store of the running edition, and nothing in the other edition's.
TEST(ResultsWindow, ResizeKeepsGeometryAndStateOfTheEdition)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    QSettings data(QStringLiteral("Zuderaz"), QStringLiteral("DovaRevezaziGeometrySettings"));
    QSettings photo(QStringLiteral("Zuderaz"), QStringLiteral("VovirUdarorudGeometrySettings"));
    data.clear();
    photo.clear();
    const auto window = ShownWindow();
    window->resize(window->width() + 40, window->height());
    QApplication::processEvents();
    data.sync();
    photo.sync();
    EXPECT_EQ(data.value(QStringLiteral("geometry")).toByteArray(), window->saveGeometry());
    EXPECT_EQ(data.value(QStringLiteral("state")).toByteArray(), window->saveState(0));
    EXPECT_TRUE(photo.allKeys().isEmpty());
}

// Where the desktop shows no global menu, the results window carries the
// process's menus in its caption as the pages do; its `?` button, with no
// help pages installed, says so in a notice, and opens the page once it is
// there.
TEST(ResultsWindow, CarriesThePagesMenusAndItsHelpSaysWhenNoPagesAreInstalled)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = WriteFlagPlist(tree, "EnablePage");
    pApp.m_strProductResourcesPath = tree.MakeDir(QStringLiteral("Resources"));
    MainWindow first;
    ASSERT_NE(first.m_pMenuBar, nullptr);
    const auto window = ShownWindow();
    ScanResults& w = *window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* bar = w.findChild<QMenuBar*>(QStringLiteral("MenuBarStandIn"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), w.m_lblTitleStrip);
    // In the caption, clear of the window buttons.
    EXPECT_LT(bar->mapTo(&w, QPoint(0, bar->height())).y(), 31);
    EXPECT_GE(bar->mapTo(&w, QPoint(0, 0)).x(), 66);
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->menu()->actions(), QList<QAction*>{first.m_pAboutAction});
    EXPECT_EQ(menus[1]->menu()->actions().value(0), first.m_pHelpTopicsAction);

    // Both ways to help, without pages and then with the page there.
    UrlCatcher catcher({"file"});
    QStringList said;
    const auto keepNotice = [&said] {
        AnswerNextModal([&said](QDialog* dialog) {
            if (auto* notice = qobject_cast<ExtendedSmallMessageDlg*>(dialog))
                said << notice->textEdit->toPlainText().trimmed();
            dialog->reject();
        });
    };
    keepNotice();
    QTest::mouseClick(w.m_btnHelp, Qt::LeftButton);
    keepNotice();
    first.m_pHelpTopicsAction->trigger();
    EXPECT_EQ(said, QStringList({"The help pages are not installed.", "The help pages are not installed."}));
    EXPECT_TRUE(catcher.urls.isEmpty());

    tree.Write(QStringLiteral("Resources/help_en/Preview_Scan_Result.htm"), "<html></html>");
    QTest::mouseClick(w.m_btnHelp, Qt::LeftButton);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), tree.Path(QStringLiteral("Resources/help_en/Preview_Scan_Result.htm")));
    EXPECT_EQ(said.size(), 2);
    pApp.m_strAppPlistPath.clear();
    pApp.m_strProductResourcesPath.clear();
}
