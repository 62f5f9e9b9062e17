#pragma once

#include "recovery/widgets/FramelessDialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The destination dialog of the Recover command: a read-only folder field,
// Browse... (a folder dialog that starts in the user's home and offers the
// mount roots), Save and Cancel. Save is enabled only while the field holds
// a chosen folder. Confirmed when exec() returns 1 and StartRecoveryButton
// is checked; the folder is DestinationLineEdit's text.
class QSavingMainWindow : public FramelessDialog
{
    Q_OBJECT
public:
    explicit QSavingMainWindow(QWidget* parent = nullptr);

    QLabel* label;
    QLabel* DestinationLabel;
    QLineEdit* DestinationLineEdit;
    QPushButton* BrowseButton;
    QPushButton* StartRecoveryButton;
    QPushButton* CloseButton;

    // The folder picker; tests replace it. It gets the dialog and the start
    // folder and returns the chosen folder, empty when cancelled.
    using Chooser = std::function<QString(QWidget* parent, const QString& start)>;
    static void SetChooser(Chooser chooser);

    // Where removable media are mounted on this system, for the picker's side bar.
    static QStringList MountRoots();

public slots:
    void OnBrowsePath();

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};
