/*
 * Lets the user choose between the source location and a folder of their own, and passes the
 * choice on by signal. The enabled state of Save and Browse carries the rules: the custom choice
 * locks Save until a writable folder has been picked, the default choice frees it at once. Saving
 * emits SavedMsg or CustomLocation and does not close the dialog; the window's SaveCheckedRows
 * does that with accept(). Every way of giving up runs through reject(), which clears bSave.
 */
#include "videorepair/workflow/SaveDlgClass.h"

#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTextEdit>

bool FolderIsWritable(const QString& folder)
{
    // Permission bits do not tell about read-only mounts: try a file.
    if (!QFileInfo(folder).isDir())
        return false;
    // The probe gets a unique name in place of the X's, so it cannot overwrite a file, and it is
    // deleted when it goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral("/.writable-XXXXXX"));
    return probe.open();
}

SaveDlgClass::SaveDlgClass(QWidget* parent) : WorkflowDialog(parent, 494, 177)
{
    setObjectName(QStringLiteral("SaveDlg"));
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    label_2 = new QLabel(frame);
    QFont radioFont(QStringLiteral("Helvetica Neue"));
    radioFont.setPointSize(14);
    // Both radio buttons share the frame as parent, which makes them exclusive: checking one
    // unchecks the other.
    defaultLoc = new QRadioButton(frame);
    defaultLoc->setObjectName(QStringLiteral("defaultLoc"));
    defaultLoc->setFont(radioFont);
    defaultLoc->setChecked(true);
    customLoc = new QRadioButton(frame);
    customLoc->setObjectName(QStringLiteral("customLoc"));
    customLoc->setFont(radioFont);
    RefPath_Edit = new QTextEdit(frame);
    RefPath_Edit->setObjectName(QStringLiteral("RefPath_Edit"));
    StylePathLine(RefPath_Edit);
    RefPath_Edit->setFont(DialogFont());
    Save = new QPushButton(frame);
    Save->setObjectName(QStringLiteral("Save"));
    LocBrowse_Btn = new QPushButton(this);
    LocBrowse_Btn->setObjectName(QStringLiteral("LocBrowse_Btn"));
    cancle = new QPushButton(this);
    cancle->setObjectName(QStringLiteral("cancle"));
    frame->lower();
    SetFixedSizeWidget();
    MakeFrameless();
    // Needs the labels and buttons created above, since it writes to them without a null check.
    Retranslate();
    LocBrowse_Btn->setStyleSheet(
        QStringLiteral("QPushButton{min-height: 20px;min-width: 20px; border-image: url(:/images/Newbrowse-2.png)}"
                       "QPushButton:pressed { border-image: url(:/images/Newbrowse.png);}"));
    LocBrowse_Btn->setEnabled(false);
    connect(LocBrowse_Btn, &QPushButton::clicked, this, &SaveDlgClass::OnBrowseBtn);
    connect(cancle, &QPushButton::clicked, this, &SaveDlgClass::OnCancle);
    // The clicked signal does not fire on setChecked, so code that selects an option, as
    // OnClickedSaveButton does, must set the state of Save and Browse itself.
    connect(customLoc, &QRadioButton::clicked, this, &SaveDlgClass::OnChnageLocOfRepairedFiles);
    connect(Save, &QPushButton::clicked, this, &SaveDlgClass::OnSaveFiles);
    connect(defaultLoc, &QRadioButton::clicked, this, &SaveDlgClass::OnDefaultLoc);
}

void SaveDlgClass::Retranslate()
{
    setWindowTitle(tr("Zuderaz Repair for Video"));
    StyleTitleStrip(label_2, tr("Zuderaz Repair for Video"));
    defaultLoc->setText(tr("Save repaired file at source location."));
    customLoc->setText(tr("Save file at custom location."));
    LocBrowse_Btn->setFont(DialogFont());
    SetButtonTextColour(LocBrowse_Btn, Qt::black);
    LocBrowse_Btn->setText(tr("Browse"));
    StyleStandardButton(cancle, tr("Cancel"));
    StyleActionButton(Save, tr("Save"));
}

// Rectangles are relative to each widget's parent. Browse and Cancel sit on the dialog, the others
// inside the frame, which starts at x = 1: Save ends at 275 + 96 = 371 in the frame, 372 in the
// dialog, 11 pixels before Cancel at 383. A language without its own case keeps the default
// rectangles.
QList<QPair<QWidget*, QRect>> SaveDlgClass::GeometryFor(Language language) const
{
    QRect defaultRect(90, 40, 281, 21), customRect(90, 65, 241, 20);
    switch (language) {
    case German:
    case Italian:
    case Spanish: defaultRect = QRect(90, 40, 401, 21); customRect = QRect(90, 70, 401, 20); break;
    // The default option is 41 high here instead of 21, so it starts 10 pixels further up; it ends
    // at 30 + 41 = 71, about where the custom option begins.
    case French: defaultRect = QRect(90, 30, 401, 41); customRect = QRect(90, 70, 401, 24); break;
    case Chinese: customRect = QRect(90, 70, 241, 17); break;
    case Japanese: defaultRect = QRect(90, 40, 381, 21); customRect = QRect(90, 70, 381, 20); break;
    case English: break;
    }
    return {{frame, QRect(1, 0, 492, 176)},
            {label_2, QRect(0, 0, 497, 29)},
            {RefPath_Edit, QRect(110, 100, 261, 25)},
            {LocBrowse_Btn, QRect(380, 100, 101, 25)},
            {defaultLoc, defaultRect},
            {customLoc, customRect},
            {Save, QRect(275, 136, 96, 29)},
            {cancle, QRect(383, 136, 96, 29)}};
}

void SaveDlgClass::OnDefaultLoc()
{
    LocBrowse_Btn->setEnabled(false);
    Save->setEnabled(true);
}

void SaveDlgClass::OnChnageLocOfRepairedFiles()
{
    LocBrowse_Btn->setEnabled(true);
    // Stays locked until OnBrowseBtn accepts a folder, even if one was picked before.
    Save->setEnabled(false);
}

void SaveDlgClass::OnBrowseBtn()
{
    strSelectedFolder = WorkflowSeams::askFolder(this, tr("Select Folder"), QDir::homePath());
    ShowPath(RefPath_Edit, strSelectedFolder);
    // An empty result has already replaced any earlier choice; OnSaveFiles checks for that and
    // then emits no CustomLocation.
    if (strSelectedFolder.isEmpty())
        return;
    if (!FolderIsWritable(strSelectedFolder)) {
        QMessageBox box(QMessageBox::Information, QString(),
                        tr("Selected destination path is read-only (restricted by the operating system).") +
                            QLatin1Char('\n') + tr("Select a different location to proceed."),
                        QMessageBox::Ok);
        WorkflowSeams::runModal(&box);
        Save->setEnabled(false);
        return;
    }
    // A chosen folder is where the files go, whichever button was last clicked.
    customLoc->setChecked(true);
    Save->setEnabled(true);
}

void SaveDlgClass::OnSaveFiles()
{
    bSave = true;
    if (defaultLoc->isChecked()) {
        LocBrowse_Btn->setEnabled(false);
        emit SavedMsg();
    }
    if (customLoc->isChecked() && !strSelectedFolder.isEmpty()) {
        // The copy is needed because the member is cleared before the signal goes out, so the next
        // save cannot reuse this folder.
        const QString folder = strSelectedFolder;
        RefPath_Edit->clear();
        strSelectedFolder.clear();
        emit CustomLocation(folder);
    }
}

void SaveDlgClass::OnCancle()
{
    reject();
}

// Accepting the dialog does not pass through here, so bSave stays true after a save. Save is left
// disabled, and OnClickedSaveButton enables it again before the dialog is next shown.
void SaveDlgClass::reject()
{
    bSave = false;
    RefPath_Edit->clear();
    Save->setEnabled(false);
    LocBrowse_Btn->setEnabled(false);
    WorkflowDialog::reject();
}
