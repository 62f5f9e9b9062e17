#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMovie;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;

// The notice that ends the writing of a disk image: a "done" picture, the
// caller's text and OK, which closes it.
class ImageCreatedMessageDlg : public FramelessDialog
{
    Q_OBJECT
public:
    explicit ImageCreatedMessageDlg(QWidget* parent = nullptr);

    QTextEdit* textEdit;
    QFrame* frame;
    QPushButton* OkButton;
    QLabel* label;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void FitTexts() override;
};

// Asks before a file of 25 to 100 MiB is extracted for its preview.
class FullVersionDlg : public FramelessDialog
{
    Q_OBJECT
public:
    explicit FullVersionDlg(QWidget* parent = nullptr);

    QPushButton* CancelButton;
    QPushButton* ProceedButton;
    QCheckBox* MessageCheck;
    QLabel* PixmapLabel;
    QLabel* label;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void FitTexts() override;
};

// Files up to this size are previewed without asking; from the second one on
// no preview is made.
constexpr long long kPreviewAskFrom = 26214400;
constexpr long long kPreviewRefusedFrom = 104857600;

// The preview operations' rule for a found file of `size` bytes: true when it
// may be extracted. Between the two limits it asks with FullVersionDlg unless
// the user said not to ask again, and stores that choice only on Proceed; from
// 100 MiB on it shows the refusal.
bool ConfirmLargePreview(long long size);

// The busy dialog of long work: a caption its owner writes, one line of
// information, an animation and a bar.
class ProgressDlg : public FramelessDialog
{
    Q_OBJECT
public:
    explicit ProgressDlg(QWidget* parent = nullptr);
    ~ProgressDlg() override;

    // Starts the animation and shows the dialog.
    void OnStart();
    // Stops the animation and hides the dialog, once the window system has
    // put it on the screen.
    void OnFinish();
    // Moves the bar to `value`. The bar is drawn at most once a frame of the
    // screen: a value given within a frame of the last one drawn waits, and
    // the latest of them is drawn when the frame ends, by the event loop the
    // caller lets run. Work that reports its steps many times a frame then
    // does not wait on a repaint of the bar for each of them.
    void SetProgress(int value);

    QLabel* InfoLabel;
    QLabel* MovieLabel;
    QProgressBar* progressBar;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void FitTexts() override;

private:
    void DrawPendingProgress();
    void DropPendingProgress();

    QMovie* m_pMovie = nullptr;
    QTimer* m_pFrameWait;
    // Counts the uses: a hide that waits for the screen is for its own use only.
    int m_nUse = 0;
    bool m_bProgressPending = false;
    int m_nPendingProgress = 0;
};
