#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QxtSpanSlider;

// The 32-bit view of a source's sector bounds: sources beyond 1953525168
// sectors are shown divided by 8 x (last / 1953525168), and the chosen values
// come back multiplied, plus the remainder of the matching bound.
struct RegionScale
{
    long long divisor = 1;  // 1 when not scaled
    long long startMod = 0;
    long long endMod = 0;
    int lower = 0;
    int upper = 0;
};
RegionScale ScaleRegion(long long first, long long last);
long long UnscaleStart(const RegionScale& scale, long long value);
long long UnscaleEnd(const RegionScale& scale, long long value);

// Narrows the region of the chosen source to image: two sector fields (its
// first and last sector, both imaged) and a two-handle slider that follow each
// other. Closing confirms the region into pApp's image start and end (the
// sector after the last) sectors; an invalid one becomes the whole source.
class SelectRegionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SelectRegionDlg(QWidget* parent = nullptr);

    // Loads the whole source range (pApp's source first and last sector).
    void SelectRegion();
    // Checks the fields and writes the region; always true.
    bool ValidRange();

    QLineEdit* StartingSectorSpinBox = nullptr;
    QLineEdit* EndingSectorSpinBox = nullptr;
    QxtSpanSlider* m_pSpanSlider = nullptr;
    QPushButton* CloseButton = nullptr;

public slots:
    void OnSetRange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The dialog's texts, in the interface language.
    void RetranslateUi();
    // Refuses a range that is not one of the source's, with the message, and
    // shows the whole source instead; true when the range stands.
    bool CheckRange();

    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pTextLabel = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pEndLabel = nullptr;
    QLabel* m_pScaleLabel = nullptr;
    RegionScale m_scale;
    bool m_bConfirmed = false;
};
