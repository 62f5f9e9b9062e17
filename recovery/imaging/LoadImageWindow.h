#pragma once

#include "recovery/chrome/TaskWindowFrame.h"

class DeepScanSwitch;
class QFrame;
class QLabel;

// The Load Image window: the disk images made earlier, to be scanned.
class LoadImageWindow : public TaskWindowFrame
{
    Q_OBJECT
public:
    explicit LoadImageWindow(QWidget* parent = nullptr);

    QString HelpPageFile() const override;
    // Deep Scan off (the shared flag and the toggle), its picture settled and
    // its frame hidden.
    void OnSetSliderInit();
    void OnSetSliderImage();
    void OnSliderFrameInit();
    // Lists the known disk images; called right after the window is shown.
    void GetImageList();

    QFrame* m_pDeepScanFrame;
    DeepScanSwitch* m_pDeepScanSwitch;
    QLabel* m_pDeepScanLabel;
};
