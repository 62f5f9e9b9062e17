#pragma once

#include "photorepair/results/SaveDialogFrame.h"

#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class ReferenceFileDlg;

// Name of the HEIC layout whose tile count the engine's type check gave;
// "" for a count it does not know.
QString HeicLayoutName(uint32_t tileCount);

// The Advance Repair explanation: what a sample photo is for; Next opens the
// sample dialog, Cancel closes.
class AdvancedRepairDlg : public SaveDialogFrame
{
    Q_OBJECT
public:
    AdvancedRepairDlg(ZuderazTalwickApp& app, ReferenceFileDlg* sampleDialog,
                      std::function<void(QDialog*)> runModal);

    // The explanation for a damaged file of `suffix`; `layout` names the
    // HEIC layout. Other suffixes keep the general text.
    void SetExplanation(const QString& suffix, const QString& layout);

    QLabel* String_label;
    QPushButton* NextBtn;
    QPushButton* cancle;
    QLabel* label;
    QFrame* frame;
    QLabel* label_2;
    QLabel* label_3;

public slots:
    void OnCancle();
    void OnclickedNextDialog();

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;

private:
    ReferenceFileDlg* m_pRefDlg;
    std::function<void(QDialog*)> m_runModal;
    QString m_suffix;
    QString m_layout;
};
