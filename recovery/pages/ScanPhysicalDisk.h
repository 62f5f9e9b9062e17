#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/core/DriveLoaders.h"

#include <QPointer>

class AllowKEXTLoadDialog;
class AllowKEXTPendingDialog;
class QDialog;
class QMovie;
class QTreeWidget;
class QTreeWidgetItem;

// The photo edition's whole-disk page: the machine's whole disks (and opened
// disk images) in a list; Scan runs the signature scan of the whole disk in a
// new results window.
class ScanPhysicalDisk : public MainWindowFrame
{
    Q_OBJECT
public:
    explicit ScanPhysicalDisk(QWidget* parent = nullptr);
    ~ScanPhysicalDisk() override;

    QString HelpPageFile() const override;

    void ShowDriveList();
    void OnInitScanResults();

    QLabel* m_pOptionWidget = nullptr;
    QLabel* m_pHeadingLabel = nullptr;
    QLabel* m_pDescriptionLabel = nullptr;
    QPushButton* m_pScanButton = nullptr;
    QMovie* m_pRefreshMovie = nullptr;
    QLabel* m_pRefreshMovieLabel = nullptr;
    QLabel* m_pRefreshLabel = nullptr;
    QThreadLoad m_KextRefreshThread;
    QPointer<AllowKEXTLoadDialog> m_pAllowKEXTLoadDlg;
    QPointer<AllowKEXTPendingDialog> m_pAllowKEXTPendingDlg;
    tagDriveInfo m_SavedDriveInfo{};
    QTreeWidget* m_pDiskTree = nullptr;

signals:
    void OnGoBack();

public slots:
    void OnWidgetDisable();
    void OnLoadingDrive();
    void OnNext();
    void OnBack();
    void DriveRefreshingStartForKEXT();
    void DriveRefreshingEndForKEXT();
    void OnDriveSelection(QTreeWidgetItem* item, int column);
    void OnScanPhysicalDisk();
    void OnKEXTStepsFinished();
    // Closing asks first, through closeEvent, as every close request of the page does.
    void OnClose() override;
    // Back from a window opened here: the disks listed again, nothing
    // chosen, when another page rebuilt or replaced the drive list meanwhile.
    void OnThisPage() override;

protected:
    bool IsBusy() const override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateOptionWidget();
    void CreateCentralLayout();
    void ConnectSignals();
    void RetranslatePage();
    void SetScanEnabled(bool enabled);
    void KeepGuidance(QDialog* guidance);
    void StartWholeDiskScan();

    // The drive-list generation the tree's ids belong to.
    unsigned long long m_nListedGeneration = 0;
};
