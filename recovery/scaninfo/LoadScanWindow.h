#pragma once

#include "recovery/chrome/TaskWindowFrame.h"
#include "recovery/core/DriveLoaders.h"

#include <QStringList>

class QLabel;
class QMovie;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Load Scan window: the scans saved earlier, to be reopened. A saved
// scan-information file reopens in a new results window once its drive is
// found connected; a lost-volume scan file in a new lost-volume window.
class LoadScanWindow : public TaskWindowFrame
{
    Q_OBJECT
public:
    explicit LoadScanWindow(QWidget* parent = nullptr);
    ~LoadScanWindow() override;

    QString HelpPageFile() const override;
    // Fills the list of saved scans; called right after the window is shown.
    void OnInitialize();
    void GetInitialInfo();

    // The file checks; a successful one leaves the drive and date texts.
    bool CheckIfValidScanInfo(const QString& path);
    bool CheckIfValidLostVolumeScanInfo(const QString& path);
    bool AlreadyAdded(const QString& path) const;
    static QString SizeOfDrive(long long bytes);

    // Columns of the list.
    enum Column { NameColumn, DateColumn, SizeColumn, TypeColumn, PathColumn, DriveColumn };
    // Scan kinds of the Type column.
    static constexpr int kLostVolumeScan = 6;
    static constexpr int kScanInformation = 7;

    QTreeWidget* m_pSavedScanList = nullptr;
    QLabel* m_pDescriptionLabel = nullptr;
    QPushButton* m_pAddButton = nullptr;
    QPushButton* m_pRemoveButton = nullptr;
    QPushButton* m_pResetButton = nullptr;
    QPushButton* m_pRecoverButton = nullptr;
    QLabel* m_pAnimationLabel = nullptr;
    QLabel* m_pStatusLabel = nullptr;
    QThreadLoad m_threadLoad;
    int m_nSelectedKind = 0;
    QString m_strSelectedPath;
    QString m_strScanDrive;
    QString m_strScanDate;
    bool m_bReopenPending = false;
    // Back closes the window on its way to the page: no question then.
    bool m_bGoingBack = false;

signals:
    void HintOfDrive(QString name);

public slots:
    void OnAdd();
    void OnRemove();
    void OnDefault();
    void OnContinue();
    void OnSaveScanClicked(QTreeWidgetItem* item, int column);
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnRefreshingList();
    void OnRefreshedShow();
    void OnHintForConnectDrive(QString name);
    // The scanned drive cannot be told from another connected one.
    void ShowDriveAmbiguous(const QString& name);
    void OnNotValidFile();
    void EnableWidget();
    // Back from a window opened here: the drive list is refreshed, then the list.
    void OnThisPage() override;
    // Back leads to a start page, never to the window that opened this one.
    void OnBack() override;
    // Create Image's Back comes back here, where the person left for it.
    void OnCreateImageWindow() override;
    // The drive list rebuilt for the whole program (a disk came or went):
    // the window waits with it while shown; its own list stays as it is.
    void OnWidgetDisable();
    void OnLoadingDrive();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The title bar's close asks as the window manager's does.
    void OnClose() override;
    void changeEvent(QEvent* event) override;

private:
    void BuildPage();
    void RetranslatePage();
    QTreeWidgetItem* AddRow(const QString& path, int kind);
    // The drive list is being rebuilt, by this window or for the whole
    // program: the list and its buttons take no click meanwhile.
    bool Refreshing() const;
    void SetListInert(bool inert);
    void SetControlsEnabled(bool enabled);
    // The look of the window while the drive list is rebuilt, with `status`,
    // and back to the idle look.
    void ShowRefreshing(const QString& status);
    void EndRefreshing();
    void OpenScanInformation();
    void OpenLostVolumeScan();

    QStringList m_listedPaths;
    QMovie* m_pMovie = nullptr;
};
