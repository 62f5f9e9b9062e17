#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The destination dialog of the Recover command: a folder field, Browse...
// (a folder dialog that starts in the user's home and offers the mount
// roots), Save and Cancel. Confirmed when exec() returns 1 and
// StartRecoveryButton is checked; the folder is DestinationLineEdit's text.
class QSavingMainWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QSavingMainWindow(QWidget* parent = nullptr);

    QLabel* DestinationLabel;
    QLineEdit* DestinationLineEdit;
    QPushButton* BrowseButton;
    QPushButton* StartRecoveryButton;
    QPushButton* CancelButton;

    // The folder picker; tests replace it. It gets the dialog and the start
    // folder and returns the chosen folder, empty when cancelled.
    using Chooser = std::function<QString(QWidget* parent, const QString& start)>;
    static void SetChooser(Chooser chooser);

    // Where removable media are mounted on this system, for the picker's side bar.
    static QStringList MountRoots();

public slots:
    void OnBrowsePath();
};
