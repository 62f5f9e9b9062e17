/*
 * Fills and edits the list of photos waiting for repair. Paths arrive from the file chooser or
 * from a drop, and each route refuses duplicates, unsuitable suffixes and folders before the
 * shared row builder appends a ticked row. The full path in column 1 is the key for spotting
 * duplicates. The columns are set up once, guarded by bFileListReady, before the first row goes
 * in. The row ticks decide what Remove deletes and whether Repair is enabled, and they are kept in
 * step with the Select All box in both directions.
 */
#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/results/MessageBox.h"
#include "photorepair/workflow/DrgDrp.h"

#include <QCheckBox>
#include <QFrame>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPushButton>

namespace {

const char* const kAddedKinds[] = {"JPG", "JPEG", "NRW", "CR2", "ARW", "DNG", "ERF", "MRW", "NEF", "ORF",
                                   "PEF", "RW2", "SR2", "SRF", "RAF", "TIFF", "TIF", "CRW", "CR3", "HEIC"};

// Compares the upper-cased text after the last dot, so "a.b.nef" matches NEF in whatever case it
// is written. A name without a dot has an empty suffix and is refused.
bool IsAddedKind(const QString& path)
{
    const QString kind = QFileInfo(path).suffix().toUpper();
    for (const char* known : kAddedKinds) {
        if (kind == QLatin1String(known))
            return true;
    }
    return false;
}

// Drops take JPEG photos only.
bool IsDroppedKind(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
           suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG");
}

QString DateText(const QDateTime& time)
{
    // The hour is in 24-hour form because the pattern has no AM/PM marker. An invalid time gives
    // an empty string.
    return time.toString(QStringLiteral("ddd MMM dd yyyy hh:mm:ss"));
}

} // namespace

void BrowseRepair::SetUpFileListColumns()
{
    // Set here so that neither adding route repeats the setup.
    bFileListReady = true;
    m_treeFileList->m_pDragWidget->hide();
    m_treeFileList->setHeaderHidden(false);
    m_treeFileList->setFrameShape(QFrame::StyledPanel);
    m_treeFileList->setFrameShadow(QFrame::Sunken);
    m_treeFileList->setAlternatingRowColors(true);
    m_treeFileList->setTextElideMode(Qt::ElideMiddle);
    m_treeFileList->setRootIsDecorated(false);
    m_treeFileList->setColumnCount(9);
    for (int hidden : {3, 4, 5, 6})
        m_treeFileList->setColumnHidden(hidden, true);
    m_treeFileList->setColumnWidth(0, 200);
    m_treeFileList->setColumnWidth(1, 330);
    SetFileListHeader();
}

void BrowseRepair::AddFilesProcess()
{
    const QStringList chosen = m_chooseFiles(this);
    if (!chosen.isEmpty() && !bFileListReady)
        SetUpFileListColumns();
    for (const QString& path : chosen) {
        // The duplicate test comes first, so a repeated path brings up its notice before the kind
        // is looked at. Rows are added as the loop goes, so a path repeated within one choice is
        // caught too. The isDir test refuses a folder named like a photo.
        if (AlreadyAdded(path) || !IsAddedKind(path) || QFileInfo(path).isDir())
            continue;
        AddFileRow(path);
        m_treeFileList->topLevelItem(m_treeFileList->topLevelItemCount() - 1)
            ->setIcon(0, QFileIconProvider().icon(QFileInfo(path)));
    }
    ShowHomeScreen();
}

void BrowseRepair::SetItemInTreeWidget(QStringList paths)
{
    if (!paths.isEmpty() && !bFileListReady)
        SetUpFileListColumns();
    for (const QString& path : paths) {
        if (AlreadyAdded(path) || !IsDroppedKind(path) || QFileInfo(path).isDir())
            continue;
        AddFileRow(path);
    }
    ShowHomeScreen();
}

bool BrowseRepair::AlreadyAdded(const QString& path)
{
    for (int i = 0; i < m_treeFileList->topLevelItemCount(); ++i) {
        // The match is exact and case-sensitive, on the path as it was handed in.
        if (m_treeFileList->topLevelItem(i)->text(1) == path) {
            m_MessageBox->SetInfo(QFileInfo(path).fileName() + '\n' + tr("File name already added to list."));
            m_runModal(m_MessageBox);
            return true;
        }
    }
    return false;
}

void BrowseRepair::AddFileRow(const QString& path)
{
    static int nextFileId = 0;
    const QFileInfo info(path);
    auto* row = new QTreeWidgetItem(m_treeFileList);
    row->setText(0, info.fileName());
    row->setText(1, path);
    row->setText(2, GetSizeOfItem(info.size()));
    row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The counter is static and only rises, so the first row gets 1 and a removed row's number is
    // not given out again.
    row->setText(3, QString::number(++nextFileId));
    row->setText(4, QStringLiteral("1"));
    row->setText(5, QString::number(info.size()));
    row->setText(6, path);
    row->setText(7, DateText(info.lastModified()));
    // Some file systems record no birth time; the metadata change time then stands in.
    row->setText(8, DateText(info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime()));
    row->setCheckState(0, Qt::Checked);
    QFont bold = row->font(0);
    bold.setBold(true);
    row->setFont(0, bold);
}

// Select All and Repair follow the rows' ticks: Repair with no photo ticked
// would start nothing.
void BrowseRepair::OnRepairItemClicked(QTreeWidgetItem*, int)
{
    const int rows = m_treeFileList->topLevelItemCount();
    if (rows == 0)
        return;
    int ticked = 0;
    for (int i = 0; i < rows; ++i)
        ticked += m_treeFileList->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    checkBox1->setTristate(true);
    // With three rows, two ticked gives the partial state, three gives checked and none gives
    // unchecked.
    checkBox1->setCheckState(ticked == 0 ? Qt::Unchecked : ticked == rows ? Qt::Checked : Qt::PartiallyChecked);
    StartRepairFilesBtn->setEnabled(ticked > 0);
}

// A click on the box ticks or unticks every row; from the partly ticked
// state it ticks them all, whatever step the box itself took.
void BrowseRepair::OnCheckBoxbtnClicked(bool checked)
{
    checkBox1->setTristate(false);
    checkBox1->setChecked(checked);
    for (int i = 0; i < m_treeFileList->topLevelItemCount(); ++i)
        m_treeFileList->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    StartRepairFilesBtn->setEnabled(checked && m_treeFileList->topLevelItemCount() > 0);
}

void BrowseRepair::OnRemoveFiles()
{
    // Deleting an item takes it out of the tree and shifts later rows down, so the walk runs from
    // the end to skip none.
    for (int i = m_treeFileList->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = m_treeFileList->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            delete row;
    }
    ShowHomeScreen();
}
