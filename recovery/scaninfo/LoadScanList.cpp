// The Load Scan window's list of saved scans: which files are listed, their
// rows, and the buttons that add, remove and choose them.
#include "recovery/scaninfo/LoadScanWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/UnitText.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/scaninfo/LoadScanText.h"
#include "recovery/scaninfo/SavedScanList.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>

using LoadScanText::HelveticaNeue;
using LoadScanText::Tr;

namespace {

// A UTF-16 text field: the units before the first zero unit, at most 255.
QString FieldText(const void* field, int units)
{
    // The packed block gives no alignment: the units are copied out first.
    char16_t text[255];
    // The limit keeps the copy inside the local array, so a field of 260 units is read only up to
    // its first 255.
    const int limit = qMin(units, 255);
    std::memcpy(text, field, static_cast<size_t>(limit) * 2);
    int n = 0;
    // The limit is tested before the unit, so a field with no zero unit ends at the limit instead
    // of reading past the copied text.
    while (n < limit && text[n] != 0)
        ++n;
    return UnitText(text, n);
}

}  // namespace

QString LoadScanWindow::SizeOfDrive(long long bytes)
{
    return DriveListWindow::GetSize(bytes);
}

// On success the drive name and date are left in m_strScanDrive and m_strScanDate, where AddRow
// picks them up. A refused file leaves both as they were.
bool LoadScanWindow::CheckIfValidScanInfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ScanInfoReader reader(file);
    // The whole layout is checked, so that a listed file is one that opens.
    if (!reader.ReadHeader(ScanInfoIdentity()) || !reader.ReadDriveAndDetails()
        || reader.Details().wKind != ScanInfoFormat::kKindScanInfo || !reader.MapEngineLists())
        return false;
    const tagScanInfoDetails& details = reader.Details();
    m_strScanDrive = FieldText(details.wszDisplayName, 260);
    m_strScanDate = FieldText(details.wszSavedAt, 32);
    return true;
}

// A lighter check than the one for scan information: only the header and the details block are
// read, and no engine lists are mapped. The results go into the same two members.
bool LoadScanWindow::CheckIfValidLostVolumeScanInfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    ScanInfoReader reader(file);
    // The details are read straight from the file at the position ReadHeader leaves, so the header
    // has to be read first. A short read counts as an invalid file.
    if (!reader.ReadHeader(ScanInfoIdentity()) || file.read(reinterpret_cast<char*>(&details), sizeof details)
                                                       != static_cast<qint64>(sizeof details))
        return false;
    Q_UNUSED(header)
    if (details.wKind != ScanInfoFormat::kKindLostVolume)
        return false;
    // Cleared first, so that a disk type not handled below gives an empty drive column rather than
    // the name from the file checked before. For types 5 and 8 only the last part of the path is
    // kept: "/Users/a/disk.dmg" becomes "disk.dmg".
    m_strScanDrive.clear();
    const QString drive = FieldText(details.wszDisplayName, 260);
    if (details.byDiskType == 1)
        m_strScanDrive = drive;
    else if (details.byDiskType == 5 || details.byDiskType == 8)
        m_strScanDrive = drive.section(QLatin1Char('/'), -1);
    m_strScanDate = FieldText(details.wszSavedAt, 32);
    return true;
}

bool LoadScanWindow::AlreadyAdded(const QString& path) const
{
    // Compares the path text exactly as stored in the row, so the same file reached by another
    // spelling of its path counts as a different one.
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount(); ++i)
        if (m_pSavedScanList->topLevelItem(i)->text(PathColumn) == path)
            return true;
    return false;
}

// Takes the drive and date from the members the validity checks fill, so it must follow a
// successful check of the same path, with no other check between.
QTreeWidgetItem* LoadScanWindow::AddRow(const QString& path, int kind)
{
    const QFileInfo info(path);
    // Giving the list as parent appends the row to it and makes the list its owner.
    auto* row = new QTreeWidgetItem(m_pSavedScanList);
    const QString name = info.fileName() + QLatin1Char('\n') + QLatin1Char('(') + info.absolutePath() + QLatin1Char(')');
    row->setText(NameColumn, name);
    row->setIcon(NameColumn, QIcon(QStringLiteral(":/images/Resources/img_LoadScan.png")));
    row->setToolTip(NameColumn, name);
    row->setText(PathColumn, path);
    row->setText(DriveColumn, m_strScanDrive);
    row->setToolTip(DriveColumn, m_strScanDrive);
    row->setText(DateColumn, m_strScanDate);
    row->setText(SizeColumn, SizeOfDrive(info.size()) + QLatin1Char(' '));
    // The kind is kept as text in its own column; the click handlers turn it back into a number
    // with toInt.
    row->setText(TypeColumn, QString::number(kind));
    for (int column : {NameColumn, DateColumn, SizeColumn, DriveColumn})
        row->setFont(column, HelveticaNeue(13));
    row->setSizeHint(NameColumn, QSize(44, 44));
    row->setSizeHint(DateColumn, QSize(44, 44));
    row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// Rebuilds the list from the stored paths alone, so rows added by hand are dropped. The
// lost-volume scans come first, then the saved scans.
void LoadScanWindow::GetInitialInfo()
{
    m_pSavedScanList->clear();
    m_listedPaths.clear();
    // Recover reopens the row chosen; with none listed there is nothing to
    // reopen or remove.
    for (QPushButton* button : {m_pForwardButton, m_pRecoverButton, m_pRemoveButton})
        button->setEnabled(false);
    // The scan saved last is the one chosen: the store's places are reused
    // in turn, so the list's order is not the order of the saves. A file
    // whose date cannot be read counts by its modification time; of equal
    // times the one listed first.
    QTreeWidgetItem* newest = nullptr;
    QDateTime newestAt;
    auto list = [&](const QStringList& paths, int kind) {
        for (const QString& path : paths) {
            // Repeated paths and files that no longer exist are passed over before anything is
            // opened.
            if (m_listedPaths.contains(path) || !QFileInfo(path).isFile())
                continue;
            const bool valid = kind == kLostVolumeScan ? CheckIfValidLostVolumeScanInfo(path) : CheckIfValidScanInfo(path);
            if (!valid)
                continue;
            QTreeWidgetItem* row = AddRow(path, kind);
            // m_strScanDate still belongs to this path, because the check above has just set it.
            QDateTime savedAt = SavedAtTime(m_strScanDate);
            if (!savedAt.isValid())
                savedAt = QFileInfo(path).lastModified();
            if (!newest || savedAt > newestAt) {
                newest = row;
                newestAt = savedAt;
            }
            m_listedPaths << path;
            if (kind == kScanInformation)
                m_pSavedScanList->setIconSize(QSize(36, 36));
        }
    };
    list(LostVolumeScanPaths(), kLostVolumeScan);
    // Emptied between the two passes, so duplicates are sought only within one kind. Afterwards it
    // holds just the saved scans' paths.
    m_listedPaths.clear();
    list(SavedScanPaths(), kScanInformation);
    if (!newest)
        return;
    // Making the row current also selects it, which matters because OnContinue reopens only a
    // selected row.
    m_pSavedScanList->setCurrentItem(newest);
    m_strSelectedPath = newest->text(PathColumn);
    m_nSelectedKind = newest->text(TypeColumn).toInt();
    // Switches the buttons on for the chosen row. During a refresh the call returns at once and
    // they stay off, but the path and kind are already set.
    OnSaveScanClicked(newest, 0);
}

// Any row can be removed, but only the two known kinds can be reopened, so Recover and the forward
// button are switched off first and on again by kind.
void LoadScanWindow::OnSaveScanClicked(QTreeWidgetItem* item, int)
{
    if (Refreshing() || !item)
        return;
    m_strSelectedPath = item->text(PathColumn);
    m_nSelectedKind = item->text(TypeColumn).toInt();
    m_pForwardButton->setEnabled(false);
    m_pRecoverButton->setEnabled(false);
    m_pRemoveButton->setEnabled(true);
    if (m_nSelectedKind == kLostVolumeScan || m_nSelectedKind == kScanInformation) {
        m_pForwardButton->setEnabled(true);
        m_pRecoverButton->setEnabled(true);
    }
}

void LoadScanWindow::OnItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (Refreshing() || !item)
        return;
    m_strSelectedPath = item->text(PathColumn);
    m_nSelectedKind = item->text(TypeColumn).toInt();
    if (m_nSelectedKind == kLostVolumeScan || m_nSelectedKind == kScanInformation) {
        // The buttons and the selected path are brought in line with the row before OnContinue
        // starts reopening it.
        OnSaveScanClicked(item, column);
        OnContinue();
    }
}

void LoadScanWindow::OnAdd()
{
    if (Refreshing())
        return;
    QFileDialog dialog(this, Tr("Open File"),
                       pApp.m_nBootMode == 32 ? QStringLiteral("/Volumes/") : QString());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The style sheet is meant for Qt's own dialog, since the system's native one would not take
    // it.
    if (pApp.m_nBootMode == 32) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setStyleSheet(pApp.m_strComboBoxStyle);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // A file already listed is not added twice; the current selection stays.
    if (path.isEmpty() || AlreadyAdded(path))
        return;
    // From here on a refused file leaves no row selected, so OnContinue finds nothing to reopen.
    m_pSavedScanList->clearSelection();
    if (path.endsWith(QLatin1String(".img"), Qt::CaseInsensitive))
        return;
    // Zero means that neither check accepted the file. Each check asks for its own kind of details
    // block, and the one that succeeds is the last to run, so AddRow gets this file's drive and
    // date.
    int kind = 0;
    if (CheckIfValidLostVolumeScanInfo(path))
        kind = kLostVolumeScan;
    else if (CheckIfValidScanInfo(path))
        kind = kScanInformation;
    if (kind == 0) {
        m_pSavedScanList->clearSelection();
        OnNotValidFile();
        return;
    }
    QTreeWidgetItem* row = AddRow(path, kind);
    // Selected explicitly as well, because the selection was cleared above and OnContinue goes by
    // it.
    m_pSavedScanList->setCurrentItem(row);
    row->setSelected(true);
    m_strSelectedPath = path;
    m_nSelectedKind = kind;
    m_pForwardButton->setEnabled(true);
    m_pRecoverButton->setEnabled(true);
    OnSaveScanClicked(row, 0);
}

void LoadScanWindow::OnNotValidFile()
{
    const QString sentence = pApp.m_nEdition == 32
                                 ? Tr("Please select a valid scan file that is created by Zuderaz Photo Recovery.")
                                 : Tr("Please select a valid scan file that is created by Zuderaz Data Recovery.");
    pApp.ShowMessage(2, Tr("It is not a valid scan file.") + QLatin1Char('\n') + sentence, 2);
}

void LoadScanWindow::OnRemove()
{
    if (Refreshing())
        return;
    // Takes away the row only; the file on disk stays. Taking an item out of the list hands its
    // ownership to the caller, hence the delete. The loop stops there because the indexes have
    // shifted and single selection allows no second row.
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount(); ++i) {
        if (m_pSavedScanList->topLevelItem(i)->isSelected()) {
            delete m_pSavedScanList->takeTopLevelItem(i);
            break;
        }
    }
    // The view may move its selection to a neighbouring row when one is removed. That row then
    // becomes the chosen one, so the stored path and kind do not keep pointing at the removed
    // scan.
    QTreeWidgetItem* selected = nullptr;
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount() && !selected; ++i)
        if (m_pSavedScanList->topLevelItem(i)->isSelected())
            selected = m_pSavedScanList->topLevelItem(i);
    if (selected) {
        OnSaveScanClicked(selected, 0);
        return;
    }
    m_pForwardButton->setEnabled(false);
    m_pRecoverButton->setEnabled(false);
}

// Reset brings back removed rows whose files are still in the stored lists, and drops the rows
// added by hand.
void LoadScanWindow::OnDefault()
{
    if (Refreshing())
        return;
    GetInitialInfo();
}

