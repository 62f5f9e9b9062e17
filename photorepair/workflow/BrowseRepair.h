#pragma once

#include "common/dialogs/RepairDialogStyle.h"
#include "photorepair/workflow/QRepairThread.h"

#include <QHash>
#include <QWidget>

#include <QRect>
#include <QVector>

#include <functional>
#include <memory>

class AdvancedRepairDlg;
class QAction;
class BackApplicationDlg;
class CloseApplicationDlg;
class CompletionMsg;
class DrgDrp;
class MessageBox;
class QCheckBox;
class QDialog;
class QFrame;
class QGraphicsView;
class QImage;
class QLabel;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QTranslator;
class QUrl;
class QTreeWidget;
class QTreeWidgetItem;
class ReferenceFileDlg;
class RepairedSave;
class SaveQuestions;
class StopDlg;
class ZuderazTalwickApp;

// The photo-repair window: the file list (add, drop, tick, Repair), the
// repair screen (progress, Stop, Back, result rows, preview) and saving.
// Every modal question runs through `m_runModal`, every file and folder
// choice through the two choosers, so that tests answer them.
class BrowseRepair : public QWidget
{
    Q_OBJECT
public:
    explicit BrowseRepair(ZuderazTalwickApp& app, QWidget* parent = nullptr);
    ~BrowseRepair() override;

    // Seams: how a modal dialog is run, and what the file and folder
    // dialogs answer.
    std::function<void(QDialog*)> m_runModal;
    std::function<QStringList(QWidget*)> m_chooseFiles;
    std::function<QString(QWidget*)> m_chooseFolder;
    // Opens a web page, mail address or local help page.
    std::function<bool(const QUrl&)> m_openUrl;
    // Starts a sibling program, detached.
    std::function<bool(const QString& program, const QStringList& args)> m_startDetached;
    // The sample photo of an advance repair of `damaged` ("" = cancelled).
    std::function<QString(QWidget*, const QString& damaged)> m_chooseSample;

    // Home screen
    QFrame* frame;
    QLabel* label_ProcFileName;
    QLabel* image_label;
    QLabel* Add_FilesmainString;
    QLabel* TopLabel;
    QLabel* label; // title
    QPushButton* closeBtn_2;
    QPushButton* MiniMaBtn_2;
    DrgDrp* m_treeFileList;
    // The picture inside the empty file list that opens the file dialog.
    QPushButton* m_AddFilesImageButton;
    QCheckBox* checkBox1;
    QLabel* label_2;
    QPushButton* AddFilesBtn;
    QPushButton* RemovFileBtn;
    QPushButton* StartRepairFilesBtn;
    QPushButton* m_MoreToolsButton;
    QPushButton* HelpBtn;
    QPushButton* UpdateBtn;
    // The application's menus: the product menu with About, the Help menu,
    // and the update wizard, reached by its key alone.
    QAction* m_AboutAction;
    QAction* m_UpdateWizardAction;
    QAction* m_HelpTopicsAction;
    QAction* m_EmailSupportAction;
    QAction* m_ViewSupportAction;
    QAction* m_SubmitEnquiryAction;
    QAction* m_ViewKBAction;
    QMenu* m_ProductMenu;
    QMenu* m_HelpMenu;
    // Language choice; only when the interface is not fixed to Chinese.
    QPushButton* m_LanguageButton = nullptr;
    QList<QAction*> m_languageActions; // by LanguageType
    QAction* m_VideoRepairAction;
    QAction* m_VovirUdarorudAction;
    // Repair and result screen
    QFrame* frame2;
    QLabel* topLabel_2;
    QLabel* label_4; // title
    QLabel* label_3; // heading
    QPushButton* closeBtn;
    QPushButton* MiniMaBtn;
    QPushButton* HelpBtn_1;
    QPushButton* UpdateBtn_2;
    QTreeWidget* m_treeRepairList;
    QProgressBar* progressBar_2;
    QLabel* label_RepairFileName;
    QLabel* Percnt_Label;
    QPushButton* StopRepairProcessBtn_2;
    QPushButton* BackBtn_2;
    QPushButton* SaveRepairBtn_2;
    QCheckBox* checkBox1_2;
    QLabel* SelectAll_labl;
    QCheckBox* checkBox3;
    QLabel* ShowLabl;
    // The preview: the picture of a result row in the view, or the
    // placeholder of the interface language in the label above it.
    QGraphicsView* graphicsView;
    QLabel* Preview_Label;
    QLabel* label_5;

    StopDlg* stopDlgObj;
    CompletionMsg* CompletionMsgObj;
    BackApplicationDlg* m_pBackDlg;
    CloseApplicationDlg* m_pCloseDlg;
    MessageBox* m_MessageBox;
    // The sample dialog, made once; the explanation of the latest press.
    std::unique_ptr<ReferenceFileDlg> m_pReferenceFileDlg;
    std::unique_ptr<AdvancedRepairDlg> m_pAdvancedRepairDlg;
    // Without a parent, so that a desktop with a menu bar of its own shows it there.
    std::unique_ptr<QMenuBar> m_MenuBar;

    QRepairThread& RepairThread() { return *m_thread; }
    // Path of the output a result row stands for ("" for input rows).
    QString OutputPathOf(QTreeWidgetItem* row) const;

public slots:
    void AddFilesProcess();
    void SetItemInTreeWidget(QStringList paths);
    void OnRemoveFiles();
    void OnSaveWindow();
    void StopProcess();
    void OnStopProcess();
    void OnRunProcess();
    void OnClickedBackBtn();
    void OnItemClicked(QTreeWidgetItem* item, int column);
    void OnRepairItemClicked(QTreeWidgetItem* item, int column);
    void OnCheckBoxbtnClicked(bool checked);
    void OnSaveCheckBoxbtnClicked(bool checked);
    void SaveImage();
    void OnThumbnailHideChkBox(bool show);
    void OnClickAddReference(int rowId);
    void ReferenceRepairProcess();
    void OnRefe_CheckBoxClicked();
    void LaunchVideoRepair();
    void SwitchLanguage(int languageType);
    void LoadCatalogues(int languageType);
    void onAbtDlg();
    void onHelpBtnClick();
    void onMailZuderazSupport();
    void onViewKB();
    void onViewSupport();
    void OnGenerateTicket();
    void onUpdateWizard();
    void OnFeedBack();
    void LanguageSettingsInOtherApps(int languageType);
    void OnLanguageChangeCheckBoxUpdate();
    void LaunchVovirUdarorud();
    void MinimiseWin();
    void OnSetCheckBoxEnabled();

    // The rectangles of one interface language; SetFixedSizeWidget applies them.
    void SetEnglishGeometry();
    void SetGermanGeometry();
    void SetFrenchGeometry();
    void SetItalianGeometry();
    void SetSpanishGeometry();
    void SetChainesGeometry();
    void SetJapaneseGeometry();
    void SetFixedSizeWidget();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnShowProgresslabel(QString text, QString percent);
    void OnSetFileProgressvalue(unsigned int value);
    void OnRowStatus(int row, int status);
    void OnResultRow(int row, RepairResult result);
    void OnRunEnded(bool stopped, QList<int> unfinishedRows);

private:
    void BuildHomeScreen();
    void BuildTitleStrip(QFrame* screen, QLabel** strip, QLabel** title, QPushButton** close,
                         QPushButton** minimise);
    void DressButtons();
    // The add-files picture of the first set language flag (none without one).
    void SetAddFilesPicture();
    // The widgets the geometry table places, in the order they are placed.
    QVector<QWidget*> GeometryWidgets() const;
    void FillGeometry(int language);
    // The file list's columns, set up by the first add or drop.
    void SetUpFileListColumns();
    void SetFileListHeader();
    static QString RunHint();
    void CreateMoreToolsMenu();
    void CreateMenuBar();
    void RetranslateLanguageMenu();
    // Sets every fixed text of the window in the interface language.
    void RetranslateUi();
    void CreateMenu();
    // The menu bar without parent that carries the two menus, and where the
    // desktop shows no such bar, its stand-in on both screens' title strips.
    void SetMenuItem();
    // The link of `key` for the interface language in the links list.
    QString LinkOf(const QString& key) const;
    void OpenLink(const QUrl& url);
    void LaunchSibling(const QString& bundle);
    void EnterRunScreen();
    void BuildRepairScreen();
    void ShowHomeScreen();
    void FitCaptions();
    bool AlreadyAdded(const QString& path);
    void AddFileRow(const QString& path);
    void SetRowState(QTreeWidgetItem* row, int status);
    // A line under a photo's row saying what became of it ("" removes it).
    void SetRowNote(QTreeWidgetItem* row, const QString& note);
    // What the run just ended did to each of its photos, for the closing
    // notice; *allRepaired tells whether every one of them was repaired.
    QString RunSummary(bool* allRepaired) const;
    // The photos listed that gave nothing to save: not repaired, or stopped.
    QStringList UnrepairedNames() const;
    static bool IsSaveable(const QTreeWidgetItem* row);
    // Save and Select All as the outputs' ticks stand.
    void ShowResultTicks();
    void ShowPreview(const QImage& picture);
    void ShowPreviewPlaceholder();
    void SetLanguagePicture(const QString& stem);
    void EndRunReset();
    void StopAndWaitForWorker();
    void ClearRunFolder();

    ZuderazTalwickApp& m_app;
    std::unique_ptr<QRepairThread> m_thread;
    std::unique_ptr<SaveQuestions> m_saveQuestions;
    std::unique_ptr<RepairedSave> m_save;
    QHash<int, QTreeWidgetItem*> m_inputRows;
    // The rows the latest run took up, in their order.
    QList<int> m_runRows;
    int m_nRepairTotal = 0;
    bool m_bResultsSaved = false;
    bool m_bRunActive = false;
    bool m_bClosing = false;
    bool m_bLeavingForSibling = false;
    // The file list has its columns (the first photos were added).
    bool bFileListReady = false;
    RepairDialogStyle::Drag m_drag;
    QVector<QRect> m_Geometry;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QTranslator> m_appTranslator;
};

// Fills the resource, property-list and sibling-bundle paths of `app` for
// the program in `exeDir`.
void SetSiblingPaths(ZuderazTalwickApp& app, const QString& exeDir);
// Fills the paths of `app` for the program in `exeDir` and copies its
// stored LanguageType into the siblings' lists that hold the key.
void GetOtherAppsPlistPathVovirUdarorud(ZuderazTalwickApp& app, const QString& exeDir);
// Sets the one language flag of a LanguageType value; none outside 0 to 6.
void SetPhotoLanguageFlags(ZuderazTalwickApp& app, int languageType);
// Loads the Qt and the program catalogue of a LanguageType value from the
// program's Resources folder and installs each that loads.
void InstallPhotoCatalogues(const ZuderazTalwickApp& app, int languageType, QTranslator* qtCatalogue,
                            QTranslator* appCatalogue);

// "<bytes / 1024>" as the Size (KB) column shows it.
QString GetSizeOfItem(qint64 bytes);
