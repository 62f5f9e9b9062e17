#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;

// The drive page: every disk of the drive list with its volumes beneath it.
class DriveListWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DriveListWindow(QWidget* parent = nullptr);

    void OnSetSliderInit();
    void OnSetSliderImage();
    void OnSliderFrameInit();
    // With exactly one removable medium, makes its first volume the current drive.
    void OnSingleRemovableMedia();
    // Rebuilds the drive rows from the drive list.
    void DriveRefreshFromOtherPage();

    QTreeWidget* DriveTree = nullptr;
    QLabel* DeepScanLabel = nullptr;

public slots:
    void OnWidgetDisable();
    void OnLoadingDrive();

private:
    int m_nSliderValue = 0;
};
