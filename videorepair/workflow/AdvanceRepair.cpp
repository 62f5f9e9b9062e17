// The advance repair of failed rows with a healthy sample video.
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/AdvanceRepairDialogs.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>

void VideoRepairWindow::OnClickAddReference(unsigned int id)
{
    bAdvancedRepair = true;
    bHomePage = bRepairMOVFile = bAdd_Video_Files = false;
    m_RepairPathList.clear();
    for (int i = 0; i < m_RowButtonList.size() && i < m_RepairTree->topLevelItemCount(); ++i) {
        m_CurrentRowButton = m_RowButtonList.at(i);
        if (m_CurrentRowButton.id != id)
            continue;
        QTreeWidgetItem* row = RowAt(i);
        if (row->text(ColRepairing) == QLatin1String("1")) {
            if (!bProcessRunning) {
                OnPreviewVideoFile(row->text(ColPath));
            } else {
                ShowNotice(tr("Repairing process is still running.\nYou can preview repaired videos "
                              "once the process is complete."));
            }
        }
        if (row->text(ColRepairing) == QLatin1String("0")) {
            strSourceFileName = row->text(ColFileName);
            m_RepairPathList.append(m_CurrentRowButton.sourcePath);
        }
    }
    if (m_RepairPathList.isEmpty() || m_RepairPathList.first().isEmpty())
        return;
    // The dialog opens with "Apply to all files of same format." unticked:
    // the choice of an earlier advance repair, whose files are repaired by
    // now, must not reach this one.
    refDlg->Reset();
    refChkBox = false;
    strCorruptFileList.clear();
    advanceRep = new AdvancedRepairDlg(this, m_RepairPathList.first());
    WorkflowSeams::runModal(advanceRep);
}

void VideoRepairWindow::OnRefe_CheckBoxClicked()
{
    strCorruptFileList.clear();
    refChkBox = refDlg->refe_CheckBox->isChecked();
    const QString sampleSuffix = strReferenceFile.isEmpty() ? QString() : QFileInfo(strReferenceFile).suffix();
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = RowAt(i);
        const QString source = row->text(ColSourcePath);
        // "Same format" does not depend on how the extension is written.
        if (row->text(ColRepairing) == QLatin1String("0") &&
            QFileInfo(source).suffix().compare(sampleSuffix, Qt::CaseInsensitive) == 0)
            strCorruptFileList.append(source);
    }
}

void VideoRepairWindow::OnRepairRefrenceFile()
{
    ui.AbutBtn_1->setEnabled(false);
    ui.Select_All->setEnabled(false);
    bRepairRefAdd = true;
    bAddReferenceBtnClicked = true;
    // A new run: a stop asked for an earlier one is not this run's.
    bStopFlag = false;
    ui.PercentLabl->setText(QStringLiteral("0%"));
    refDlg->hide();

    QStringList files;
    if (refChkBox)
        files = strCorruptFileList;
    // The row whose button was pressed is always repaired, first.
    if (!m_strDestPath.isEmpty()) {
        files.removeAll(m_strDestPath);
        files.prepend(m_strDestPath);
    }

    GreyRows();
    // Each listed file maps to its own failed row, so files of one name from
    // two folders keep their own results.
    QStringList repairing;
    QList<int> rows;
    for (const QString& path : files) {
        int match = -1;
        for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
            if (RowAt(i)->text(ColSourcePath) == path && RowAt(i)->text(ColRepairing) == QLatin1String("0")) {
                match = i;
                break;
            }
        }
        // A file with no row waiting for a sample was repaired already: its
        // output stays as it is.
        if (match < 0)
            continue;
        repairing.append(path);
        rows.append(match);
        RowAt(match)->setCheckState(ColFileName, Qt::Checked);
    }
    if (repairing.isEmpty()) {
        OnRepairFinish();
        return;
    }
    StartBatch(repairing, rows, bRepairRefAdd);
}

void VideoRepairWindow::OnClickedReferenceLinkBtn()
{
}
