#pragma once

#include <QDialog>
#include <QPoint>

class CloseTitleButton;
class QFrame;
class QLabel;
class QPushButton;

// The photo edition's offer of the only removable medium: its name and size,
// "Scan Now" and the link "View all drive list". Only the two buttons and the
// title bar's close button end it; keys do nothing.
class QRemovableRecovery : public QDialog
{
    Q_OBJECT
public:
    explicit QRemovableRecovery(QWidget* parent = nullptr);

    void SetFixedSizeWidget();

    QLabel* m_pTitleLabel;
    QFrame* m_pBackgroundFrame;
    QLabel* DriveNameLabel;
    QLabel* PixmapLabel;
    QLabel* label_2;
    QLabel* label_3;
    QPushButton* m_pStartScanButton;
    QLabel* m_pCaptionLabel = nullptr;
    CloseTitleButton* m_pCloseButton = nullptr;
    QPushButton* m_pShowDrivesBtn = nullptr;

signals:
    void StartRecovery();
    void ShowAllDrives();

public slots:
    void OnStartScan();
    void OnShowDrives();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void retranslateUi();
    void CreateTitlebarLayout();

    QPoint m_ptDragOffset;
    bool m_bAnswered = false;
};

// The half-transparent shade laid over the drive page behind that offer.
class RemovableSplashWidget : public QDialog
{
    Q_OBJECT
public:
    explicit RemovableSplashWidget(QWidget* parent = nullptr);
};
