/*
 * Shows the machine's disks and volumes, lets the user pick one and a sector range, and starts an
 * image of it. A choice runs from OnDriveClicked through OnNext, AskDestination and
 * TakeDestination to StartCreateImaging, which opens the progress window. The choice is shared
 * through pApp: m_pCurrentDrive points into the linked list at pDriveListStart, beside the start
 * and end sectors. Reloads free that list, so the refresh handlers drop the pointer, keep a copy
 * of the record and look it up again before the choice is used.
 */
#include "recovery/imaging/CreateImage.h"

#include "platform/desktop/TextFit.h"
#include "platform/disk/CoreStorageSupport.h"
#include "platform/disk/DestinationFacts.h"
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/DiskReaderIdentity.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DrivePageFilter.h"
#include "recovery/DiskManager/RecordAgain.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/imaging/CreatingImage.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/ImagingWidgets.h"
#include "recovery/imaging/LanguageChangeTitle.h"
#include "recovery/imaging/SelectRegionDlg.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/KextWaiting.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/saving/DestinationCheck.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/PasswordDialogs.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMovie>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <utility>

namespace {

// The order must match the header labels in RetranslatePage and the three columns made in the
// constructor.
enum Column { NameColumn, SizeColumn, FileSystemColumn };
// Rows carry the record's id, not its address, so a row left over from before a reload cannot lead
// to a freed record.
constexpr int kIdRole = Qt::UserRole;

QString NameOf(const tagDriveInfo& record)
{
    return Utf16Text(record.wszDisplayName, record.dwNameLength, 128).trimmed();
}

QString SizeOf(const tagDriveInfo& record)
{
    // Volumes and disks of type 1 or 2 show the size text stored in their record; other disks, and
    // records with an empty text, get one computed from llDiskSize.
    if (record.dwParentId != 0 || record.dwDiskType == 1 || record.dwDiskType == 2) {
        const QString text = Latin1Text(record.szSizeText, sizeof record.szSizeText);
        if (!text.isEmpty())
            return text;
    }
    return pApp.GetSizeString(record.llDiskSize);
}

// The zero-terminated path of the disk that holds a logical volume.
QString PhysicalDiskPath(const tagDriveInfo& volume)
{
    const QString field = Utf16Text(volume.wszPhysicalDevicePath, sizeof volume.wszPhysicalDevicePath, 64);
    // Without a zero in the field indexOf gives -1, and left(-1) returns the whole text.
    return field.left(field.indexOf(QChar(0)));
}

} // namespace

CreateImage::CreateImage(QWidget* parent) : ImagingWindowFrame("CreateImage", "CreateImageWin", "Create Image", parent)
{
    SetDescription(
        QT_TRANSLATE_NOOP("CreateImage",
                          "Select the drive or volume to create a sector by sector image. This is useful in case your "
                          "drive or volume has bad sectors. Once the image has been created successfully, it will be "
                          "listed automatically in the list and can be used for data recovery."));
    // At least two lines high, more where the language needs them.
    m_pNoticeLabel->setMinimumHeight(60);
    // The notice gets no stretch and the block added below gets 1, so spare height goes to the
    // drive tree.
    auto* pageLayout = static_cast<QVBoxLayout*>(m_pNoticeLabel->parentWidget()->layout());
    pageLayout->setStretchFactor(m_pNoticeLabel, 0);

    m_pDriveTree = ImagingTree(QStringLiteral("m_pDriveTree"), {QString(), QString(), QString()});
    m_pRefreshOverlay = std::make_unique<RefreshOverlay>(m_pDriveTree, "CreateImage");
    m_pRefreshOverlay->m_pRefreshingLabel->setStyleSheet(
        QStringLiteral("color: white; background-color: rgb(96, 96, 109);"));
    m_pDriveTree->setColumnWidth(SizeColumn, 150);
    m_pAdvancedButton = ImagingButton(QStringLiteral("m_pAdvancedButton"), {170, 24}, 13);
    m_pAdvancedButton->setEnabled(false);
    m_pCreateButton = ImagingActionButton(QStringLiteral("m_pCreateButton"));
    m_pCreateButton->setEnabled(false);
    // Must follow the creation of the tree, the overlay and both buttons, since it uses all of
    // them.
    RetranslatePage();

    auto* block = new QVBoxLayout;
    block->setContentsMargins(50, 0, 50, 0);
    block->addWidget(m_pDriveTree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAdvancedButton);
    buttons->addStretch();
    buttons->addWidget(m_pCreateButton);
    block->addSpacing(10);
    block->addLayout(buttons);
    pageLayout->addLayout(block, 1);

    m_pSelectRegion = new SelectRegionDlg(this);
    connect(m_pDriveTree, &QTreeWidget::itemClicked, this, &CreateImage::OnDriveClicked);
    connect(m_pAdvancedButton, &QPushButton::clicked, this, &CreateImage::OnAdvancedSettings);
    connect(m_pCreateButton, &QPushButton::clicked, this, &CreateImage::OnNext);
    // The forward button and the Next button start the same step, which is why SetChoiceEnabled
    // switches them together.
    connect(m_pForwardButton, &QPushButton::clicked, this, &CreateImage::OnNext);
    m_pForwardButton->setEnabled(false);
    // This is the Create Image window: its own entry opens nothing.
    m_pCreateImageAction->setEnabled(false);
    connect(&m_KextReloadThread, &QThreadLoad::OnRefreshing, this, &CreateImage::DriveRefreshingStartForKEXT);
    connect(&m_KextReloadThread, &QThreadLoad::OnLoading, this, &CreateImage::DriveRefreshingEndForKEXT);
    // Without the wait dialog there is nothing to announce automatic refreshes. Its two signals
    // form a pair: the first puts the choice aside, the second restores it from the new list.
    if (pApp.m_pWaitDlg) {
        connect(pApp.m_pWaitDlg, &QWaitClass::WidgetDisable, this, &CreateImage::OnWidgetDisable);
        connect(pApp.m_pWaitDlg, &QWaitClass::IntimateToRefreshDrives, this, &CreateImage::OnLoadingDrive);
    }
    // While the reload after an unlock runs, the page offers no row, no Next and no way back,
    // because the records behind the rows are being replaced.
    connect(&m_UnlockReloadThread, &QThreadLoad::OnRefreshing, this, [this] {
        m_pDriveTree->setEnabled(false);
        SetChoiceEnabled(false, false);
        SetLeavingEnabled(false);
        m_pRefreshOverlay->Show(m_pRefreshMovie, this);
    });
    connect(&m_UnlockReloadThread, &QThreadLoad::OnLoading, this, [this] {
        // The old pointer refers to the list from before the reload, so it is dropped before the
        // page is opened to clicks again.
        pApp.m_pCurrentDrive = nullptr;
        SetLeavingEnabled(true);
        m_pRefreshOverlay->Hide(m_pRefreshMovie);
        m_pDriveTree->setEnabled(true);
        ShowDriveList();
    });
}

void CreateImage::RetranslatePage()
{
    m_pDriveTree->setHeaderLabels({tr("Media Name"), tr("Size"), tr("File System")});
    m_pAdvancedButton->setText(tr("Advanced Settings"));
    // The button is as wide as its text needs in each language.
    static const int kAdvancedWidth[LanguageCount] = {150, 220, 160, 170, 180, 100, 88};
    // The table gives a starting width, such as 220 for language index 1, before the fit to the
    // text. A new language needs its own entry at its own index.
    m_pAdvancedButton->setFixedWidth(kAdvancedWidth[GeometryLanguage()]);
    FitWidthToText(m_pAdvancedButton);
    m_pCreateButton->setText(tr("Next"));
    m_pRefreshOverlay->Retranslate();
}

void CreateImage::changeEvent(QEvent* event)
{
    ImagingWindowFrame::changeEvent(event);
    // The tree is tested because RetranslatePage uses it, and a change event can arrive before the
    // constructor has made it.
    if (EmptyTitleOnLanguageChange(this, event) && m_pDriveTree)
        RetranslatePage();
}

CreateImage::~CreateImage()
{
    // Destroying a QThread that still runs ends the program, so both reloads are waited for before
    // the members go.
    m_UnlockReloadThread.wait();
    m_KextReloadThread.wait();
}

QString CreateImage::HelpPageFile() const
{
    return QStringLiteral("Create_Image.htm");
}

// Forgets the chosen source. The range 0 to 0 is empty and fails the start-before-end test in
// OnDriveClicked, so the next click takes its source whole.
void CreateImage::OnInitRange()
{
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_nImageStartSector = 0;
    pApp.m_nImageEndSector = 0;
}

// Rebuilds the tree from the drive list, with one pass over the list for the disks and an inner
// pass for each disk's volumes, matched by dwParentId. The buttons go off because clearing the
// tree removes the selection. pApp.m_pCurrentDrive is left alone, so callers have to drop or
// restore the choice themselves.
void CreateImage::ShowDriveList()
{
    m_pDriveTree->clear();
    m_pAdvancedButton->setEnabled(false);
    m_pCreateButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
    const QString systemDisk = RunningSystemWholeDisk();
    for (const tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        // Disks of the machine only: images and lost volumes are not sources here.
        if (disk->dwParentId != 0 || disk->dwDiskType != static_cast<uint32_t>(DiskType::BlockStorage)
            || HiddenFromDrivePage(*disk, systemDisk))
            continue;
        auto* diskRow = new QTreeWidgetItem(m_pDriveTree);
        diskRow->setText(NameColumn, NameOf(*disk));
        diskRow->setText(SizeColumn, SizeOf(*disk));
        diskRow->setData(NameColumn, kIdRole, disk->dwId);
        for (const tagDriveInfo* volume = pDriveListStart; volume; volume = volume->pNext) {
            // Free-space entries are no volume, hidden ones are not offered.
            if (volume->dwParentId != disk->dwId || volume->dwVolumeKind == static_cast<uint32_t>(VolumeKind::Lost)
                || volume->bSystemArea || volume->bHidden)
                continue;
            // The program's own bootable medium is never a source: its whole
            // disk goes with it.
            const QString name = Utf16Text(volume->wszDisplayName, volume->dwNameLength, 128);
            // An empty product name is skipped, since it would match a volume without a name and
            // remove that volume's disk.
            if (!pApp.m_strProductName.isEmpty() && name.compare(pApp.m_strProductName, Qt::CaseInsensitive) == 0) {
                // Deleting the item also takes out the volume rows already placed under it. The
                // null pointer tells the step after the loop that there is no row to expand.
                delete diskRow;
                diskRow = nullptr;
                break;
            }
            auto* row = new QTreeWidgetItem(diskRow);
            row->setText(NameColumn, NameOf(*volume));
            row->setText(SizeColumn, SizeOf(*volume));
            row->setText(FileSystemColumn, Latin1Text(volume->szFileSystemName, sizeof volume->szFileSystemName));
            row->setData(NameColumn, kIdRole, volume->dwId);
        }
        if (diskRow)
            diskRow->setExpanded(true);
    }
    // Rows in the drive page's row face: the tree's own 10-point face is too
    // small to read names and sizes by.
    const QFont rowFont = ImagingFont(13);
    for (QTreeWidgetItemIterator it(m_pDriveTree); *it; ++it) {
        for (int column : {NameColumn, SizeColumn, FileSystemColumn})
            (*it)->setFont(column, rowFont);
        (*it)->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Gives the source's range in its own sectors, with *end one past the last. A disk counts from 0:
// 8,192,000 bytes with multiplier 8 make units of 4096 bytes and the range 0 to 2000. A volume
// keeps its place on the disk: start 40 and count 1000 give 40 to 1040. A multiplier of 0 counts
// as 1.
void CreateImage::SourceRange(const tagDriveInfo& source, long long* first, long long* end)
{
    const long long unit = static_cast<long long>(source.dwSectorMultiplier == 0 ? 1 : source.dwSectorMultiplier) * 512;
    if (source.dwParentId == 0) {
        *first = 0;
        *end = source.llDiskSize / unit;
    } else {
        *first = static_cast<long long>(source.llStartSector);
        *end = *first + source.llSectorCount;
    }
}

// Makes the clicked row the source. The old choice is dropped and the buttons are switched off
// first, so each early return leaves nothing chosen. The refresh handlers also call this to repeat
// a click on a rebuilt list.
void CreateImage::OnDriveClicked(QTreeWidgetItem* row)
{
    // Kept for the comparison below only; after a reload it must not be read through.
    const tagDriveInfo* previous = pApp.m_pCurrentDrive;
    pApp.m_pCurrentDrive = nullptr;
    SetChoiceEnabled(false, false);
    // The list is being rebuilt by one of these threads, so it must not be walked now.
    if (m_UnlockReloadThread.isRunning() || m_KextReloadThread.isRunning())
        return;
    const uint32_t id = row ? row->data(NameColumn, kIdRole).toUInt() : 0;
    tagDriveInfo* chosen = nullptr;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId == id)
            chosen = record;
    }
    if (!chosen)
        return;
    // A locked logical volume is not readable: unlock it first, then the user
    // picks it from the rebuilt list.
    if (chosen->dwParentId != 0 && chosen->bCoreStorage == 1 && chosen->bLogicalVolumeAttached == 0) {
        UnlockEFSDrive(Latin1Text(chosen->szLogicalVolumeUUID, sizeof chosen->szLogicalVolumeUUID));
        return;
    }
    pApp.m_pCurrentDrive = chosen;
    long long first = 0;
    long long end = 0;
    SourceRange(*chosen, &first, &end);
    pApp.m_nSourceFirstSector = static_cast<unsigned long long>(first);
    // Despite its name the field holds the exclusive end, one past the last sector.
    pApp.m_nSourceLastSector = static_cast<unsigned long long>(end);
    // A click on the row already chosen keeps the range set for it (and
    // Advanced Settings shows that range again); another row starts whole.
    const bool sameRow = chosen == previous && pApp.m_nImageStartSector >= pApp.m_nSourceFirstSector
                         && pApp.m_nImageEndSector <= pApp.m_nSourceLastSector
                         && pApp.m_nImageStartSector < pApp.m_nImageEndSector;
    // For a source of 40 to 1040 with the range 100 to 200 set, a second click keeps 100 to 200. A
    // range outside the source, or an empty one, is replaced by the whole source, and
    // m_bSourceClicked tells OnAdvancedSettings to set the region dialog up anew.
    if (!sameRow) {
        pApp.m_nImageStartSector = pApp.m_nSourceFirstSector;
        pApp.m_nImageEndSector = pApp.m_nSourceLastSector;
        pApp.m_bSourceClicked = 1;
    }
    // Reads pApp.m_pCurrentDrive, so it has to come after the assignment above. A disk with an
    // encrypted volume keeps Advanced Settings but cannot go on to Next.
    const bool encryptedDisk = chosen->dwParentId == 0 && CheckDiskSelectedOfEFSVolume();
    SetChoiceEnabled(true, !encryptedDisk);
}

// A handler that passes false needs a counterpart that passes true, even if the window was hidden
// in between; otherwise Back stays disabled when the page is shown again.
void CreateImage::SetLeavingEnabled(bool enabled)
{
    // Back and the task entries would show a page whose list is being freed.
    for (QPushButton* button : {m_pBackButton, m_pSettingsButton, m_pResumeButton})
        button->setEnabled(enabled);
}

void CreateImage::SetChoiceEnabled(bool advanced, bool next)
{
    m_pAdvancedButton->setEnabled(advanced);
    m_pCreateButton->setEnabled(next);
    m_pForwardButton->setEnabled(next);
}

// Tells whether the chosen disk holds a volume whose encryption rules out imaging the whole disk.
// Three cases count: a locked Core Storage volume on it, an unlocked one whose physical disk it
// is, and a FileVault volume not encrypted by the security chip. With nothing chosen the answer is
// false.
bool CreateImage::CheckDiskSelectedOfEFSVolume() const
{
    const tagDriveInfo* disk = pApp.m_pCurrentDrive;
    if (!disk)
        return false;
    const QString diskPath = DevicePathText(disk);
    for (const tagDriveInfo* volume = pDriveListStart; volume; volume = volume->pNext) {
        if (volume->dwParentId == 0 || volume->bSystemArea != 0)
            continue;
        const bool onDisk = DevicePathText(volume) == diskPath;
        if (volume->bCoreStorage == 1 && volume->bLogicalVolumeAttached == 0 && onDisk)
            return true;
        // An unlocked logical volume is matched by the path of the disk that holds it, not by its
        // own device path.
        if (volume->bCoreStorage == 1 && volume->bLogicalVolumeAttached == 1
            && PhysicalDiskPath(*volume) == diskPath)
            return true;
        // A security chip encrypts every volume alike; that is no reason to refuse.
        if (volume->bFileVault == 1 && !ChipEncrypted(*volume) && onDisk)
            return true;
    }
    return false;
}

// Asks for the passphrase of a locked logical volume and tries to unlock it. OnDriveClicked has
// already dropped the choice, so whatever the outcome no source is chosen on return and the user
// has to click again.
void CreateImage::UnlockEFSDrive(const QString& identifier)
{
    // Without a Core Storage driver no passphrase can help: say so at once.
    if (!CoreStorageUnlockAvailable()) {
        pApp.ShowMessage(2, tr("Logical Volume failed to unlock."),
                         tr("Core Storage logical volumes cannot be unlocked on this system."));
        OnNoSelection();
        return;
    }
    QString passphrase;
    {
        // The inner block destroys the dialog before the unlock starts. An accepted dialog may
        // still mean Cancel, so the checked button decides.
        EFSPasswordDlg dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (dialog.CancelButton->isChecked()) {
            OnNoSelection();
            return;
        }
        if (!dialog.UnlockButton->isChecked())
            return;
        passphrase = dialog.TakePassword();
    }
    const QString failedHeading = tr("The password entered might be wrong.");
    const QString failedText = tr("Logical Volume failed to unlock.");
    // An empty passphrase gets the same message as a wrong one, without running the unlock.
    if (passphrase.isEmpty()) {
        pApp.ShowMessage(2, failedHeading, failedText);
        OnNoSelection();
        return;
    }
    const CoreStorageAnswer answer = RunCoreStorageUnlock(identifier, passphrase);
    passphrase.fill(QLatin1Char(' '));
    switch (answer) {
    case CoreStorageAnswer::Unlocked:
        // The new logical disk arrives with the automatic drive refresh.
        pApp.ShowMessage(2, tr("Logical Volume successfully unlocked."), 1);
        break;
    case CoreStorageAnswer::Failed:
        pApp.ShowMessage(2, failedHeading, failedText);
        OnNoSelection();
        break;
    case CoreStorageAnswer::AlreadyUnlocked:
        pApp.ShowMessage(2, tr("Logical Volume already unlocked."), 1);
        // The row was still listed as locked, so the list is out of date. This reload replaces it,
        // and the handlers connected in the constructor lock the page and show the new rows.
        m_UnlockReloadThread.start(QThread::InheritPriority);
        pApp.m_bDriveChangePending = 0;
        break;
    case CoreStorageAnswer::NoAnswer:
        break;
    }
}

// Clears only the highlight in the tree; pApp.m_pCurrentDrive is not touched.
void CreateImage::OnNoSelection()
{
    m_pDriveTree->clearSelection();
    m_pDriveTree->setSelectionMode(QAbstractItemView::SingleSelection);
}

void CreateImage::OnAdvancedSettings()
{
    if (!pApp.m_pCurrentDrive)
        return;
    // The flag is set when OnDriveClicked takes a source whole, so the dialog is then prepared for
    // the new limits. A repeated click that keeps its range does not set it.
    if (pApp.m_bSourceClicked)
        m_pSelectRegion->SelectRegion();
    m_pSelectRegion->exec();
}

// Proposes the source's name followed by weekday, month, day, year and time, all with the system
// locale's short names. A source without a name becomes "Untitled-Image".
QString CreateImage::DefaultImageName(const tagDriveInfo& source, const QDateTime& now)
{
    QString name = NameOf(source);
    if (name.isEmpty())
        name = QStringLiteral("Untitled-Image");
    const QLocale locale = QLocale::system();
    name += QStringLiteral(", ") + locale.dayName(now.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.monthName(now.date().month(), QLocale::ShortFormat) + QLatin1Char(' ')
            + QString::number(now.date().day()) + QLatin1Char(' ') + QString::number(now.date().year())
            + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    // Applies to the whole text, so a time of 09:07:03 becomes 09-07-03 and a colon in the
    // volume's name is replaced as well.
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    // Only ASCII names are proposed, and never a folder separator.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name += QStringLiteral(".dmg");
    // One character above 0x7F, from the volume's name or from a localized day or month, gives up
    // the whole proposal, time included, for the fixed name.
    for (const QChar c : name) {
        if (c.unicode() > 0x7F)
            return QStringLiteral("Untitled-Image.dmg");
    }
    return name;
}

// The size of the range plus 1024 bytes. Sectors 40 to 1040 with multiplier 1 need 1000 * 512 +
// 1024 = 513,024 bytes. An empty or reversed range counts as no sectors and gives 1024.
long long CreateImage::RequiredBytes(long long first, long long end, unsigned int multiplier)
{
    const long long unit = static_cast<long long>(multiplier == 0 ? 1 : multiplier) * 512;
    return (end > first ? end - first : 0) * unit + 1024;
}

// Decides whether the image may be written to path and shows the reason when it may not. The place
// is judged before the free space, so a folder on the source is reported as such even when it is
// also too small.
bool CreateImage::GetValidDestinationVsFreeSpace(const QString& path, const tagDriveInfo* source, long long first,
                                                 long long end)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString sourceNode = DeviceNames::Resolve(DevicePathText(source));
    // The image file, the folder it goes to and whatever serves that folder
    // (a FUSE mount, a loop device, an image file) against the source: its
    // volume, or a disk served from a file, is refused; so is any other
    // volume of the source's disk, where writing may overwrite what is to
    // be recovered.
    SourceIdentity identity;
    if (IdentifySource(sourceNode, &identity)) {
        const BlockTopology system = BlockTopology::System();
        const DestinationStorage storage = StorageOfFolder(folder, system, path);
        if (JudgeDestination(storage, false, identity, system) == DestinationVerdict::SameVolume) {
            pApp.ShowMessage(3, tr("Source and destination volume are same."),
                             tr("This will lead to data loss. Please select another location as destination."));
            return false;
        }
        // The same storage is judged a second time with lostVolume set, now only for the
        // same-drive answer; the same volume has already had its own message above.
        identity.lostVolume = true;
        if (JudgeDestination(storage, false, identity, system) == DestinationVerdict::SameDrive) {
            pApp.ShowMessage(3, tr("The destination you have chosen is on the same source drive as source."),
                             tr("This will lead to data loss. Please select another location as destination."));
            return false;
        }
    }
    const long long required = RequiredBytes(first, end, source->dwSectorMultiplier);
    const long long available = DestinationFacts::FreeBytes(folder);
    // The required size is at least 1024, so an answer of zero or less is refused too; the message
    // shows a negative one as 0.
    if (available < required) {
        pApp.ShowMessage(3, tr("Insufficient space at destination."),
                         tr("Sufficient space to save created image file is not available at destination. Please "
                            "select another destination.")
                             + QLatin1Char('\n') + tr("Required Space: ") + pApp.GetSizeString(required)
                             + QStringLiteral(", ") + tr("Available Space: ")
                             + pApp.GetSizeString(qMax(0LL, available)));
        return false;
    }
    return true;
}

// Checks the path and the destination, then swaps this window for a new progress window. Until the
// destination check has passed nothing is hidden or created, so a false return leaves the page as
// it was.
bool CreateImage::StartCreateImaging(QString path)
{
    const tagDriveInfo* source = pApp.m_pCurrentDrive;
    path = path.trimmed();
    if (!source || path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return false;
    // Added before the length check, so the four characters count towards the limit. The test is
    // case-sensitive.
    if (!path.endsWith(QLatin1String(".dmg")))
        path += QStringLiteral(".dmg");
    // The drive record holds this many units of the image path; a longer one
    // could not be scanned afterwards.
    if (path.size() > kMaxImagePathUnits) {
        pApp.ShowMessage(3, tr("Exceeded limit of file name or file location."),
                         tr("Please use short file name or file location to create image."));
        return false;
    }
    const long long first = static_cast<long long>(pApp.m_nImageStartSector);
    const long long end = static_cast<long long>(pApp.m_nImageEndSector);
    if (!GetValidDestinationVsFreeSpace(path, source, first, end))
        return false;
    SaveWindowGeometry(this);
    hide();
    pApp.m_bStopProcess = 0;
    // One progress window is kept at a time. The previous one is deleted from the event loop, not
    // at once, so handlers of it that are still running can finish.
    if (m_pCreatingImage)
        m_pCreatingImage->deleteLater();
    // Created without a parent, so it stands as its own window while this one is hidden.
    m_pCreatingImage = new CreatingImage(nullptr);
    RestoreWindowGeometry(m_pCreatingImage);
    m_pCreatingImage->show();
    // Connected before the run is handed over, so a signal to go back during SetDiskSelected
    // already reaches this page.
    connect(m_pCreatingImage, &CreatingImage::OnGoBack, this, &CreateImage::OnThisPage);
    m_pCreatingImage->SetDiskSelected(path, QString::number(first), QString::number(end));
    return true;
}

// Returns true when imaging may go on at once. The source counts for the extension when it is a
// whole block-storage disk or a boot volume that is not hidden. Guidance that has to stay open
// goes to KeepGuidance, and the work resumes later in OnKEXTStepsFinished.
bool CreateImage::PassExtensionSteps(const tagDriveInfo& source)
{
    PermissionFacts facts = MachineFacts(source.bSIPRestricted, source.bHardwareEncryption, false);
    facts.extensionSource = (source.dwParentId == 0 && source.dwDiskType == static_cast<uint32_t>(DiskType::BlockStorage))
                            || (source.dwParentId != 0 && source.bBootVolume == 1 && source.bHidden == 0);
    return RunCreateImageGate(this, facts, [this](QDialog* guidance) { KeepGuidance(guidance); });
}

void CreateImage::KeepGuidance(QDialog* guidance)
{
    KeepKextGuidance(guidance, m_pAllowKextDlg, m_pPendingKextDlg, this, [this] { OnKEXTStepsFinished(); });
}

void CreateImage::OnKEXTStepsFinished()
{
    if (!pApp.m_pCurrentDrive || m_KextReloadThread.isRunning())
        return;
    // The consent is read again instead of trusting that the steps were carried out.
    if (ConsentFromDatabase(QString::fromLatin1(kKextPolicyDatabase)) != PermissionFacts::Allowed) {
        // The guidance stays open for another try.
        ShowExtensionNotAllowed();
        return;
    }
    // Copied before the thread starts, because the reload frees the record that the pointer refers
    // to.
    m_SelectedDriveCopy = *pApp.m_pCurrentDrive;
    m_KextReloadThread.start(QThread::InheritPriority);
    pApp.m_bDriveChangePending = 0;
}

void CreateImage::DriveRefreshingStartForKEXT()
{
    m_pRefreshOverlay->Show(m_pRefreshMovie, this);
    if (m_pPendingKextDlg && m_pPendingKextDlg->isVisible())
        ShowKextWaiting(m_pPendingKextDlg, m_pRefreshMovie);
    if (m_pAllowKextDlg && m_pAllowKextDlg->isVisible())
        ShowKextWaiting(m_pAllowKextDlg, m_pRefreshMovie);
}

// Finishes the reload begun in OnKEXTStepsFinished: it shows the new list, repeats the click on
// the same source and, if that succeeds, goes straight on to the destination. The user does not
// have to press Next again.
void CreateImage::DriveRefreshingEndForKEXT()
{
    pApp.m_bCDMode = 0;
    pApp.m_pCurrentDrive = nullptr;
    m_pRefreshOverlay->Hide();
    if (isVisible()) {
        if (m_pRefreshMovie)
            m_pRefreshMovie->stop();
        ShowDriveList();
        m_pDriveTree->setSelectionMode(QAbstractItemView::SingleSelection);
        if (pApp.m_pDriveListWindow)
            pApp.m_pDriveListWindow->DriveRefreshFromOtherPage();
    }
    bool found = false;
    if (tagDriveInfo* record = FindRecordAgain(m_SelectedDriveCopy)) {
        for (QTreeWidgetItemIterator row(m_pDriveTree); *row && !found; ++row) {
            if ((*row)->data(NameColumn, kIdRole).toUInt() != record->dwId)
                continue;
            m_pDriveTree->setCurrentItem(*row);
            OnDriveClicked(*row);
            // Finding the row is not enough. OnDriveClicked can refuse a locked volume or leave
            // Next disabled for a disk with an encrypted volume, and both end the attempt here.
            found = pApp.m_pCurrentDrive == record && m_pCreateButton->isEnabled();
        }
    }
    // The waiting state of the guidance ends before the result is looked at, so it is also lifted
    // when the source is gone.
    if (m_pPendingKextDlg && m_pPendingKextDlg->isVisible())
        EndKextWaiting(m_pPendingKextDlg);
    if (m_pAllowKextDlg && m_pAllowKextDlg->isVisible())
        EndKextWaiting(m_pAllowKextDlg);
    if (!found) {
        pApp.m_pCurrentDrive = nullptr;
        SetChoiceEnabled(false, false);
        return;
    }
    pApp.m_bImageSource = 0;
    AskDestination();
}

void CreateImage::OnWidgetDisable()
{
    // The splash announces the rebuild before its loader starts, so the
    // chosen record can still be read here; afterwards it is freed.
    if (!isVisible())
        return;
    // Puts the choice aside for OnLoadingDrive: a full copy of the record to find it by, and the
    // range, since a repeated click would set the whole source.
    m_bChoiceKept = pApp.m_pCurrentDrive != nullptr;
    if (m_bChoiceKept) {
        m_SelectedDriveCopy = *pApp.m_pCurrentDrive;
        m_nKeptStart = pApp.m_nImageStartSector;
        m_nKeptEnd = pApp.m_nImageEndSector;
    }
    pApp.m_pCurrentDrive = nullptr;
    m_pDriveTree->setEnabled(false);
    SetChoiceEnabled(false, false);
    // Makes IsBusy true, which holds up OnBack and makes AskDestination park its path until
    // OnLoadingDrive clears the flag.
    pApp.m_bDriveListRefreshing = 1;
    SetLeavingEnabled(false);
    m_pRefreshOverlay->Show(m_pRefreshMovie, this);
}

void CreateImage::OnLoadingDrive()
{
    // The list is whole again, even for a window closed meanwhile.
    SetLeavingEnabled(true);
    pApp.m_bDriveListRefreshing = 0;
    // An image named before the refresh belongs to it alone: a window closed
    // meanwhile makes none, now or after a later refresh.
    const QString pendingImage = std::exchange(m_strImageAfterRefresh, QString());
    if (!isVisible())
        return;
    m_pRefreshOverlay->Hide(m_pRefreshMovie);
    m_pDriveTree->setEnabled(true);
    ShowDriveList();
    // TakeDestination checks for itself whether a source is chosen, so it can be called here
    // without one and then tells the user.
    if (!m_bChoiceKept) {
        if (!pendingImage.isEmpty())
            TakeDestination(pendingImage);
        return;
    }
    m_bChoiceKept = false;
    tagDriveInfo* record = FindRecordAgain(m_SelectedDriveCopy);
    // A record that is not found again skips the loop, and nothing stays chosen.
    for (QTreeWidgetItemIterator row(m_pDriveTree); record && *row; ++row) {
        if ((*row)->data(NameColumn, kIdRole).toUInt() != record->dwId)
            continue;
        m_pDriveTree->setCurrentItem(*row);
        OnDriveClicked(*row);
        if (pApp.m_pCurrentDrive == record) {
            // Must follow OnDriveClicked, which has just set the range to the whole source. If the
            // click was refused, the pointer differs and the kept range is not applied.
            pApp.m_nImageStartSector = m_nKeptStart;
            pApp.m_nImageEndSector = m_nKeptEnd;
        }
        break;
    }
    if (!pendingImage.isEmpty())
        TakeDestination(pendingImage);
}

void CreateImage::OnNext()
{
    if (!pApp.m_pCurrentDrive) {
        pApp.ShowMessage(2, tr("Choose the location before clicking the 'Next' button."), 1);
        return;
    }
    // False means the user has to act first; when that is done, DriveRefreshingEndForKEXT calls
    // AskDestination itself.
    if (!PassExtensionSteps(*pApp.m_pCurrentDrive))
        return;
    AskDestination();
}

// Asks where to save the image. Callers must have a source chosen, because the proposed name is
// read from it. The dialog runs its own event loop, so refresh signals are handled while it is
// open and can replace the drive list.
void CreateImage::AskDestination()
{
    QFileDialog dialog(this, tr("Creating Media Image to Save"));
    dialog.setObjectName(QStringLiteral("m_pDestinationDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(DefaultImageName(*pApp.m_pCurrentDrive, QDateTime::currentDateTime()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The list may be rebuilt while the dialog is open: the image is made of
    // the source chosen again once the list is whole.
    if (IsBusy()) {
        m_strImageAfterRefresh = dialog.selectedFiles().first();
        return;
    }
    TakeDestination(dialog.selectedFiles().first());
}

void CreateImage::TakeDestination(const QString& path)
{
    // The source can be lost between the dialog and this point, when a refresh did not find its
    // record again.
    if (!pApp.m_pCurrentDrive) {
        pApp.ShowMessage(2, tr("The chosen volume is no longer connected."),
                         tr("Choose the location before clicking the 'Next' button."));
        return;
    }
    StartCreateImaging(path);
}

void CreateImage::OnThisPage()
{
    // Back from a page opened here (an imaging stopped, failed or done):
    // nothing stays chosen, so the volume clicked next is taken whole, not
    // with the range set for the run before.
    OnInitRange();
    pApp.m_nSourceFirstSector = 0;
    pApp.m_nSourceLastSector = 0;
    pApp.m_bSourceClicked = 0;
    RestoreWindowGeometry(this);
    show();
    ShowDriveList();
}

// Sets the page that Back leads to; null brings back the default choice made in OnBack.
void CreateImage::ReturnTo(MainWindowFrame* page)
{
    m_pReturnPage = page;
}

void CreateImage::OnBack()
{
    if (IsBusy())
        return;
    // This one window is opened from many pages; Back leads to the start
    // page, unless the page that opened it waits for it to come back.
    MainWindowFrame* page = m_pReturnPage.data();
    // The EnablePage flag selects the main window as the default target; otherwise it is the drive
    // list window.
    if (!page && AppPlistFlag(QStringLiteral("EnablePage")))
        page = pApp.m_pMainWindow;
    else if (!page)
        page = pApp.m_pDriveListWindow;
    // Without a page to go to the program would stand without a window.
    if (!page)
        return;
    pApp.m_bSourceClicked = 0;
    SaveWindowGeometry(this);
    hide();
    pApp.m_pCurrentDrive = nullptr;
    page->OnThisPage();
}

// True while the drive list is being replaced, by the automatic refresh or by either reload
// thread. Records must not be read through old pointers until it is false again.
bool CreateImage::IsBusy() const
{
    return pApp.m_bDriveListRefreshing || m_UnlockReloadThread.isRunning() || m_KextReloadThread.isRunning();
}
