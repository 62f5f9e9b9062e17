// Saving the repaired videos: kept where they are or copied to a folder.
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/SaveDlgClass.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextEdit>

void VideoRepairWindow::OnClickedSaveButton()
{
    bSave = true;
    bAdvancedRepair = bRepairMOVFile = bHomePage = bAdd_Video_Files = false;
    saveDlgObj->defaultLoc->setChecked(true);
    saveDlgObj->customLoc->setChecked(false);
    saveDlgObj->RefPath_Edit->setText(QString());
    saveDlgObj->Save->setEnabled(true);
    // Browse belongs to the custom location: left enabled by the last save,
    // a folder chosen with it would go unused while the source location is
    // selected, and the save would land beside the sources.
    saveDlgObj->LocBrowse_Btn->setEnabled(false);
    WorkflowSeams::runModal(saveDlgObj);
}

void VideoRepairWindow::OnSavedMsg()
{
    // The repaired files go into a "Repaired" folder beside each source:
    // until now they lay in the program's temporary folder.
    bDefaultLoc = true;
    SaveCheckedRows([this](const QTreeWidgetItem* row) {
        const QString target = QFileInfo(row->text(ColSourcePath)).absolutePath() + QStringLiteral("/Repaired/") +
                               QFileInfo(row->text(ColPath)).fileName();
        // Without a work folder the output already lies there: it is the
        // saved file, and no later clean-up may take it.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(row->text(ColPath)).absoluteFilePath())
            m_RunOutputs.SavedInPlace(row->text(ColPath));
        return target;
    });
}

void VideoRepairWindow::OnCustomLocation(QString folder)
{
    // The last save made decides the clean-up at exit: after this one, the
    // outputs it copied are removed with the rest of the run's.
    bDefaultLoc = false;
    SaveCheckedRows([folder](const QTreeWidgetItem* row) {
        return folder + QLatin1Char('/') + QFileInfo(row->text(ColPath)).fileName();
    });
}

void VideoRepairWindow::SaveCheckedRows(const std::function<QString(const QTreeWidgetItem*)>& targetOf)
{
    m_nSaveFailures = 0;
    m_SaveFailureFolder.clear();
    m_SavedInPart.clear();
    const QString waitText = tr("Wait while repaired files are being saved.");
    int checked = 0;
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i)
        if (RowAt(i)->checkState(ColFileName) == Qt::Checked)
            ++checked;
    // Taken: the dialog goes without giving the save up.
    saveDlgObj->accept();
    GreyRows();
    m_RepairTree->setEnabled(false);
    ui.BackBtn->setEnabled(false);
    ui.FileProgress->reset();
    ui.FileProgress->show();
    ui.FileNameLabl->setText(waitText);
    ui.FileNameLabl->show();
    ui.FileProgress->setMaximum(checked);
    ui.saveBtn->setEnabled(false);
    ui.Select_All->setEnabled(false);

    QStringList files;
    QStringList targets;
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = RowAt(i);
        if (row->text(ColRepairing) == QLatin1String("1") && row->checkState(ColFileName) == Qt::Checked) {
            files.append(row->text(ColPath));
            targets.append(targetOf(row));
            if (row->text(ColStatus) != tr("Completed"))
                m_SavedInPart.append(tr("%1 (%2)").arg(row->text(ColFileName), row->text(ColStatus)));
        }
    }
    m_SavingFiles = files;
    m_FailedCopies.clear();
    m_SavingThread.SetInitialSettings(files, targets);
}

void VideoRepairWindow::OnProgressValue(unsigned int index)
{
    ui.FileProgress->setValue(int(index));
    ui.saveBtn->setEnabled(false);
}

void VideoRepairWindow::OnCopyFailed(QString source)
{
    // An output that did not reach the chosen folder stays where it is.
    ++m_nSaveFailures;
    m_SaveFailureFolder = QFileInfo(source).absolutePath();
    m_FailedCopies.insert(source);
    m_RunOutputs.Keep(source);
}

void VideoRepairWindow::OnProgressFinish()
{
    // An output kept after a failed copy and saved now need not stay.
    for (const QString& file : m_SavingFiles)
        if (!m_FailedCopies.contains(file))
            m_RunOutputs.Release(file);
    m_SavingFiles.clear();
    ShowSettledRows();
    ui.BackBtn->setEnabled(true);
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i)
        RowAt(i)->setCheckState(ColFileName, Qt::Unchecked);
    ui.Select_All->setCheckState(Qt::Unchecked);
    ui.FileNameLabl->hide();
    ui.FileProgress->hide();
    ui.saveBtn->setEnabled(false);
    refeDlg->label_2->setText(QString());
    // The tick only where every file was saved, and "successfully" only
    // where every one came back whole.
    if (m_nSaveFailures == 0 && !m_SavedInPart.isEmpty()) {
        WorkflowDialog::StyleInfo(refeDlg->label_5);
        refeDlg->label_2->setText(tr("Repaired files saved; %n came back only in part: %1.", nullptr,
                                     int(m_SavedInPart.size()))
                                      .arg(m_SavedInPart.join(QStringLiteral("; "))));
    } else if (m_nSaveFailures == 0) {
        WorkflowDialog::StyleTick(refeDlg->label_5);
        refeDlg->label_2->setText(tr("Repaired files saved successfully."));
    } else {
        WorkflowDialog::StyleInfo(refeDlg->label_5);
        refeDlg->label_2->setText(tr("%n repaired file(s) could not be saved: a file of the same name exists in the "
                                     "chosen folder, or the copy failed. They stay in \"%1\".",
                                     nullptr, m_nSaveFailures)
                                      .arg(QDir::toNativeSeparators(m_SaveFailureFolder)));
    }
    WorkflowSeams::runModal(refeDlg);
    m_RepairTree->setEnabled(true);
    ui.BackBtn->setEnabled(true);
    ui.Select_All->setEnabled(true);
}

void VideoRepairWindow::ChangeDestPath()
{
    m_DestDir = WorkflowSeams::askFolder(nullptr, tr("Choose Location"), QDir::homePath());
}
