#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/engine/SaveNames.h"
#include "photorepair/engine/jpg_repair.h"

#include "common/dialogs/CloseApplicationDlg.h"
#include "common/dialogs/StopDlg.h"
#include "photorepair/shell/WipeFolder.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/AdvancedRepairDlg.h"
#include "photorepair/workflow/DrgDrp.h"
#include "photorepair/workflow/ReferenceFileDlg.h"
#include "photorepair/workflow/RepairDialogs.h"
#include "photorepair/workflow/RepairStatus.h"
#include "platform/desktop/TextFit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

constexpr int kButtonColumn = 1;

void SetButtonLook(QPushButton* button, const QColor& colour, const QString& text, bool enabled)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    QFont font(QStringLiteral("Helvetica neue Medium"), 12);
    font.setUnderline(true);
    button->setFont(font);
    button->setFlat(true);
    // A style sheet takes the place of the palette's text colour: it names the colour itself.
    button->setStyleSheet(QStringLiteral("text-align: left; color: %1;").arg(colour.name()));
    button->setText(text);
    button->setEnabled(enabled);
    button->show();
}

} // namespace

// Repair: the ticked photos become the rows of the repair list and the
// worker takes them up.
void BrowseRepair::OnSaveWindow()
{
    if (m_thread->isRunning())
        return;
    QList<RepairInput> inputs;
    m_treeRepairList->clear();
    m_inputRows.clear();
    for (int i = 0; i < m_treeFileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = m_treeFileList->topLevelItem(i);
        if (file->checkState(0) != Qt::Checked)
            continue;
        const int id = inputs.size() + 1;
        auto* row = new QTreeWidgetItem(m_treeRepairList);
        row->setText(0, file->text(0));
        row->setIcon(0, QFileIconProvider().icon(QFileInfo(file->text(1))));
        row->setText(2, file->text(1));
        row->setText(5, QString::number(id));
        row->setText(6, QStringLiteral("1"));
        m_inputRows.insert(id, row);
        inputs << RepairInput{id, file->text(1)};
    }
    if (inputs.isEmpty())
        return;
    if (!m_thread->Init(inputs))
        return;
    m_runRows.clear();
    for (const RepairInput& input : qAsConst(inputs))
        m_runRows << input.row;
    m_bResultsSaved = false;
    m_nRepairTotal = inputs.size();
    label_5->setText(RunHint());
    Preview_Label->clear();
    EnterRunScreen();
}

void BrowseRepair::EnterRunScreen()
{
    m_bRunActive = true;
    frame->hide();
    frame2->show();
    label_3->setText(tr("Repairing Selected photos"));
    FitCaptions();
    progressBar_2->setRange(0, m_nRepairTotal);
    progressBar_2->setValue(0);
    for (QWidget* w : {static_cast<QWidget*>(progressBar_2), static_cast<QWidget*>(label_RepairFileName),
                       static_cast<QWidget*>(Percnt_Label), static_cast<QWidget*>(StopRepairProcessBtn_2)})
        w->show();
    SaveRepairBtn_2->hide();
    // A picture of the previous results does not stay in sight during a run.
    graphicsView->hide();
    Preview_Label->show();
    BackBtn_2->setEnabled(false);
    OnSetCheckBoxEnabled();
    checkBox3->setEnabled(false);
}

namespace {

bool OffersAdvanceRepair(const QTreeWidgetItem* row)
{
    const int status = row->text(4).toInt();
    return status == RepairStatus::Failed || status == RepairStatus::AdvanceOffered ||
           status == RepairStatus::SampleRepair;
}

bool IsJpegPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG");
}

} // namespace

// Advance Repair of a row: the explanation, then the sample dialog, whose
// Repair starts the run with a sound photo of the same camera.
void BrowseRepair::OnClickAddReference(int rowId)
{
    if (m_thread->isRunning())
        return;
    m_app.bStopFlag = 0;
    m_pReferenceFileDlg->Reset();
    m_app.m_nRefRowId = rowId;
    // The pressed row itself, not the first row of the same name: two
    // photos of one name from two folders each get their own sample.
    QTreeWidgetItem* row = m_inputRows.value(rowId);
    QString path;
    if (row) {
        path = row->text(2);
        m_app.m_CurrentSuffix = QFileInfo(path).suffix();
    }
    QString layout;
    if (m_app.m_CurrentSuffix == QLatin1String("HEIC") || m_app.m_CurrentSuffix == QLatin1String("heic")) {
        jpg_repair engine(m_app);
        layout = HeicLayoutName(engine.CheckingImageType(path));
    }
    m_pAdvancedRepairDlg = std::make_unique<AdvancedRepairDlg>(m_app, m_pReferenceFileDlg.get(),
                                                               [this](QDialog* dialog) { m_runModal(dialog); });
    m_pAdvancedRepairDlg->SetExplanation(m_app.m_CurrentSuffix, layout);
    m_pAdvancedRepairDlg->setFocus();
    m_runModal(m_pAdvancedRepairDlg.get());
}

// Repair of the sample dialog: the JPEG run takes the pressed row, or with
// "Apply to all" every JPEG row still offering Advance Repair; the HEIC run
// the pressed row.
void BrowseRepair::ReferenceRepairProcess()
{
    if (m_thread->isRunning() || m_app.m_RefFilePath.isEmpty())
        return;
    QList<RepairInput> inputs;
    const bool jpeg = m_app.m_bJpegRefRepairJob;
    if (!jpeg && !m_app.m_bHeicRefRepairJob)
        return;
    for (int i = 0; i < m_treeRepairList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_treeRepairList->topLevelItem(i);
        const int id = row->text(5).toInt();
        if (id == m_app.m_nRefRowId ||
            (jpeg && m_app.m_bRefApplyToAll && OffersAdvanceRepair(row) && IsJpegPath(row->text(2))))
            inputs << RepairInput{id, row->text(2)};
    }
    if (inputs.isEmpty() || !m_thread->InitReference(inputs, m_app.m_RefFilePath))
        return;
    m_runRows.clear();
    for (const RepairInput& input : qAsConst(inputs))
        m_runRows << input.row;
    // The sample run's outputs are new and unsaved: Back and closing ask
    // again before they wipe them.
    m_bResultsSaved = false;
    m_pReferenceFileDlg->accept();
    Preview_Label->clear();
    m_nRepairTotal = inputs.size();
    EnterRunScreen();
}

void BrowseRepair::OnRefe_CheckBoxClicked()
{
    m_app.m_bRefApplyToAll = m_pReferenceFileDlg->refe_CheckBox->checkState() == Qt::Checked ? 1 : 0;
}

void BrowseRepair::StopProcess()
{
    m_runModal(stopDlgObj);
}

// Yes: only the request; the worker ends at its next check and the rows are
// settled when it reports its end.
void BrowseRepair::OnStopProcess()
{
    stopDlgObj->close();
    // The question may outlive its run: a Yes given after the run ended has
    // nothing to stop, and must leave the next run's Stop button alone.
    if (!m_bRunActive)
        return;
    m_thread->Stop();
    m_app.m_bRefApplyToAll = 0;
    StopRepairProcessBtn_2->setEnabled(false);
    label_RepairFileName->setText(tr("Stopping..."));
}

void BrowseRepair::OnRunProcess()
{
    stopDlgObj->hide();
}

void BrowseRepair::OnShowProgresslabel(QString text, QString percent)
{
    label_RepairFileName->setText(text);
    Percnt_Label->setText(percent);
}

void BrowseRepair::OnRowStatus(int row, int status)
{
    if (QTreeWidgetItem* item = m_inputRows.value(row))
        SetRowState(item, status);
}

void BrowseRepair::OnResultRow(int row, RepairResult result)
{
    QTreeWidgetItem* input = m_inputRows.value(row);
    if (!input)
        return;
    auto* child = new QTreeWidgetItem(input);
    child->setText(0, result.name);
    child->setText(1, result.kind);
    child->setToolTip(1, result.kind);
    child->setText(3, result.size);
    if (result.outcome)
        child->setData(0, RepairRole::Outcome, result.outcome);
    if (result.status)
        child->setText(4, QString::number(result.status));
    // A copy whose picture is as damaged as the photo was is listed, and can
    // be looked at, but is not offered for saving as repaired.
    if (IsSaveable(child))
        child->setCheckState(0, Qt::Unchecked);
    else
        child->setFlags(child->flags() & ~Qt::ItemIsUserCheckable);
    const bool thumb = result.kind == tr("Thumbnail");
    // Where the run wrote it: a RAW file's second picture is listed as its
    // thumbnail but lies beside its first.
    child->setData(0, Qt::UserRole, result.path);
    child->setIcon(0, QFileIconProvider().icon(QFileInfo(result.path)));
    child->setHidden(thumb && !checkBox3->isChecked());
    input->setExpanded(true);
}

QString BrowseRepair::OutputPathOf(QTreeWidgetItem* row) const
{
    return row ? row->data(0, Qt::UserRole).toString() : QString();
}

void BrowseRepair::SetRowNote(QTreeWidgetItem* row, const QString& note)
{
    QTreeWidgetItem* line = nullptr;
    for (int i = 0; i < row->childCount() && !line; ++i) {
        if (row->child(i)->data(0, RepairRole::Note).toBool())
            line = row->child(i);
    }
    if (note.isEmpty()) {
        delete line;
        return;
    }
    if (!line) {
        line = new QTreeWidgetItem;
        line->setData(0, RepairRole::Note, true);
        line->setFlags(Qt::ItemIsEnabled);
        QFont font = line->font(0);
        font.setItalic(true);
        line->setFont(0, font);
        line->setForeground(0, QColor(Qt::darkRed));
        row->insertChild(0, line);
        line->setFirstColumnSpanned(true);
    }
    line->setText(0, note);
    row->setExpanded(true);
}

void BrowseRepair::SetRowState(QTreeWidgetItem* row, int status)
{
    row->setText(4, QString::number(status));
    // A row that offers the advance repair, or was stopped, says so with the
    // button in this column; one that ended with nothing written, in words.
    row->setText(1, status == RepairStatus::NothingWritten ? tr("Not repaired") : QString());
    // The column is narrow for longer translations: the whole text on hover.
    row->setToolTip(1, row->text(1));
    // The offer of a sample alone does not say the photo failed: a line
    // under it does, in the run's words where it knew why, until a repair
    // with a sample mends it. A new try forgets the words of the last.
    const QString why = row->data(0, RepairRole::Why).toString();
    if (status == RepairStatus::Failed || status == RepairStatus::AdvanceOffered)
        SetRowNote(row, why.isEmpty() ? tr("Not repaired") : why);
    else if (status != RepairStatus::SampleRepair)
        SetRowNote(row, QString());
    else
        row->setData(0, RepairRole::Why, QVariant());
    auto* button = qobject_cast<QPushButton*>(m_treeRepairList->itemWidget(row, kButtonColumn));
    if (status == RepairStatus::Failed || status == RepairStatus::AdvanceOffered ||
        status == RepairStatus::SampleRepair) {
        if (!button) {
            button = new QPushButton(m_treeRepairList);
            button->setObjectName(QStringLiteral("AdvanceRepair_") + row->text(5));
            m_treeRepairList->setItemWidget(row, kButtonColumn, button);
            const int rowId = row->text(5).toInt();
            connect(button, &QPushButton::clicked, this, [this, rowId] { OnClickAddReference(rowId); });
        }
        // While the run goes on the offer is grey; its end makes it blue.
        if (m_bRunActive)
            SetButtonLook(button, Qt::gray, tr("Advanced repair"), true);
        else
            SetButtonLook(button, Qt::blue, tr("Advanced Repair"), true);
        // The offer is read whole: its column grows to it where the face is wider.
        FitColumnToTexts(m_treeRepairList, kButtonColumn, {button->text()}, button->font());
    } else if (status == RepairStatus::Stopped) {
        if (!button) {
            button = new QPushButton(m_treeRepairList);
            button->setObjectName(QStringLiteral("Aborted_") + row->text(5));
            m_treeRepairList->setItemWidget(row, kButtonColumn, button);
        }
        SetButtonLook(button, Qt::red, tr("Aborted"), false);
    } else if (button) {
        button->hide();
        button->setEnabled(false);
    }
}

// The worker has ended: settle the rows it did not finish, reset the
// per-file state, then show the results.
void BrowseRepair::OnRunEnded(bool stopped, QList<int> unfinishedRows)
{
    m_app.m_bJpegRefRepairJob = 0;
    for (int id : unfinishedRows) {
        if (QTreeWidgetItem* row = m_inputRows.value(id))
            SetRowState(row, RepairStatus::Stopped);
    }
    if (stopped) {
        for (QTreeWidgetItem* row : qAsConst(m_inputRows)) {
            if (row->text(4).toInt() == RepairStatus::Failed)
                SetRowState(row, RepairStatus::AdvanceOffered);
        }
    }
    m_bRunActive = false;
    EndRunReset();
    if (m_bClosing)
        return;

    label_3->setText(tr("Repair process completed."));
    FitCaptions();
    bool allRepaired = false;
    const QString summary = RunSummary(&allRepaired);
    CompletionMsgObj->SetSummary(summary, allRepaired);
    // Until a row is chosen the preview area shows the language's picture.
    SetLanguagePicture(QStringLiteral("preview1"));
    label_5->setText(tr("Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to "
                        "preview it. "));
    m_runModal(CompletionMsgObj);
    // The offers of a sample turn from grey to blue once the summary is closed.
    for (QTreeWidgetItem* row : qAsConst(m_inputRows)) {
        if (OffersAdvanceRepair(row))
            SetRowState(row, row->text(4).toInt());
    }

    for (QWidget* w : {static_cast<QWidget*>(progressBar_2), static_cast<QWidget*>(label_RepairFileName),
                       static_cast<QWidget*>(Percnt_Label), static_cast<QWidget*>(StopRepairProcessBtn_2)})
        w->hide();
    StopRepairProcessBtn_2->setEnabled(true);
    SaveRepairBtn_2->show();
    BackBtn_2->setEnabled(true);
    checkBox1_2->setEnabled(true);
    checkBox3->setEnabled(true);
    // The outputs of this run come ticked; those of earlier runs keep their
    // ticks, so a save unticked stays unticked and is not offered again
    // after an Advance Repair.
    const std::function<void(QTreeWidgetItem*)> tick = [&tick](QTreeWidgetItem* row) {
        if (IsSaveable(row))
            row->setCheckState(0, Qt::Checked);
        for (int i = 0; i < row->childCount(); ++i)
            tick(row->child(i));
    };
    for (int id : qAsConst(m_runRows)) {
        if (QTreeWidgetItem* row = m_inputRows.value(id))
            tick(row);
    }
    ShowResultTicks();
}

void BrowseRepair::EndRunReset()
{
    m_app.bStopFlag = 0;
    m_app.bRepairInProgress = 0;
    m_app.m_CurrentFileSize = 0;
    m_app.m_CurrentFilePath.clear();
    m_app.m_CurrentFileName.clear();
    m_app.bOverwriteFile = m_app.bRenameFile = m_app.bSkipFile = 0;
    m_app.bOverwriteAllFiles = m_app.bRenameAllFiles = m_app.bSkipAllFiles = 0;
    m_app.bCancelFolder = m_app.bRenameFolder = 0;
}

void BrowseRepair::StopAndWaitForWorker()
{
    if (!m_thread->isRunning())
        return;
    m_thread->Stop();
    m_thread->wait();
}

// Only the run's own output folder goes, wiped first.
void BrowseRepair::ClearRunFolder()
{
    if (m_app.m_TempFolderName.isEmpty())
        return;
    WipeFolder(m_app).WipeFile(m_app.m_TempFolderName);
    const QString folder = m_app.m_TempFolderPath;
    if (!folder.isEmpty()) {
        QDir(folder).rmdir(QStringLiteral("HEIC_Repaired"));
        QDir(folder).rmdir(QStringLiteral("Thumbnail Repaired"));
    }
}

void BrowseRepair::OnClickedBackBtn()
{
    if (!m_bResultsSaved) {
        // The answer of an earlier question must not stand for this one.
        m_app.m_CloseButtonName.clear();
        m_runModal(m_pBackDlg);
        if (m_app.m_CloseButtonName != QLatin1String("YesBtn"))
            return;
    }
    StopAndWaitForWorker();
    QCoreApplication::removePostedEvents(this);
    m_bRunActive = false;
    EndRunReset();
    m_bResultsSaved = false;
    m_app.m_bRefApplyToAll = m_app.m_bJpegRefRepairJob = m_app.m_bHeicRefRepairJob = 0;
    m_treeRepairList->clear();
    m_inputRows.clear();
    Preview_Label->clear();
    label_5->clear();
    m_app.m_RepairedPathList.clear();
    m_app.m_RepairedThumbList.clear();
    ClearRunFolder();
    // The file list comes back from its start, as it was first shown.
    m_treeFileList->horizontalScrollBar()->setValue(0);
    ShowHomeScreen();
}

void BrowseRepair::closeEvent(QCloseEvent* event)
{
    if (!m_bLeavingForSibling) {
        m_app.m_CloseButtonName.clear();
        m_runModal(m_pCloseDlg);
    }
    if (!m_bLeavingForSibling && m_app.m_CloseButtonName != QLatin1String("YesBtn")) {
        event->ignore();
        return;
    }
    m_bClosing = true;
    StopAndWaitForWorker();
    EndRunReset();
    ClearRunFolder();
    event->accept();
}
