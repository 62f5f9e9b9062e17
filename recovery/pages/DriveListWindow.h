#pragma once

#include "recovery/chrome/MainWindowFrame.h"

class QLabel;
class QTreeWidget;

// The drive page: every disk of the drive list with its volumes beneath it.
class DriveListWindow : public MainWindowFrame
{
    Q_OBJECT
public:
    explicit DriveListWindow(QWidget* parent = nullptr);

    QString HelpPageFile() const override;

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

protected:
    bool IsBusy() const override;
    void OnNoSelection() override;
    void changeEvent(QEvent* event) override;

private:
    int m_nSliderValue = 0;
};
