// The add-file list, the check rules of both lists and the size text.
#include "platform/desktop/TextFit.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

#include <cmath>

namespace {
// The containers the engine repairs, by suffix in any case: memory cards
// show short names in upper case, copies often lower it.
const QStringList& acceptedSuffixes()
{
    // The entries are bare and in lower case: chooserFilter puts "*." before each one, and
    // OnAddMOVFile compares a file's suffix with them without regard to case. An entry written
    // with a dot would match nothing in either place.
    static const QStringList suffixes{"mov", "mp4", "m4v", "3gp", "3g2", "mts", "m2ts", "f4v", "asf", "wmv",
                                      "avi", "divx", "flv", "mpg", "mpeg", "mkv", "webm"};
    return suffixes;
}

// The chooser's filter names each suffix in lower and upper case: a native
// chooser may match them case by case.
QString chooserFilter()
{
    // Each suffix gives two patterns, so "mov" becomes "*.mov *.MOV"; the space between patterns
    // is what Qt's filter syntax expects inside the brackets.
    QStringList patterns;
    for (const QString& suffix : acceptedSuffixes())
        patterns << QStringLiteral("*.") + suffix << QStringLiteral("*.") + suffix.toUpper();
    return QStringLiteral("Video (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// The same file, whatever way its path was written.
QString canonicalOf(const QString& path)
{
    // Qt returns an empty canonical path for a file that does not exist. The absolute path stands
    // in then, or two different missing files would both be empty and count as the same one.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

// The C locale keeps the month names and AM/PM in English whatever language the window uses. An
// invalid date gives an empty cell.
QString dateText(const QDateTime& when)
{
    return QLocale::c().toString(when, QStringLiteral("MMM dd, yyyy hh:mm AP"));
}
} // namespace

// Rounds first and then trims the text. 1572864 bytes are 1.5 and show as "1.5", with no padding
// zeros; 4096 bytes round to 0 and show as "0.00", while an empty file shows "0".
QString VideoRepairWindow::GetSizeOfItem(qint64 bytes)
{
    // Always megabytes, as the column's header says, to the nearest hundredth
    // as every size of the suite is rounded; a file too small for one still
    // shows it is not empty.
    const double value = std::round(double(bytes) / 1048576.0 * 100.0) / 100.0;
    if (value == 0.0 && bytes > 0)
        return QStringLiteral("0.00");
    // The 'g' format drops trailing zeros but turns to an exponent once the value needs more than
    // eight digits before the point. Such a value is written again in plain decimals.
    QString text = QStringLiteral("%1").arg(value, 0, 'g', 8);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', 8);
    // Keeps the point and two digits after it. A shorter text such as "1.5" is left as it is,
    // since truncating past the end does nothing, and a whole number has no point to cut at.
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.truncate(dot + 3);
    return text;
}

// Tells the user itself when it finds the file, so the caller has only to skip the path. Rows are
// added while the caller's loop runs, so a file chosen twice in one go is caught as well.
bool VideoRepairWindow::AlreadyAdded(const QString& path)
{
    const QString wanted = canonicalOf(path);
    for (int i = 0; i < m_AddFileTree->topLevelItemCount(); ++i) {
        // Column 1 keeps the path as it was chosen, so both sides are brought to canonical form
        // before they are compared; a link and its target thus count as one file.
        if (canonicalOf(m_AddFileTree->topLevelItem(i)->text(1)) == wanted) {
            ShowNotice(tr("Files already added to list will be skipped."));
            return true;
        }
    }
    return false;
}

// Gives the add list its columns, fonts and widths. OnAddMOVFile calls it once, before the first
// row goes in, guarded by m_bAddListReady.
void VideoRepairWindow::SetupAddList()
{
    m_AddFileTree->setGeometry(22, 245, 804, 245);
    m_AddFileTree->setColumnCount(9);
    m_AddFileTree->setHeaderHidden(false);
    m_AddFileTree->setHeaderLabels({tr(" File Name"), tr(" Path"), tr(" Size (MB)"), tr("FileID"), tr("ParentID"),
                                    tr("Status"), tr("TemporaryPath"), tr(" Modified Date"), tr(" Created Date")});
    // Columns 3 to 6 stay out of sight and carry each row's own data: its number, a "1", the size
    // in bytes and the path.
    for (int column = 3; column <= 6; ++column)
        m_AddFileTree->setColumnHidden(column, true);
    m_AddFileTree->setIconSize(QSize(16, 16));
    m_AddFileTree->setFont(QFont(QStringLiteral("Helvetica neue Medium"), 12));
    SetHeaderFonts();
    struct Widths { bool flag; int w0, w1, w2, w7, w8; };
    // One set of widths for each language flag. The sets are applied in this order, so a later one
    // wins if two flags are set, and with none set the widths stay as they were.
    for (const Widths& row : {Widths{bEnLocale, 180, 150, 70, 130, 130}, Widths{bGermanLocale, 160, 130, 110, 130, 130},
                              Widths{bFrenchLocale, 160, 150, 90, 130, 130}, Widths{bSpanish, 160, 150, 90, 130, 130},
                              Widths{bItalian, 160, 150, 110, 130, 130}, Widths{bJapanese, 180, 150, 70, 130, 130}}) {
        if (!row.flag)
            continue;
        m_AddFileTree->setColumnWidth(0, row.w0);
        m_AddFileTree->setColumnWidth(1, row.w1);
        m_AddFileTree->setColumnWidth(2, row.w2);
        m_AddFileTree->setColumnWidth(7, row.w7);
        m_AddFileTree->setColumnWidth(8, row.w8);
    }
}

// Runs from the chooser to the filled list: each path is checked for a duplicate, then for
// existence, then for its suffix, and becomes a checked row if it passes. A cancelled chooser
// returns before anything on the page changes.
void VideoRepairWindow::OnAddMOVFile()
{
    const QStringList chosen = WorkflowSeams::askFiles(this, tr("Add File"), chooserFilter());
    if (chosen.isEmpty())
        return;
    if (!m_bAddListReady) {
        m_bAddListReady = true;
        bHomePage = false;
        bAdd_Video_Files = true;
        SetupAddList();
    }
    const QFont rowFont(QStringLiteral("Helvetica neue Medium"), 12);
    // A name typed into the chooser may name no file, a folder or a file of
    // another kind: it is named in one notice, never dropped unsaid.
    QStringList missing, notVideo;
    for (const QString& path : chosen) {
        // Lets the window repaint and answer while a long choice of files is worked through. Other
        // slots can therefore run between two files.
        QCoreApplication::processEvents();
        if (AlreadyAdded(path))
            continue;
        const QFileInfo info(path);
        if (!info.exists() || info.isDir()) {
            missing << info.fileName();
            continue;
        }
        // The suffix is the text after the last dot, so "trip.old.MP4" passes as "MP4"; a name
        // without a dot has an empty suffix and is refused.
        if (!acceptedSuffixes().contains(info.suffix(), Qt::CaseInsensitive)) {
            notVideo << info.fileName();
            continue;
        }
        // Building the item with the tree as parent appends it and gives the tree ownership, so
        // the checks above must come first.
        auto* row = new QTreeWidgetItem(m_AddFileTree);
        row->setText(0, info.fileName());
        row->setCheckState(0, Qt::Checked);
        row->setText(1, path);
        row->setText(2, GetSizeOfItem(info.size()));
        row->setData(2, Qt::TextAlignmentRole, 134);
        // The counter moves on for rows that are really added; skipped and refused files use up no
        // number.
        row->setText(3, QString::number(m_nNextFileID++));
        row->setText(4, QStringLiteral("1"));
        // The exact byte count is kept beside the rounded megabytes of column 2, from which it
        // could not be worked out again.
        row->setText(5, QString::number(info.size()));
        row->setText(6, path);
        row->setText(7, dateText(info.lastModified()));
        // Some file systems record no creation time. The time of the last metadata change is shown
        // in its place, so the cell is not left blank.
        row->setText(8, dateText(info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime()));
        for (int column : {0, 2, 3, 4, 5, 6})
            row->setSizeHint(column, QSize(20, 20));
        for (int column = 0; column <= 6; ++column)
            row->setFont(column, rowFont);
    }
    QStringList refusals;
    if (!missing.isEmpty())
        refusals << tr("No such file: %1.").arg(missing.join(QStringLiteral(", ")));
    if (!notVideo.isEmpty())
        refusals << tr("Not a video this program repairs: %1.").arg(notVideo.join(QStringLiteral(", ")));
    if (!refusals.isEmpty())
        ShowNotice(refusals.join(QLatin1Char('\n')));
    // Dates whole; the path as far as the list's width allows.
    for (int column : {7, 8})
        FitColumnToRows(m_AddFileTree, column);
    FitColumnToRows(m_AddFileTree, 1, ColumnRoom::TreeWidth);
    // One checked row is enough to allow a repair. This loop can switch the button on but does not
    // switch it off.
    for (int i = 0; i < m_AddFileTree->topLevelItemCount(); ++i)
        if (m_AddFileTree->topLevelItem(i)->checkState(0) == Qt::Checked)
            ui.RepairBtn->setEnabled(true);
    m_pAddImageBtn->hide();
    ui.Frame1_ListLabl_2->hide();
    ui.AddFileBtn->show();
    ui.RemoveBtn->hide();
    ui.RepairBtn->show();
    ui.SelectAllBtn->setGeometry(23, 220, 200, 20);
    ui.SelectAllBtn->show();
    SetRecount(ui.SelectAllBtn, m_AddFileTree);
    ui.SelectAllBtn->setEnabled(true);
}

// Counts the unchecked rows afresh after each click. With three rows, two unchecked leave both
// buttons on and three turn them off; an empty list gives 0 < 0 and turns them off too. During a
// run the click changes nothing here.
void VideoRepairWindow::OnItemClicked(QTreeWidgetItem*, int)
{
    if (bProcessRunning)
        return;
    int unchecked = 0;
    const int n = m_AddFileTree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        if (m_AddFileTree->topLevelItem(i)->checkState(0) == Qt::Unchecked)
            ++unchecked;
    ui.RepairBtn->setEnabled(unchecked < n);
    ui.RemoveBtn->setEnabled(unchecked < n);
    SetRecount(ui.SelectAllBtn, m_AddFileTree);
}

void VideoRepairWindow::OnCheckBoxbtnClicked(bool checked)
{
    // The third state is taken away first, so the box shows a plain yes or no after a click even
    // if it showed a mix before.
    ui.SelectAllBtn->setTristate(false);
    ui.SelectAllBtn->setChecked(checked);
    for (int i = 0; i < m_AddFileTree->topLevelItemCount(); ++i)
        m_AddFileTree->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    ui.RepairBtn->setEnabled(checked);
    ui.RemoveBtn->setEnabled(checked);
}

// Keeps rows without a repaired output out of the save. A row marked "0" in ColRepairing loses its
// check mark again and the user is told why; after that the button and the select-all box are
// worked out from all rows.
void VideoRepairWindow::OnRepairItemClicked(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    if (item->text(ColRepairing) == QLatin1String("0")) {
        bHeaderFound = false;
        item->setCheckState(0, Qt::Unchecked);
        ui.saveBtn->show();
        ui.saveBtn->setEnabled(false);
        refeDlg->label_2->clear();
        refeDlg->label_2->setFont(QFont(QStringLiteral("Helvetica neue Medium"), 13));
        refeDlg->label_2->setText(
            tr("This video is severely damaged. Run advance repair option to repair it before saving."));
        // A warning, not a success: no tick.
        WorkflowDialog::StyleInfo(refeDlg->label_5);
        WorkflowSeams::runModal(refeDlg);
        refeDlg->close();
    }
    int unchecked = 0;
    const int n = m_RepairTree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        if (m_RepairTree->topLevelItem(i)->checkState(0) == Qt::Unchecked)
            ++unchecked;
    ui.saveBtn->setEnabled(unchecked < n);
    SetRecount(ui.Select_All, m_RepairTree);
    // ApplyResult sets ColAction2 to "2" for a repaired file, so "0" and "1" mean the clicked row
    // has no finished result. This test comes last because it must overrule the count above, even
    // when other rows are checked.
    const QString action2 = item->text(ColAction2);
    if (action2 == QLatin1String("0") || action2 == QLatin1String("1"))
        ui.saveBtn->setEnabled(false);
}

void VideoRepairWindow::OnSelectAllClicked(bool checked)
{
    ui.Select_All->setTristate(false);
    ui.Select_All->setChecked(checked);
    for (int i = 0; i < m_RepairTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_RepairTree->topLevelItem(i);
        // Only a repaired row can be checked, and saving is allowed only once such a row is found.
        // With one repaired and two failed rows, "select all" checks one; clearing takes the mark
        // off whichever rows have it.
        if (checked && row->text(ColRepairing) == QLatin1String("1")) {
            row->setCheckState(0, Qt::Checked);
            ui.saveBtn->setEnabled(true);
        } else if (!checked && row->checkState(0) == Qt::Checked) {
            row->setCheckState(0, Qt::Unchecked);
        }
    }
    if (!checked)
        ui.saveBtn->setEnabled(false);
}

void VideoRepairWindow::HideAddFileFrameControls()
{
    // The casts give the braced list one common element type; without them the different widget
    // classes could not stand in one loop.
    for (QWidget* widget :
         {static_cast<QWidget*>(ui.AddFileBtn), static_cast<QWidget*>(ui.ChnageLoc_Btn),
          static_cast<QWidget*>(m_AddFileTree), static_cast<QWidget*>(ui.Frame1_ListLabl_2),
          static_cast<QWidget*>(ui.MainString_labl), static_cast<QWidget*>(ui.ProductImage),
          static_cast<QWidget*>(ui.RemoveBtn), static_cast<QWidget*>(ui.RepairBtn),
          static_cast<QWidget*>(ui.SelectAllBtn), static_cast<QWidget*>(ui.chnageLoc_Labl),
          static_cast<QWidget*>(m_pMoreToolsBtn)})
        widget->hide();
    ui.AddFile_frame->hide();
    ui.BackBtn->show();
}
