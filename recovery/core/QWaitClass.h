#pragma once

#include "recovery/DiskManager/DiskWatcher.h"
#include "recovery/core/DriveLoaders.h"

#include <QDialog>
#include <QPoint>

class QLabel;
class QMovie;
class QTimer;

// The start-up splash: the first window of the program. It fades in, starts
// the disk watcher, waits for the first drive list, fades out and opens the
// first page. Hidden afterwards, it stays the hub of automatic refresh:
// every request of the watcher rebuilds the list in its loader.
class QWaitClass : public QDialog
{
    Q_OBJECT
public:
    explicit QWaitClass(QWidget* parent = nullptr);

    // The form "WaitDlg".
    QLabel* ImageLabel = nullptr;
    QLabel* ProgressLabel = nullptr;
    QLabel* CopyrightLabel = nullptr;

signals:
    void WidgetDisable();
    void IntimateToRefreshDrives();

public slots:
    void OnInitialize();
    void OnTimerSlot();
    void OnTimerLoadSlot();
    void GetDriveRefresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupForm();
    void OpenFirstWindow();

    QThreadDevicesLoad m_devicesLoad;
    QMovie* m_pMovie = nullptr;
    QAutoRefreshDriveThread m_autoRefreshThread;
    QPoint m_dragOffset;
    QTimer* m_pFadeOutTimer = nullptr;
    QTimer* m_pFadeInTimer = nullptr;
    float m_fFadeOutLevel = 0;
    float m_fFadeInLevel = 0;
    bool m_bBuildAgain = false;
};
