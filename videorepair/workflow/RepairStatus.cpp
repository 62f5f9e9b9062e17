// What the engine reports during a run, shown on the repair page.
#include "common/dialogs/StopDlg.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>

// Moves on to the next row of the batch and shows it as being worked on. The reports that follow
// find their row through the same m_nBatchPos, so the position is counted up even after a stop,
// before the early return.
void VideoRepairWindow::OnWriteProcessingStatus(QString)
{
    // The engine takes the files in the order it was given them, so the
    // n-th announced file belongs to the n-th row of the batch.
    ++m_nBatchPos;
    if (bStopFlag)
        return;
    // A position outside the batch gives -1, for which no row is expected. A row that is no longer
    // "4", queued, is left alone too, so an aborted row is not brought back to "Processing".
    QTreeWidgetItem* row = RowAt(m_BatchRows.value(m_nBatchPos, -1));
    if (!row || row->text(ColState) != QLatin1String("4"))
        return;
    row->setData(ColStatus, Qt::ForegroundRole, QColor(QStringLiteral("gray")));
    row->setData(ColStatus, Qt::TextAlignmentRole, int(Qt::AlignVCenter));
    row->setText(ColStatus, tr("Processing"));
    // The "1" is what ApplyResult looks for when the file's result arrives; the "5" keeps the row
    // from being taken up twice.
    row->setText(ColAction2, QStringLiteral("1"));
    row->setText(ColState, QStringLiteral("5"));
    const int index = m_BatchRows.value(m_nBatchPos);
    // The button list runs beside the rows under the same index but may be shorter. The record is
    // copied, while its button pointer still leads to the button in the list.
    if (index < m_RowButtonList.size()) {
        m_CurrentRowButton = m_RowButtonList.at(index);
        m_CurrentRowButton.button->hide();
    }
}

void VideoRepairWindow::OnFileNameLabel(QString name)
{
    ui.FileNameLabl->show();
    ui.FileNameLabl->setText(tr("Repairing ") + name);
    // The overall bar, its label and the percentage go away together while bAddReferenceBtnClicked
    // is set, and come back with the next file name once it is not.
    const bool overall = !bAddReferenceBtnClicked;
    ui.overAllProgess_2->setVisible(overall);
    ui.OverAllProgessLabl->setVisible(overall);
    ui.PercentLabl->setVisible(overall);
}

// Turns the page to its running state. Saving and going back are closed off here, and
// OnRepairFinish or OnProcessAborted opens them again.
void VideoRepairWindow::OnShowProgressBar()
{
    ui.FileProgress->show();
    ui.stopBtn->show();
    ui.PercentLabl->show();
    ui.PreviewBtn->hide();
    ui.MainString_labl_2->hide();
    ui.chnageLoc_Labl_2->hide();
    ui.ChnageLoc_Btn_2->hide();
    ui.saveBtn->hide();
    ui.BackBtn->setEnabled(false);
}

void VideoRepairWindow::OnSetProgressBarRange(unsigned int maximum)
{
    ui.FileProgress->reset();
    // The engine counts in unsigned numbers and the bar in int. A maximum of 3000000000 would turn
    // negative in the cast, so it is held at INT_MAX, 2147483647.
    ui.FileProgress->setMaximum(int(qMin<unsigned>(maximum, INT_MAX)));
    if (bProcessRunning)
        ui.Select_All->setEnabled(false);
}

void VideoRepairWindow::OnsetProgressvalue(unsigned int value)
{
    // Held at the same limit as the maximum, so a very large count still ends with a full bar.
    ui.FileProgress->setValue(int(qMin<unsigned>(value, INT_MAX)));
}

void VideoRepairWindow::OnShowOverAllProgressBar()
{
    ui.OverAllProgessLabl->show();
    ui.overAllProgess_2->show();
    ui.PercentLabl->show();
}

void VideoRepairWindow::OnOverAllProgressBarMax(unsigned int maximum)
{
    ui.overAllProgess_2->reset();
    ui.overAllProgess_2->setMaximum(int(qMin<unsigned>(maximum, INT_MAX)));
}

void VideoRepairWindow::OnOverAllProgressValue(unsigned int value, unsigned int percent)
{
    // The bar's value and the percentage come from the sender as two separate numbers; nothing
    // here derives one from the other.
    ui.overAllProgess_2->setValue(int(qMin<unsigned>(value, INT_MAX)));
    ui.PercentLabl->setText(QString::number(percent) + QLatin1Char('%'));
}

void VideoRepairWindow::OnWriteStatus(bool found, bool other, QString name)
{
    // Either flag counts as a repaired file.
    ApplyResult(found || other, name, false);
}

void VideoRepairWindow::OnOutputNamed(QString path)
{
    // The output may have taken another name than the source's: preview and
    // save use the file actually written.
    if (QTreeWidgetItem* row = RowAt(m_BatchRows.value(m_nBatchPos, -1)))
        row->setText(ColPath, path);
}

// Keeps the decoder's findings in the row itself, where ResultText reads them. They should arrive
// before the file's result: ApplyResult writes the status text at once, and a later finding shows
// only when the text is next rebuilt. A name that does not match the current row is dropped.
void VideoRepairWindow::OnFramesDecoded(QString name, int decoded, unsigned int samples, bool errorFree)
{
    QTreeWidgetItem* row = RowAt(m_BatchRows.value(m_nBatchPos, -1));
    if (!row || row->text(ColFileName) != name)
        return;
    row->setData(ColStatus, DecodedRole, decoded);
    row->setData(ColStatus, SamplesRole, samples);
    row->setData(ColStatus, ErrorFreeRole, errorFree);
}

void VideoRepairWindow::OnTracksRecovered(QString name, unsigned int headerFrames, int soundMs, bool soundExpected,
                                          bool cutShort)
{
    QTreeWidgetItem* row = RowAt(m_BatchRows.value(m_nBatchPos, -1));
    if (!row || row->text(ColFileName) != name)
        return;
    // Stored under roles of the status cell, so they stay with the row and the text can be rebuilt
    // from them after the run.
    row->setData(ColStatus, HeaderFramesRole, headerFrames);
    row->setData(ColStatus, SoundMsRole, soundMs);
    row->setData(ColStatus, SoundExpectedRole, soundExpected);
    row->setData(ColStatus, CutShortRole, cutShort);
}

// Compares the decoded frames with the larger of the frames written and those the header lists.
// With 300 written and decoded but 450 listed, the text is "300 of 450 frames recovered"; if sound
// was expected and 12340 ms came back, ", 12.3 s of sound" follows.
QString VideoRepairWindow::ResultText(const QTreeWidgetItem* row)
{
    // "Completed" only where every frame written decodes, the clip's sound
    // came back with it and nothing its own header lists was left out, nor
    // lost where its data was cut short; otherwise the row says what was
    // recovered.
    const QVariant decodedData = row->data(ColStatus, DecodedRole);
    // No decoder report was stored for this row, so there is nothing to weigh and the plain word
    // is used.
    if (!decodedData.isValid())
        return tr("Completed");
    const int decoded = decodedData.toInt();
    const int samples = row->data(ColStatus, SamplesRole).toInt();
    // A header count of 0 means unknown; the larger value then falls back to the number of samples
    // written.
    const int listed = qMax(samples, row->data(ColStatus, HeaderFramesRole).toInt());
    const bool soundExpected = row->data(ColStatus, SoundExpectedRole).toBool();
    // A missing value must not read as a number of its own, so it becomes -1, the mark for no
    // sound.
    const int soundMs = row->data(ColStatus, SoundMsRole).isValid() ? row->data(ColStatus, SoundMsRole).toInt() : -1;
    QString sound;
    if (soundExpected)
        sound = soundMs > 0 ? tr(", %1 s of sound").arg(soundMs / 1000.0, 0, 'f', 1) : tr(", no sound");
    // No decoder ran; a container whose pictures the engine does not count
    // names none.
    if (decoded < 0)
        return (samples > 0 ? tr("%n frame(s) recovered, not checked", nullptr, samples) : tr("Repaired, not checked")) +
               sound;
    const bool errorFree = row->data(ColStatus, ErrorFreeRole).toBool();
    const bool cutShort = row->data(ColStatus, CutShortRole).toBool();
    // All four conditions are needed. OnRepairFinish compares the row's text with this very word
    // to find partial results, so the two must stay the same.
    if (decoded == listed && errorFree && (!soundExpected || soundMs > 0) && !cutShort)
        return tr("Completed");
    if (decoded == listed && !errorFree)
        return tr("%n frame(s) recovered, with decoding errors", nullptr, samples) + sound;
    // Reached when the frames are complete and free of errors, but expected sound is missing or
    // the data was cut short.
    if (decoded == listed)
        return tr("%n frame(s) recovered", nullptr, samples) + sound;
    return tr("%1 of %2 frames recovered").arg(decoded).arg(listed) + sound;
}

void VideoRepairWindow::OnWriteAVIFileStatus(bool ok, QString name)
{
    ApplyResult(ok, name, true);
}

// Settles the current row in one of two ways. A row marked "1" in ColAction2 takes the result of
// its run, good or bad; a row that failed before and is not so marked can only improve, and a
// second failure leaves it as it is. After a stop, or when the name does not match the row,
// nothing changes.
void VideoRepairWindow::ApplyResult(bool repaired, const QString& name, bool aviFamily)
{
    if (bStopFlag)
        return;
    const int index = m_BatchRows.value(m_nBatchPos, -1);
    QTreeWidgetItem* row = RowAt(index);
    if (!row || row->text(ColFileName) != name)
        return;
    if (row->text(ColAction2) == QLatin1String("1")) {
        if (repaired) {
            if (aviFamily)
                row->setData(ColStatus, Qt::ForegroundRole, QColor(QStringLiteral("gray")));
            else
                SetStatus(row, QString(), "gray");
            row->setData(ColStatus, Qt::TextAlignmentRole, int(Qt::AlignVCenter));
            row->setText(ColStatus, ResultText(row));
            // Takes the row out of the unfinished ones, so a later stop does not mark it as
            // aborted.
            row->setText(ColAction2, QStringLiteral("2"));
            row->setText(ColRepairing, QStringLiteral("1"));
            StyleRowButton(index, tr("Preview"), Qt::gray, true);
            ++m_RepairedFileCount;
        } else {
            if (aviFamily)
                row->setData(ColStatus, Qt::ForegroundRole, QColor(QStringLiteral("gray")));
            else
                SetStatus(row, QString(), "gray");
            row->setData(ColStatus, Qt::TextAlignmentRole, int(aviFamily ? Qt::AlignTop : Qt::AlignVCenter));
            row->setText(ColStatus, tr("Awaiting Action"));
            // ColAction2 stays at "1" here. If the run is then stopped, OnProcessAborted first
            // writes "Aborted" into this row, and ShowSettledRows turns it back to "Awaiting
            // Action" because of this "0".
            row->setText(ColRepairing, QStringLiteral("0"));
            // There is no output to save, so the row must not stay checked.
            row->setCheckState(ColFileName, Qt::Unchecked);
            StyleRowButton(index, tr("Advance Repair"), Qt::gray, true);
            m_CurrentRowButton.button->setEnabled(true);
            ++m_FailedFileCount;
        }
        // The new status text may be wider than the old one, so the columns are fitted again.
        FitRepairColumns();
        return;
    }
    // A row that failed earlier has now been repaired. Its mark goes from "0" to "1", which also
    // lets it be previewed and checked for saving.
    if (repaired && row->text(ColRepairing) == QLatin1String("0")) {
        row->setData(ColStatus, Qt::TextAlignmentRole, int(Qt::AlignVCenter));
        if (!aviFamily)
            row->setFont(ColStatus, RepairListFont());
        row->setText(ColStatus, ResultText(row));
        row->setText(ColRepairing, QStringLiteral("1"));
        if (index < m_RowButtonList.size()) {
            m_CurrentRowButton = m_RowButtonList.at(index);
            m_CurrentRowButton.button->setText(QString());
            m_CurrentRowButton.button->hide();
        }
        ++m_RepairedFileCount;
        FitRepairColumns();
    }
}

void VideoRepairWindow::OndisableAddReferenceBtn()
{
    // Locks the whole list, not one button. OnRepairFinish and OnProcessAborted unlock it.
    m_RepairTree->setEnabled(false);
}

void VideoRepairWindow::OnRepairFinish()
{
    // A stop question still open has nothing left to stop: a late Yes would
    // stop the next run before it began.
    stopDlgObj->hide();
    for (QWidget* hidden : {static_cast<QWidget*>(ui.FileProgress), static_cast<QWidget*>(ui.overAllProgess_2),
                            static_cast<QWidget*>(ui.stopBtn), static_cast<QWidget*>(ui.OverAllProgessLabl),
                            static_cast<QWidget*>(ui.FileNameLabl)})
        hidden->hide();
    ui.BackBtn->show();
    ui.BackBtn->setEnabled(true);
    ui.stringLabl->setText(tr("Repair Process Completed"));
    ui.stringLabl_2->setText(tr("Click on the 'Save Repaired Files' to save all your repaired videos. Click the "
                                "'Preview' under Action column to preview repaired videos. "));
    ui.PreviewBtn->hide();
    // A first setting only; the count of checked rows at the end of this method decides what the
    // box shows.
    ui.Select_All->setChecked(true);
    ui.Select_All->setEnabled(true);
    ui.AbutBtn_1->setEnabled(true);
    ui.saveBtn->show();
    ui.PercentLabl->hide();
    ui.PercentLabl->setText(QStringLiteral("0%"));
    // With the batch empty, a late report from the engine looks up -1 and changes no row.
    m_BatchRows.clear();
    // The run may have written over what an open preview shows: it closes.
    m_PreviewThread.EndHelper();

    // The summary judges by the rows as they stand: the counters run on
    // over the runs of the program.
    int repairedRows = 0, failedRows = 0, partRows = 0;
    // Each comparison adds 0 or 1. Rows reading "Completed", "300 of 450 frames recovered" and
    // "Awaiting Action" give 2 repaired, 1 failed and 1 partial. Partial means a repaired row
    // whose text is not exactly "Completed", so this must run while the status texts are up to
    // date.
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
        const bool repaired = RowAt(i)->text(ColRepairing) == QLatin1String("1");
        repairedRows += repaired;
        failedRows += RowAt(i)->text(ColRepairing) == QLatin1String("0");
        partRows += repaired && RowAt(i)->text(ColStatus) != tr("Completed");
    }
    auto* summary = new repairFinishDialog(this, repairedRows, failedRows, partRows);
    WorkflowSeams::runModal(summary);

    m_RepairTree->setEnabled(true);
    ui.referenceLinkBtn->setFocusPolicy(Qt::NoFocus);
    ShowSettledRows();
    int checked = 0, unchecked = 0;
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
        // Both flags are raised here if a row calls for it and are not lowered, so an earlier true
        // stays.
        QTreeWidgetItem* row = RowAt(i);
        if (row->text(ColRepairing) == QLatin1String("0"))
            bAdvancedRepair = true;
        else if (row->text(ColRepairing) == QLatin1String("1"))
            bSave = true;
        if (row->checkState(ColFileName) == Qt::Checked)
            ++checked;
        else if (row->checkState(ColFileName) == Qt::Unchecked)
            ++unchecked;
    }
    // The box needs its third state to show a mix. No checked row, or an empty list, clears it; no
    // unchecked row sets it; two checked out of three show it as partly checked.
    ui.Select_All->setTristate(true);
    if (checked == 0)
        ui.Select_All->setCheckState(Qt::Unchecked);
    else if (unchecked == 0)
        ui.Select_All->setCheckState(Qt::Checked);
    else
        ui.Select_All->setCheckState(Qt::PartiallyChecked);
    ui.saveBtn->setEnabled(checked > 0);
    ui.BackBtn->setEnabled(true);
}

// Brings the page back from its running state after a stop and sorts the rows into finished and
// aborted ones. The reference file and the batch of the stopped run are dropped, so they do not
// carry over into the next one.
void VideoRepairWindow::OnProcessAborted()
{
    stopDlgObj->hide();
    m_RepairThread.quit();
    ui.AbutBtn_1->setEnabled(true);
    m_RepairTree->setEnabled(true);
    ui.FileProgress->hide();
    ui.stopBtn->hide();
    ui.referenceLinkBtn->hide();
    ui.Select_All->show();
    ui.Select_All->setChecked(true);
    ui.Select_All->setEnabled(true);
    ui.PreviewBtn->hide();
    refChkBox = false;
    ui.saveBtn->show();
    ui.PreviewBtn->setEnabled(false);
    ui.overAllProgess_2->hide();
    ui.FileNameLabl->hide();
    ui.BackBtn->show();
    ui.BackBtn->setEnabled(true);
    ui.OverAllProgessLabl->hide();
    ui.PercentLabl->hide();
    strReferenceFile.clear();
    m_NewRefList.clear();
    m_BatchRows.clear();

    int settled = 0;
    bool anyRepaired = false;
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = RowAt(i);
        const QString action2 = row->text(ColAction2);
        // "0" and "1" are rows without a successful result, whether they were waiting, in work or
        // failed. They are marked aborted and unchecked; the others count as settled.
        if (action2 == QLatin1String("0") || action2 == QLatin1String("1")) {
            row->setData(ColStatus, Qt::ForegroundRole, QColor(QStringLiteral("red")));
            row->setText(ColStatus, tr("Aborted"));
            // OnWriteProcessingStatus takes up only rows in state "4", so this one is passed over
            // if the engine still announces its file.
            row->setText(ColState, QStringLiteral("-1"));
            row->setCheckState(ColFileName, Qt::Unchecked);
            ColourRowButton(i, Qt::blue);
        } else {
            ++settled;
        }
        anyRepaired = anyRepaired || row->text(ColRepairing) == QLatin1String("1");
    }
    // A failed row ends as "Awaiting Action" even when the stop met it.
    ShowSettledRows();
    // With nothing settled there is nothing to save. Otherwise the box shows a mix without
    // counting the check marks, and saving depends on at least one repaired row, which may come
    // from an earlier run.
    if (settled == 0) {
        ui.saveBtn->setEnabled(false);
        ui.Select_All->setCheckState(Qt::Unchecked);
    } else {
        ui.Select_All->setTristate(true);
        ui.Select_All->setCheckState(Qt::PartiallyChecked);
        ui.saveBtn->setEnabled(anyRepaired);
    }
}

// Paints the finished rows gray, with their text and button rebuilt from the row's stored marks.
// Rows with neither "0" nor "1" in ColRepairing keep their look, and the loop ends at the shorter
// of the two lists or as soon as a stop is asked for.
void VideoRepairWindow::GreyRows()
{
    for (int i = 0; i < m_RepairTree->topLevelItemCount() && i < m_RowButtonList.size() && !bStopFlag; ++i) {
        QTreeWidgetItem* row = RowAt(i);
        if (row->text(ColRepairing) == QLatin1String("1")) {
            SetStatus(row, ResultText(row), "gray");
            row->setData(ColStatus, Qt::TextAlignmentRole, int(Qt::AlignVCenter));
            StyleRowButton(i, tr("Preview"), Qt::gray, true);
        } else if (row->text(ColRepairing) == QLatin1String("0")) {
            SetStatus(row, tr("Awaiting Action"), "gray");
            row->setData(ColStatus, Qt::TextAlignmentRole, int(Qt::AlignVCenter));
            row->setCheckState(ColFileName, Qt::Unchecked);
            StyleRowButton(i, tr("Advance Repair"), Qt::gray, true);
        }
    }
}

// The counterpart of GreyRows, called at the end of a run and after a stop: buttons turn blue, and
// status texts turn blue for failed rows and black for repaired ones. A row with neither mark
// keeps its text, so "Aborted" stays there.
void VideoRepairWindow::ShowSettledRows()
{
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = RowAt(i);
        if (row->text(ColRepairing) == QLatin1String("0")) {
            SetStatus(row, tr("Awaiting Action"), "blue");
            ColourRowButton(i, Qt::blue);
        } else if (row->text(ColRepairing) == QLatin1String("1")) {
            ColourRowButton(i, Qt::blue);
            row->setData(ColStatus, Qt::ForegroundRole, QColor(QStringLiteral("black")));
            // Built again from the stored findings, so a decoder report that came after the result
            // is now included.
            row->setText(ColStatus, ResultText(row));
        }
    }
    // Done once after all texts are in place, as each of them may change the width needed.
    FitRepairColumns();
}
