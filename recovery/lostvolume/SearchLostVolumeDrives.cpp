// The drive list of the lost-volume page and the choice of a disk.

#include "recovery/lostvolume/SearchLostVolume.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/WipeText.h"
#include "recovery/lostvolume/SearchLostVolumeRows.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/results/ScanResults.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

using namespace SearchLostVolumeRows;

namespace {

// Fills the page's drive tree from the global record list and turns a click on a row back into the
// current drive. A row holds no pointer, only its record's id and a kind code as text in two
// columns, so a click looks the id up in the list again. That works only while the list is the one
// the rows were made from. Each function that fills the tree therefore notes the list's
// generation, and returning to the page compares it and starts over from the disks when it
// differs.
const char* const kDriveIcon = ":/images/SearchLostVolume/img_Drive.png";
const char* const kExternalIcon = ":/images/SearchLostVolume/img_ExternalDrive.png";

// The record's device path as stored, for the comparisons of the membership rule.
QString PathOf(const tagDriveInfo* record)
{
    return Utf16Text(record->wszDevicePath, record->dwDevicePathLength, 64);
}

// `text` begins with `prefix` and what follows is not more of a disk number:
// "/dev/rdisk1" leads "/dev/rdisk1s2" but not "/dev/rdisk10".
bool LeadsWholeName(const QString& text, const QString& prefix)
{
    // Every text starts with an empty prefix, so a disk without a path would otherwise claim every
    // volume.
    if (prefix.isEmpty() || !text.startsWith(prefix))
        return false;
    // The size test must come first: with equal lengths there is no character after the prefix to
    // look at.
    return text.size() == prefix.size() || !text.at(prefix.size()).isDigit();
}

}  // namespace

// Chooses one of three rules by the volume's flags, in this order: restricted volumes by path
// prefix, APFS volumes by the disk that stores them, and the rest by an exact path match. Both
// pointers must be non-null.
bool SearchLostVolume::BelongsToDisk(const tagDriveInfo* volume, const tagDriveInfo* disk)
{
    // A parent id of 0 marks a whole disk or image, which is never listed beneath another.
    if (volume->dwParentId == 0 || volume->bSystemArea)
        return false;
    const QString diskPath = PathOf(disk);
    // An attached Core Storage volume can also be matched through its physical device path. The
    // whole field is converted and then cut at the first NUL, so leftovers behind the terminator
    // cannot spoil the comparison.
    const auto coreStorage = [&] {
        return volume->bCoreStorage == 1 && volume->bLogicalVolumeAttached == 1
               && Utf16Text(volume->wszPhysicalDevicePath, sizeof volume->wszPhysicalDevicePath, 64).section(QChar(0), 0, 0)
                      == diskPath;
    };
    if (volume->bSIPRestricted)
        return LeadsWholeName(PathOf(volume), diskPath) || coreStorage();
    // The disk's own path is reduced to its bare name before the comparison: "/dev/rdisk2" becomes
    // "disk2", which leads a store named "disk2s2" but not "disk20s2". The result is final; a
    // failed match does not fall through to the path comparison below.
    if (disk->bAPFSListed && volume->bAPFSListed) {
        QString bsd = diskPath;
        bsd.remove(QStringLiteral("/dev/r"));
        return LeadsWholeName(Latin1Text(volume->szStoreDisk, sizeof volume->szStoreDisk), bsd);
    }
    // Here the volume's record is expected to carry the path of the whole disk, not that of a
    // slice, so equality is enough.
    return PathOf(volume) == diskPath || coreStorage();
}

// Builds the common form of a row; a null parent makes it top-level. Callers overwrite single
// columns afterwards where an image or a reopened file needs other text.
QTreeWidgetItem* SearchLostVolume::AddRow(QTreeWidgetItem* parent, const tagDriveInfo* record, int kind,
                                          const QString& kindText, const QString& fileSystem, const QString& start,
                                          const QString& icon)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_pDriveTree);
    const QFont font(QStringLiteral("Helvetica Neue"), 13);
    row->setText(NameColumn, Utf16Text(record->wszDisplayName, record->dwNameLength, 128));
    row->setIcon(NameColumn, QIcon(icon));
    row->setSizeHint(NameColumn, QSize(50, 50));
    // OnDriveSelection reads this id and the kind code in IdTypeColumn back as numbers, so both
    // must stay plain decimal text.
    row->setText(IdColumn, QString::number(record->dwId));
    row->setText(SizeColumn, Latin1Text(record->szSizeText, 32).simplified() + QLatin1Char(' '));
    row->setText(KindColumn, kindText);
    row->setText(FileSystemColumn, fileSystem);
    row->setText(IdTypeColumn, QString::number(kind));
    row->setText(StartColumn, start);
    for (int column : {NameColumn, SizeColumn, KindColumn, FileSystemColumn, StartColumn})
        row->setFont(column, font);
    row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(StartColumn, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// Lists the disks and images, each with the volumes BelongsToDisk assigns to it. The record list
// is flat, so it is walked once for the top-level rows and again in full for each of them.
void SearchLostVolume::ShowDriveList()
{
    m_nListedGeneration = DriveListGeneration();
    m_pDriveTree->clear();
    // Clearing the tree destroyed its rows, so a row pointer kept from before would dangle.
    m_pDiskItem = nullptr;
    m_pDriveTree->setIconSize(QSize(40, 40));
    m_pDriveTree->clearSelection();
    for (const tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        if (disk->dwParentId != 0)
            continue;
        QCoreApplication::processEvents();
        const bool image = disk->dwDiskType == 5 || disk->dwDiskType == 8;
        // Of the top-level records, only type 1 disks and images of type 5 or 8 get a row.
        if (disk->dwDiskType != 1 && !image)
            continue;
        int kind;
        QString kindText;
        if (image) {
            kind = disk->dwDiskType == 8 ? ExternalDriveImage : PhysicalDriveImage;
        } else if (disk->bRemovable == 1) {
            // An iPod is left out here, before a row for it exists.
            if (disk->bIPod)
                continue;
            kind = ExternalDrive;
            kindText = tr("External Drive");
        } else if (disk->bRemovable == 0) {
            kind = PhysicalDrive;
            kindText = tr("Physical Drive");
        } else {
            // A removable flag other than 0 or 1 fits neither kind of disk, so the record is not
            // listed.
            continue;
        }
        const QString icon = QLatin1String(kind == ExternalDrive ? kExternalIcon : kDriveIcon);
        QTreeWidgetItem* row = image ? AddImageRow(disk)
                                     : AddRow(nullptr, disk, kind, kindText, QStringLiteral("--"),
                                              QStringLiteral("--     "), icon);
        bool removed = false;
        for (const tagDriveInfo* volume = pDriveListStart; volume && !removed; volume = volume->pNext) {
            if (!BelongsToDisk(volume, disk) || volume->bHidden)
                continue;
            const QString name = Utf16Text(volume->wszDisplayName, volume->dwNameLength, 128);
            // A disk holding a visible volume named like the product is dropped whole. Deleting
            // the row also deletes the volume rows already added under it, and nothing may touch
            // it afterwards. Without the check for an empty product name, a volume with no name
            // would match and remove its disk.
            if (!pApp.m_strProductName.isEmpty() && name.compare(pApp.m_strProductName, Qt::CaseInsensitive) == 0) {
                delete row;
                removed = true;
                break;
            }
            const bool lost = volume->dwVolumeKind == 1;
            // File system code 7 shows dashes in place of a start sector. For the others the
            // number is followed by blanks, which keep the right-aligned text off the column's
            // edge: 2048 becomes "2048" and five blanks.
            const QString start = volume->bFileSystem == 7 ? QStringLiteral("--     ")
                                                           : QString::number(volume->llStartSector) + QStringLiteral("     ");
            AddRow(row, volume, lost ? LostVolume : LogicalVolume, lost ? tr("Lost Volume") : tr("Logical Volume"),
                   Latin1Text(volume->szFileSystemName, sizeof volume->szFileSystemName), start,
                   QLatin1String(lost ? kLostIcon : kind == ExternalDrive ? kExternalIcon : kDriveIcon));
            row->setExpanded(true);
        }
    }
    m_pDriveTree->clearSelection();
}

QTreeWidgetItem* SearchLostVolume::AddImageRow(const tagDriveInfo* image)
{
    const bool external = image->dwDiskType == 8;
    QTreeWidgetItem* row =
        AddRow(nullptr, image, external ? ExternalDriveImage : PhysicalDriveImage,
               external ? tr("External Drive Image") : tr("Physical Drive Image"), QStringLiteral("--"),
               QStringLiteral("--     "), QLatin1String(kDriveIcon));
    // An image's display name is its path: its name, then its folder.
    const QFileInfo file(Utf16Text(image->wszDisplayName, image->dwNameLength, 128));
    // Replaces the full path AddRow put here: "/Volumes/Data/old.dmg" becomes "old.dmg" with
    // "(/Volumes/Data)" on a second line.
    row->setText(NameColumn, file.fileName() + QLatin1Char('\n') + QLatin1Char('(') + file.absolutePath()
                                 + QLatin1Char(')'));
    return row;
}

void SearchLostVolume::ShowDriveImage()
{
    // Without this stamp OnThisPage would take the tree for outdated and replace the single image
    // with the full disk list.
    m_nListedGeneration = DriveListGeneration();
    m_pDriveTree->clear();
    m_pDiskItem = nullptr;
    m_pDriveTree->setIconSize(QSize(40, 40));
    // The image page hands over the image it is searching; the machine's own
    // disks and any other image in the list are not what the person chose.
    const tagDriveInfo* image = pApp.m_pCurrentDrive;
    // The tree stays empty when nothing is current or the current record is a volume or a real
    // disk. The image's volumes are not listed under it.
    if (image && image->dwParentId == 0 && (image->dwDiskType == 5 || image->dwDiskType == 8))
        AddImageRow(image);
    m_pDriveTree->clearSelection();
}

void SearchLostVolume::OnThisPage()
{
    // The rows carry the ids of the list they were made from: after another
    // page rebuilt or replaced it (Load Image puts its image in its place) a
    // click would choose whatever record now has the id. The window starts
    // again from the disks there are now; the lost volumes of a search were
    // saved or given up when it was left.
    if (m_nListedGeneration != DriveListGeneration()) {
        m_nPageState = 6;
        RetranslatePage();
        SetProgressVisible(false);
        m_pStopButton->hide();
        m_pScanButton->hide();
        m_pSearchButton->show();
        // Nothing is chosen yet; OnDriveSelection enables the buttons that suit the row clicked
        // next.
        for (QPushButton* button : {m_pForwardButton, m_pSearchButton, m_pScanButton})
            button->setEnabled(false);
        // The pointer may belong to the list that was replaced, so it must not outlive this point.
        pApp.m_pCurrentDrive = nullptr;
        m_pDiskItem = nullptr;
        ResetDeepScan(false);
        // This also notes the new generation, so the next return with an unchanged list keeps the
        // tree and the choice.
        ShowDriveList();
    }
    MainWindowFrame::OnThisPage();
}

QString SearchLostVolume::SizeOfDrive(const tagDriveInfo* record)
{
    // The length is bounded by the field's size, so a text that fills it without a terminator is
    // not read past its end.
    if (record->dwParentId != 0 || record->dwDiskType == 1 || record->dwDiskType == 2)
        return QString::fromUtf8(record->szSizeText, int(qstrnlen(record->szSizeText, sizeof record->szSizeText)));
    return pApp.GetSizeString(record->llDiskSize);
}

// Unlike ShowDriveList, this matches volumes by parent id and lists only the lost ones. The kind
// codes differ too: the top rows get codes that OnDriveSelection refuses to search, while the lost
// volumes get LogicalVolume and can be scanned.
void SearchLostVolume::OpenDiskInformation()
{
    m_nListedGeneration = DriveListGeneration();
    m_pDriveTree->clear();
    m_pDiskItem = nullptr;
    m_pDriveTree->setIconSize(QSize(40, 40));
    const QString none = tr("--");
    for (const tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        const bool image = disk->dwDiskType == 5 || disk->dwDiskType == 8;
        if (disk->dwDiskType != 1 && !image)
            continue;
        QTreeWidgetItem* row = AddRow(nullptr, disk, image ? SavedImage : SavedDrive,
                                      image ? tr("Drive Image") : tr("Physical Drive"), none, tr("-- "),
                                      QLatin1String(kDriveIcon));
        // The stored texts as they were written, blanks and all.
        row->setText(SizeColumn, SizeOfDrive(disk) + QLatin1Char(' '));
        // An image is named by its device path here, on one line, instead of the name and folder
        // AddImageRow shows.
        if (image)
            row->setText(NameColumn, PathOf(disk));
        row->setExpanded(true);
        for (const tagDriveInfo* volume = pDriveListStart; volume; volume = volume->pNext) {
            if (volume->dwParentId != disk->dwId || volume->dwVolumeKind != 1)
                continue;
            QTreeWidgetItem* lost = AddRow(row, volume, LogicalVolume, tr("Logical Volume"),
                                           Latin1Text(volume->szFileSystemName, sizeof volume->szFileSystemName),
                                           QString::number(volume->llStartSector) + QLatin1Char(' '),
                                           QLatin1String(kLostIcon));
            lost->setText(SizeColumn, SizeOfDrive(volume) + QLatin1Char(' '));
            // Only the rows under a drive keep their numbers to the right.
            if (image) {
                lost->setTextAlignment(SizeColumn, Qt::AlignLeft | Qt::AlignVCenter);
                lost->setTextAlignment(StartColumn, Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
    }
    // The rows come from a saved file, so there is nothing new to save.
    m_pSaveScanAction->setEnabled(false);
    m_pBackButton->setEnabled(true);
    m_pSearchButton->hide();
    m_pScanButton->show();
    // Scanning waits until a volume row is clicked.
    m_pScanButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
}

void SearchLostVolume::OnDriveSelection(QTreeWidgetItem* item, int)
{
    // During a refresh the records are being replaced, so an id from the tree could not be looked
    // up reliably.
    if (pApp.m_bDriveListRefreshing || !item || pApp.m_bThreadBusy)
        return;
    const int kind = item->text(IdTypeColumn).toInt();
    // The disk of a reopened scan was searched already: its volumes are scanned from their own rows.
    if (kind == SavedDrive || kind == SavedImage) {
        // Search is shown but disabled and Scan is hidden, so OnNext finds nothing to start
        // either.
        m_pSearchButton->show();
        m_pSearchButton->setEnabled(false);
        m_pScanButton->hide();
        m_pForwardButton->setEnabled(false);
        ResetDeepScan(false);
        return;
    }
    if (kind == PhysicalDrive || kind == ExternalDrive || kind == PhysicalDriveImage || kind == ExternalDriveImage) {
        m_pSearchButton->show();
        m_pScanButton->hide();
    } else if (kind == LogicalVolume || kind == LostVolume) {
        m_pSearchButton->hide();
        m_pScanButton->show();
    }
    const uint32_t id = item->text(IdColumn).toUInt();
    // Every new choice starts with Deep Scan off; only a volume offers it.
    ResetDeepScan(kind == LogicalVolume || kind == LostVolume);
    // The choice and the buttons are cleared before the lookup. If no record has the id, or the
    // one found is of an unsuitable type, nothing stays chosen and no action can start.
    pApp.m_pCurrentDrive = nullptr;
    m_pSearchButton->setEnabled(false);
    m_pScanButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId != id)
            continue;
        if (record->dwParentId != 0) {
            // A locked volume is not made current and its buttons stay disabled. The walk ends
            // right after the unlock request, because the drive list is rebuilt after an unlock
            // and this record may then be gone.
            if (IsLockedCoreStorage(record)) {
                UnlockEFSDrive(Latin1Text(record->szLogicalVolumeUUID, 64));
                return;
            }
            pApp.m_pCurrentDrive = record;
            m_pScanButton->setEnabled(true);
            m_pForwardButton->setEnabled(true);
            return;
        }
        // Accepts the same disk and image types that ShowDriveList gives a row.
        if ((record->dwDiskType == 1 && record->bRemovable <= 1) || record->dwDiskType == 5 || record->dwDiskType == 8) {
            pApp.m_pCurrentDrive = record;
            pApp.m_bImageSource = record->dwDiskType == 1 ? 0 : 1;
            m_pSearchButton->setEnabled(true);
            m_pForwardButton->setEnabled(true);
            return;
        }
    }
}

// Forward does what the visible and enabled action button would do. OnDriveSelection shows either
// Search or Scan, so at most one applies after a click; with neither enabled the call does
// nothing.
void SearchLostVolume::OnNext()
{
    if (m_pSearchButton->isVisible() && m_pSearchButton->isEnabled())
        OnSearchLostVolume();
    else if (m_pScanButton->isVisible() && m_pScanButton->isEnabled())
        OnStartScan();
}
