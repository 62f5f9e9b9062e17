#pragma once
// The about box of the video-repair program: its name and version.
#include <QDialog>

class QLabel;
class QPushButton;

class AboutDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* kVersion = "1.0.0.0";

    explicit AboutDlg(QWidget* parent = nullptr);

    QLabel* NameLabel;
    QLabel* VersionLabel;
    QPushButton* CloseButton;
};
