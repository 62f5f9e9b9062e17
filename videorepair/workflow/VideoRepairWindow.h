#pragma once
// The video-repair window: the add-file page, the repair page with its rows,
// the run, the advance repair, the preview, the saving and the exit.
#include "videorepair/engine/ThreadVideoRepair.h"
#include "videorepair/workflow/RepairListWidgets.h"
#include "videorepair/workflow/RunOutputs.h"
#include "videorepair/workflow/ThreadFileSaving.h"
#include "videorepair/workflow/ThreadPreview.h"
#include "videorepair/workflow/Ui_VideoRepairWin.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QTemporaryDir;
class QTreeWidgetItem;

class VideoRepairWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VideoRepairWindow(QWidget* parent = nullptr);
    ~VideoRepairWindow() override;

    void OnInit();
    // Connects the engine's signals, by name, to the slots of the same names
    // prefixed with "On".
    void ConnectEngine(const QObject* engine);
    void EnableUpdateButton();

    // Size of a file in megabytes, two decimals cut, not rounded.
    static QString GetSizeOfItem(qint64 bytes);
    bool AlreadyAdded(const QString& path);
    void HideAddFileFrameControls();
    void OpenHelp();
    void OnUpdateClicked();
    // A notice with the information picture, shown modally.
    void ShowNotice(const QString& text);
    void CreateMenu();

    Ui_VideoRepairWin ui;
    MyTreeWidget* m_AddFileTree = nullptr;
    MyTreeWidget* m_RepairTree = nullptr;
    QStringList m_RepairPathList;
    QList<RefScan> m_RowButtonList;
    RefScan m_CurrentRowButton;
    ThreadVideoRepair m_RepairThread;
    ThreadPreview m_PreviewThread;
    ThreadFileSaving m_SavingThread;
    QPushButton* m_pAddImageBtn = nullptr;
    QPushButton* m_pMoreToolsBtn = nullptr;
    QPushButton* m_pLanguageBtn = nullptr;
    bool m_bAddListReady = false;
    unsigned int m_nNextFileID = 2;
    RunOutputs m_RunOutputs;

    // What the last save could not copy, and where those outputs stay.
    int m_nSaveFailures = 0;
    QStringList m_SavedInPart; // "name (what came back)" of every saved file that came back only in part
    QString m_SaveFailureFolder;
    QStringList m_SavingFiles;   // the outputs the running save copies
    QSet<QString> m_FailedCopies; // those of them whose copy failed

public slots:
    // File list
    void OnAddMOVFile();
    void OnItemClicked(QTreeWidgetItem* item, int column);
    void OnCheckBoxbtnClicked(bool checked);
    void OnRepairItemClicked(QTreeWidgetItem* item, int column);
    void OnSelectAllClicked(bool checked);
    // Run control
    void OnRepairMOVFiles();
    void OnStop();
    void OnStopProcess();
    void OnRunProcess();
    void CloseProcess();
    // Row status and completion
    void OnWriteProcessingStatus(QString name);
    void OnFileNameLabel(QString name);
    void OnShowProgressBar();
    void OnSetProgressBarRange(unsigned int maximum);
    void OnsetProgressvalue(unsigned int value);
    void OnShowOverAllProgressBar();
    void OnOverAllProgressBarMax(unsigned int maximum);
    void OnOverAllProgressValue(unsigned int value, unsigned int percent);
    void OnFramesDecoded(QString name, int decoded, unsigned int samples, bool errorFree);
    void OnTracksRecovered(QString name, unsigned int headerFrames, int soundMs, bool soundExpected, bool cutShort);
    void OnWriteStatus(bool found, bool other, QString name);
    void OnOutputNamed(QString path);
    void OnWriteAVIFileStatus(bool ok, QString name);
    void OndisableAddReferenceBtn();
    void OnRepairFinish();
    void OnProcessAborted();
    // Advance repair
    void OnClickAddReference(unsigned int id);
    void OnRefe_CheckBoxClicked();
    void OnRepairRefrenceFile();
    void OnClickedReferenceLinkBtn();
    // Preview
    void OnDoubleClicked(QTreeWidgetItem* item, int column);
    void OnPreviewVideoFile(QString path);
    // Saving
    void OnClickedSaveButton();
    void OnSavedMsg();
    void OnCustomLocation(QString folder);
    void OnProgressValue(unsigned int index);
    void OnCopyFailed(QString source);
    void OnProgressFinish();
    void ChangeDestPath();
    // Back and closing
    void OnBackBtnClicked();
    void MinimiseWin();
    void OnAboutBtnClicked();

protected:
    // Hands a batch to the engine; tests drive a scripted engine instead.
    virtual void StartEngine(const QStringList& files, bool referenceMode);
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyResult(bool repaired, const QString& name, bool aviFamily);
    // Copies the checked repaired rows' outputs to the targets given per row.
    void SaveCheckedRows(const std::function<QString(const QTreeWidgetItem*)>& targetOf);
    // Status text of a repaired row, from what the decoder made of its output.
    static QString ResultText(const QTreeWidgetItem* row);
    void StartBatch(const QStringList& files, const QList<int>& rows, bool referenceMode);
    QTreeWidgetItem* RowAt(int index) const;
    void SetStatus(QTreeWidgetItem* row, const QString& text, const char* colour, bool plainFont = true);
    void StyleRowButton(int index, const QString& text, const QColor& colour, bool show);
    void ColourRowButton(int index, const QColor& colour);
    void SetRecount(QCheckBox* box, QTreeWidget* tree) const;
    // The lists' header font: smaller while the Spanish interface is active.
    void SetHeaderFonts();
    // Widens the repair list's columns to their texts within its width.
    void FitRepairColumns();
    bool HasFailedRow() const;
    // Greys the settled rows while a repair or a copy works on the list.
    void GreyRows();
    // Shows the settled rows in their final colours.
    void ShowSettledRows();
    void BuildMoreToolsAndAbout();
    void SetupAddList();
    void GoBack(bool repairStep);
    void WaitForWorkers();

    // The rows of the batch at work, in the engine's order, and the place
    // of the file the engine reports on.
    QList<int> m_BatchRows;
    int m_nBatchPos = -1;
    QMenu* m_pMoreToolsMenu = nullptr;
    // The program's temporary folder, where the engine writes until the user saves.
    std::unique_ptr<QTemporaryDir> m_WorkFolder;
};
