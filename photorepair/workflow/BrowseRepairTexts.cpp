#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/workflow/DrgDrp.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

void BrowseRepair::RetranslateUi()
{
    setWindowTitle(tr("Zuderaz Repair for Photo"));
    m_headingLabel->setText(tr("Add photos to repair"));
    m_dropHintLabel->setText(tr("Drop JPEG photos here or press Add Files"));
    m_treeFileList->setHeaderLabels({tr("  File Name"), tr("  Path"), tr(" Size (KB)"), "FileID", "ParentID",
                                     "Status", "TemporaryPath", tr(" Modified Date"), tr(" Created Date")});
    label_2->setText(tr("Select All"));
    AddFilesBtn->setText(tr("Add Files"));
    RemovFileBtn->setText(tr("Remove Files"));
    StartRepairFilesBtn->setText(tr("Repair"));
    UpdateBtn->setText(tr("Update"));
    HelpBtn->setText(tr("Help"));
    m_MoreToolsButton->setText(tr("More Tools"));
    m_MoreToolsButton->setToolTip(tr("More Tools"));
    m_VovirUdarorudAction->setText(tr("Recover Photo"));
    m_VideoRepairAction->setText(tr("Repair Video"));
    m_AboutAction->setText(tr("&About Zuderaz Repair for Photo"));
    m_HelpTopicsAction->setText(tr("&Help Topics"));
    m_HelpTopicsAction->setShortcut(QKeySequence(tr("Ctrl+?")));
    m_EmailSupportAction->setText(tr("&Email to Zuderaz Support"));
    m_ViewKBAction->setText(tr("&View Knowledgebase Articles"));
    RetranslateLanguageMenu();

    m_treeRepairList->setHeaderLabels({tr("  File Name"), tr("  Status"), tr("  Path"), tr("  Size"), "Code",
                                       "RowId", "FileRow", QString()});
    checkBox1_2->setText(tr("Select All"));
    checkBox3->setText(tr("Show Thumbnail"));
    BackBtn_2->setText(tr("Back"));
    StopRepairProcessBtn_2->setText(tr("Stop"));
    SaveRepairBtn_2->setText(tr("Save Repaired Files"));
}

void BrowseRepair::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}
