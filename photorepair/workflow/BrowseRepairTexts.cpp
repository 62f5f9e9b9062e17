/*
 * Puts the window's captions, tooltips, menu texts and column headings into the language in use. A
 * LanguageChange event reaches changeEvent, which runs RetranslateUi and then SetFixedSizeWidget.
 * RetranslateUi can run many times over one window, so texts that depend on its state sit behind
 * conditions, while the rest are simply set again. The widgets, menu actions and close dialog it
 * writes to must exist before it runs.
 */
#include "photorepair/workflow/BrowseRepair.h"

#include "common/dialogs/CloseApplicationDlg.h"
#include "photorepair/workflow/DrgDrp.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

void BrowseRepair::SetFileListHeader()
{
    // The order of the labels fixes the column numbers, from 0 for the file name to 8 for the
    // created date. Labels without tr() read the same in every language.
    m_treeFileList->setHeaderLabels({tr(" File Name"), tr(" Path"), tr(" Size (KB)"), "FileID", "ParentID",
                                     "Status", "TemporaryPath", tr(" Modified Date"), tr(" Created Date")});
}

QString BrowseRepair::RunHint()
{
    return tr("This may take a while, depending on the number of photos and their file size. Please wait while "
              "the process is completed.");
}

void BrowseRepair::RetranslateUi()
{
    setWindowTitle(tr("Zuderaz Repair for Photo"));
    label->setText(tr("Zuderaz Repair for Photo"));
    label_4->setText(tr("Zuderaz Repair for Photo"));
    Add_FilesmainString->setText(tr("Click on \"Add File\" to add corrupt JPEG files for repair.You can also simply "
                                    "\"Drag & Drop\" them in space above."));
    RemovFileBtn->setText(QStringLiteral("-"));
    label_2->setText(tr("Select All"));
    SelectAll_labl->setText(tr("Select All"));
    ShowLabl->setText(tr("Show Thumbnail"));
    // Filled only while empty, so a text already put there survives a language change, in the
    // language it was written in.
    if (label_3->text().isEmpty())
        label_3->setText(tr("Repairing Selected photos"));

    m_ProductMenu->setTitle(QStringLiteral("Rureduzid"));
    m_HelpMenu->setTitle(tr("&Help"));
    m_AboutAction->setText(tr("&About Zuderaz Repair for Photo"));
    m_UpdateWizardAction->setText(tr("&Update Wizard..."));
    // The shortcut is parsed from the translated string, so a translation must still name a key
    // combination that Qt can parse.
    m_UpdateWizardAction->setShortcut(QKeySequence(tr("Ctrl+U")));
    m_HelpTopicsAction->setText(tr("&Help Topics"));
    m_HelpTopicsAction->setShortcut(QKeySequence(tr("Ctrl+?")));
    m_EmailSupportAction->setText(tr("&Email to Zuderaz Support"));
    m_ViewSupportAction->setText(tr("&View Support Section"));
    m_SubmitEnquiryAction->setText(tr("Submit Enquiry"));
    m_ViewKBAction->setText(tr("&View Knowledgebase Articles"));
    RetranslateLanguageMenu();

    for (QPushButton* help : {HelpBtn, HelpBtn_1})
        help->setToolTip(tr("Help"));
    for (QPushButton* update : {UpdateBtn, UpdateBtn_2})
        update->setToolTip(tr("Update"));
    AddFilesBtn->setToolTip(tr("Add Files"));
    RemovFileBtn->setToolTip(tr("Remove Files"));
    BackBtn_2->setToolTip(tr("Back"));
    m_MoreToolsButton->setText(tr("More Tools"));
    m_MoreToolsButton->setToolTip(tr("More Tools"));
    m_VovirUdarorudAction->setText(tr("Recover Photo"));
    m_VideoRepairAction->setText(tr("Repair Video"));

    if (bFileListReady)
        SetFileListHeader();
    // The result list keeps its labels while the home screen is shown; the
    // first call, at construction, comes before the home screen hides it.
    if (frame2->isVisibleTo(this))
        m_treeRepairList->setHeaderLabels({tr("  File Name"), tr("  Status"), tr("  Path"), tr("  Size"), "Code",
                                           "RowId", "FileRow"});
    m_pCloseDlg->ui.label_2->setText(tr("Are you sure you want to exit?"));
    // During a run the hint is replaced with its translation; outside one, a text already in the
    // label is kept and only an empty label gets the hint.
    if (label_5->text().isEmpty() || m_bRunActive)
        label_5->setText(RunHint());
    AddFilesBtn->setText(tr("Add"));
    SaveRepairBtn_2->setText(tr("Save Repaired Files"));
    StopRepairProcessBtn_2->setText(tr("Stop"));
    StartRepairFilesBtn->setText(tr("Repair"));
    BackBtn_2->setText(QString());
    SetAddFilesPicture();
    FitCaptions();
}

// Only a language change sets the texts and the layout of the language anew;
// other changes of the window are not its concern.
void BrowseRepair::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange)
        return;
    RetranslateUi();
    // Follows RetranslateUi so that the layout is set with the new texts already in place.
    SetFixedSizeWidget();
    QWidget::changeEvent(event);
}
