// The start and the stop of a repair run.
#include "common/dialogs/StopDlg.h"
#include "platform/desktop/TextFit.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMap>

void VideoRepairWindow::StartBatch(const QStringList& files, const QList<int>& rows, bool referenceMode)
{
    m_RunOutputs.NoteBatch(files);
    m_BatchRows = rows;
    m_nBatchPos = -1;
    StartEngine(files, referenceMode);
}

void VideoRepairWindow::OnRepairMOVFiles()
{
    ui.AbutBtn_1->setEnabled(false);
    if (m_pLanguageBtn)
        m_pLanguageBtn->setEnabled(false);
    bStopFlag = false;
    bRepairMOVFile = true;
    bSavingWin = true;
    bHomePage = false;
    bAdd_Video_Files = false;
    bBackBtnClicked = false;
    HideAddFileFrameControls();
    ui.frame_2->show();
    ui.BackBtn->setEnabled(false);
    m_RepairPathList.clear();
    ui.ChnageLoc_Btn_2->hide();
    ui.chnageLoc_Labl_2->hide();
    ui.MainString_labl_2->hide();
    ui.Select_All->setCheckState(Qt::Checked);
    ui.Select_All->setEnabled(false);
    ui.referenceLinkBtn->hide();
    ui.Frame2_ListLabl->hide();
    ui.stringLabl->setText(tr("Repairing selected videos"));
    ui.stringLabl_2->setText(tr("This may take a while, depending on the number of videos and their file size. "
                                "Please wait while the process is completed."));

    struct Widths { bool flag; int w[7]; };
    for (const Widths& row : {Widths{bEnLocale, {120, 100, 80, 120, 120, 120, 110}},
                              Widths{bGermanLocale, {120, 100, 80, 110, 110, 130, 100}},
                              Widths{bFrenchLocale, {110, 100, 70, 120, 110, 140, 100}},
                              Widths{bSpanish, {120, 65, 80, 135, 110, 130, 130}},
                              Widths{bItalian, {110, 80, 100, 110, 110, 130, 110}},
                              Widths{bJapanese, {120, 100, 80, 120, 120, 120, 110}}}) {
        if (!row.flag)
            continue;
        const int columns[7] = {0, 1, 2, 6, 7, 8, 9};
        for (int c = 0; c < 7; ++c)
            m_RepairTree->setColumnWidth(columns[c], row.w[c]);
    }
    for (int column : {3, 4, 5, 10, 11, 12, 13})
        m_RepairTree->setColumnHidden(column, true);

    const QFont rowFont = RepairListFont();
    QList<int> rows;
    for (int p = 0; p < m_AddFileTree->topLevelItemCount(); ++p) {
        QTreeWidgetItem* source = m_AddFileTree->topLevelItem(p);
        if (source->checkState(0) != Qt::Checked)
            continue;
        const QString sourcePath = source->text(1);
        const QString name = source->text(0);

        auto* row = new QTreeWidgetItem(m_RepairTree);
        row->setText(ColFileName, name);
        row->setCheckState(ColFileName, Qt::Checked);
        row->setText(ColPath, RepairedFolderOf(sourcePath) + QLatin1Char('/') + name);
        row->setText(ColSize, source->text(2));
        row->setData(ColSize, Qt::TextAlignmentRole, 0x86);
        row->setText(ColModified, source->text(7));
        row->setText(ColCreated, source->text(8));
        row->setText(ColStatus, tr("Queued"));
        row->setText(ColAction2, QStringLiteral("0"));
        row->setText(ColSourcePath, sourcePath);
        row->setText(ColState, QStringLiteral("4"));
        for (int column : {0, 1, 2, 3, 6, 7, 8, 9})
            row->setSizeHint(column, QSize(20, 20));
        for (int column : {0, 1, 2, 3, 6, 7})
            row->setFont(column, rowFont);

        auto* button = new CustomButton(m_RepairTree);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(20);
        button->SetID(unsigned(p));
        m_RepairTree->setItemWidget(row, ColAction, button);
        m_RowButtonList.append(RefScan{unsigned(p), sourcePath, button});
        connect(button, &CustomButton::MousePressed, this, &VideoRepairWindow::OnClickAddReference);
        m_RepairPathList.append(sourcePath);
        rows.append(m_RepairTree->indexOfTopLevelItem(row));
    }
    FitRepairColumns();
    ui.PreviewBtn->hide();
    ui.saveBtn->hide();
    m_RepairTree->setEnabled(false);
    StartBatch(m_RepairPathList, rows, false);
}

void VideoRepairWindow::FitRepairColumns()
{
    // The size, the dates, every status the list can show and the action
    // buttons are always whole; the name and then the path, both cut in the
    // middle, share the room that is left. The language table's widths stay
    // where the list has room for them.

    // The row's state code lies beyond the header: its column exists only once
    // a row holds it, and is hidden then.
    for (int column = ColAction2; column < m_RepairTree->columnCount(); ++column)
        m_RepairTree->setColumnHidden(column, true);
    const QList<int> whole{ColSize, ColModified, ColCreated, ColStatus};
    QMap<int, int> table;
    for (int column : whole + QList<int>{ColFileName})
        table[column] = m_RepairTree->columnWidth(column);
    for (int column : whole + QList<int>{ColFileName, ColAction})
        m_RepairTree->setColumnWidth(column, 0);
    FitColumnToTexts(m_RepairTree, ColStatus,
                     {tr("Queued"), tr("Processing"), tr("Completed"), tr("Awaiting Action"), tr("Aborted")},
                     RepairListFont());
    const int statuses = m_RepairTree->columnWidth(ColStatus);
    for (int column : whole + QList<int>{ColFileName})
        FitColumnToRows(m_RepairTree, column);
    int action = m_RepairTree->header()->sectionSizeHint(ColAction);
    for (const RefScan& record : m_RowButtonList)
        action = qMax(action, record.button->width());
    m_RepairTree->setColumnWidth(ColAction, action);

    // The path asks for its whole text, or for as much as the name has.
    m_RepairTree->setColumnWidth(ColPath, 0);
    FitColumnToRows(m_RepairTree, ColPath);
    const int pathWish = qMin(m_RepairTree->columnWidth(ColPath),
                              qMax(table[ColFileName], m_RepairTree->columnWidth(ColFileName)));

    const int room = m_RepairTree->viewport()->width();
    int used = action + qMax(pathWish, m_RepairTree->header()->minimumSectionSize());
    for (int column : whole + QList<int>{ColFileName})
        used += qMax(table[column], m_RepairTree->columnWidth(column));
    if (used <= room) {
        for (int column : whole + QList<int>{ColFileName})
            m_RepairTree->setColumnWidth(column, qMax(table[column], m_RepairTree->columnWidth(column)));
    } else {
        // The name and the path share what the whole columns leave, the name
        // at most half of it: a path squeezed to a few pixels showed only
        // its first and last letters. Both are cut in the middle and shown
        // whole on hover.
        int left = room - action;
        for (int column : whole)
            left -= m_RepairTree->columnWidth(column);
        // A result that says what was recovered is longer than any status:
        // where it leaves the name and the path no part one can read, it
        // gives room back, down to the widest status, cut and whole on hover.
        const int readable = 2 * 10 * QFontMetrics(RepairListFont()).averageCharWidth();
        const int giving = qMin(readable - left, m_RepairTree->columnWidth(ColStatus) - statuses);
        if (giving > 0) {
            m_RepairTree->setColumnWidth(ColStatus, m_RepairTree->columnWidth(ColStatus) - giving);
            left += giving;
        }
        m_RepairTree->setColumnWidth(ColFileName, qMin(m_RepairTree->columnWidth(ColFileName), qMax(left / 2, 0)));
    }
    // The action column is counted at its own width: as the last column it
    // may stretch over room the path is given now.
    int path = room - action;
    for (int column : whole + QList<int>{ColFileName})
        path -= m_RepairTree->columnWidth(column);
    m_RepairTree->setColumnWidth(ColPath, qMax(path, m_RepairTree->header()->minimumSectionSize()));
}

void VideoRepairWindow::OnStop()
{
    disconnect(stopDlgObj->ui.OkBtn_2, nullptr, this, nullptr);
    disconnect(stopDlgObj->ui.OkBtn, nullptr, this, nullptr);
    connect(stopDlgObj->ui.OkBtn_2, &QPushButton::clicked, this, &VideoRepairWindow::OnStopProcess);
    connect(stopDlgObj->ui.OkBtn, &QPushButton::clicked, this, &VideoRepairWindow::OnRunProcess);
    stopDlgObj->show();
}

void VideoRepairWindow::OnStopProcess()
{
    bStopFlag = true;
    stopDlgObj->hide();
}

void VideoRepairWindow::OnRunProcess()
{
    stopDlgObj->hide();
}

void VideoRepairWindow::CloseProcess()
{
    close();
}
