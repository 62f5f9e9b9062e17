#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>

class CloseTitleButton;
class MaximizeButton;
class MinimizeButton;
class PopupMenu;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

// The frame every main page carries: no system frame, its own title bar with
// window buttons, tool buttons and "More Tools", dragging by the caption, one
// stored geometry for all pages, the title-bar drop-downs, the native Help menu
// and the help and support links.
class MainWindowFrame : public QMainWindow
{
    Q_OBJECT
public:
    // The three start pages, and the windows the pages switch to.
    enum PageKind { DrivePage, WhatToRecoverPage, PhysicalDiskPage, TaskWindow };

    // The caption: the whole 67-pixel title bar, wider than any page.
    static constexpr QRect kCaption{0, 0, 920, 67};

    void MoveCenter();
    bool IsPointInCaption(const QPoint& point) const { return kCaption.contains(point); }

    // Title bar and More Tools.
    void CreateTitlebarLayout();
    void OtherProductsOptions();
    void SetMoreToolsWidth();
    // Drop-downs and the native menu bar.
    void CreateMenuSettings();
    void CreateResumeAction();
    void CreateMenu();
    void CreateMenuBar();
    void OnOtherActionVisible();
    // Languages submenu (physical-disk page).
    void OnCreateLanguagesActions();
    void OnLanguageChangeCheckBoxUpdate();
    // Texts of the chrome again, after a language change.
    void RetranslateChrome();
    // The tool buttons' tips, the laboratory one from the property list.
    void RetranslateToolTips();
    // The windows that live as long as the process: preferences, update
    // settings and Create Image. Made by the first page; makes only those missing.
    static void AllocMemory();
    // Shows a shared dialog as a child of the window it is opened from.
    static void ShowOver(QWidget* dialog, QWidget* owner);

    // The help page behind the page's Help button.
    virtual QString HelpPageFile() const = 0;

    // The parts of the bar, made by the builders above.
    CloseTitleButton* m_pCloseButton = nullptr;
    MinimizeButton* m_pMinimizeButton = nullptr;
    MaximizeButton* m_pMaximizeButton = nullptr;
    QLabel* m_pWindowTitleLabel = nullptr;
    QPushButton* m_pBackButton = nullptr;
    QPushButton* m_pForwardButton = nullptr;
    QPushButton* m_pSettingsButton = nullptr;
    QPushButton* m_pResumeButton = nullptr;
    QPushButton* m_pHelpButton = nullptr;
    QPushButton* m_pLabServiceButton = nullptr;
    QLabel* m_pTitleBarStrip = nullptr;

    QPushButton* m_pMoreToolsButton = nullptr;
    int m_nMoreToolsWidth = 0;
    PopupMenu* m_pMoreToolsMenu = nullptr;
    QAction* m_pNonBootingMacAction = nullptr;
    QAction* m_pDriveMonitorAction = nullptr;
    QAction* m_pVideoRepairAction = nullptr;
    QAction* m_pPhotoRepairAction = nullptr;
    QAction* m_pCompareEditionsAction = nullptr;
    QPushButton* m_pNonBootingMacLink = nullptr;
    QLabel* m_pNonBootingMacLabel = nullptr;

    PopupMenu* m_pSettingsMenu = nullptr;
    QAction* m_pSettingsAction = nullptr;
    QAction* m_pUpdateAction = nullptr;
    PopupMenu* m_pResumeMenu = nullptr;
    QAction* m_pSaveScanAction = nullptr;
    QAction* m_pLoadScanAction = nullptr;
    QAction* m_pCreateImageAction = nullptr;
    QAction* m_pLoadImageAction = nullptr;

    QMenuBar* m_pMenuBar = nullptr;
    // The process's menu bar inside the title bar, where the desktop shows none.
    QMenuBar* m_pMenuBarStandIn = nullptr;
    QMenu* m_pAppMenu = nullptr;
    QMenu* m_pHelpMenu = nullptr;
    QAction* m_pHelpTopicsAction = nullptr;
    QAction* m_pAboutAction = nullptr;
    QAction* m_pEmailSupportAction = nullptr;
    QAction* m_pViewSupportAction = nullptr;
    QAction* m_pSubmitEnquiryAction = nullptr;
    QAction* m_pKnowledgeBaseAction = nullptr;

    QMenu* m_pLanguagesMenu = nullptr;
    QAction* m_pLanguageActions[7] = {};

public slots:
    void OnMinimized();
    void OnMaximized();
    // Closes the page: closeEvent decides whether the program ends.
    virtual void OnClose();
    void OnLabServices();
    void OnDriveMonitorWindow();
    void OnVideoRepairWindow();
    void OnPhotoRepairWindow();

    void OnPreferencesWindow();
    void OnUpdateWindow();
    void OnAbout();
    // Virtual, as the windows a page opens are connected to these through
    // this class: a page that leaves or comes back in its own way must be
    // reached through the same connection.
    virtual void OnLoadScanWindow();
    virtual void OnCreateImageWindow();
    virtual void OnLoadImageWindow();
    // Back from a window the page switched to: the stored place and size, shown.
    virtual void OnThisPage();

    void OpenHelp();
    void OpenMainHelp();
    void OnEmailSupport();
    void OnViewSupport();
    void OnGenerateTicket();
    void OnKnowledgeBase();
    void OnRecoveryFromNonBootingMacActionWindow();
    void OnCompareEditionWindow();

    void LoadEnglishLanguages();
    void LoadGermanLanguages();
    void LoadFrenchLanguages();
    void LoadItalianLanguages();
    void LoadSpanishLanguages();
    void LoadJapaneseLanguages();
    void LoadChineseLanguages();

protected:
    MainWindowFrame(PageKind kind, QWidget* parent);

    // The page refuses to close while its drive list is being built.
    virtual bool IsBusy() const { return false; }
    // What a page clears before it switches to another window.
    virtual void OnNoSelection() {}
    // Stores the geometry and hides the page; the next window takes its place.
    void LeavePage();
    // Leaves for a new Load Image window; with `resetDeepScan` its Deep Scan
    // starts off and hidden where the property list asks for the switch.
    void OpenLoadImageWindow(bool resetDeepScan);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Closes the page and ends the event loop with 0.
    void Quit();
    // The close question of a page; true when it was answered Yes.
    bool AskCloseQuestion(const QString& question);
    // The laboratory consultation, where the property list asks for it, before
    // the program ends: true when the program may end (the dialog was left
    // through its Close button, or was not asked for).
    bool ConsultBeforeQuitting();
    // Starts a sibling by its tool code; the page ends only once it started.
    void StartSibling(unsigned int tool);
    void SwitchLanguage(int code);

    PageKind m_kind;
    QPoint m_ptDragOffset;
    // Set by Quit() while it closes: that close has been decided already.
    bool m_bQuitting = false;
};

// The border images of a title-bar or tool-bar button: ":/images/<folder>/img_<name>.png"
// and its Hover and Pressed forms (Hover also when pressed, if asked), and
// the Disabled form when asked.
QString ToolButtonStyle(const QString& folder, const QString& name, bool pressedIsHover, bool disabled);

// The geometry store that every main window shares.
QString GeometryStoreName();
void SaveWindowGeometry(const QMainWindow* window);
void RestoreWindowGeometry(QWidget* window);
