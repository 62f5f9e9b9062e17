/*
 * Shows saved images with their volumes and makes the record behind the chosen row the current
 * drive. ListImage reads an image's trailer and stores in the rows what is needed to find their
 * records later; ChooseRow uses that to replace the shared drive list by the image and to set
 * pApp.m_pCurrentDrive. m_listedPaths keeps an image from being listed twice, and m_bListReplaced
 * tells that the drive list was given over to an image. While m_threadLoad runs, the button
 * handlers and ChooseRow do nothing, as the rebuild works on the same list.
 */
#include "recovery/imaging/LoadImageWindow.h"

#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/KnownImages.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/core/UnitText.h"

#include <QAction>
#include <QFileDialog>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Data kept on the name column. An image row carries only PathRole; a volume row carries them all.
enum RowRole { PathRole = Qt::UserRole, VolumeRole, StartRole, FsRole, ApfsARole, ApfsBRole };

QString DateText(const tagMediaImageTrailer& trailer)
{
    // The count stops at 32 units because a date that fills the field has no terminating zero.
    int units = 0;
    while (units < 32 && trailer.wszDate[units] != 0)
        ++units;
    return UnitText(trailer.wszDate, units);
}

// The iPod disk and volume types that MediaTypeOf can write are not among these, so such images
// get no row.
bool Listed(uint32_t mediaType)
{
    return mediaType == static_cast<uint32_t>(DiskType::ImageFixedDisk)
           || mediaType == static_cast<uint32_t>(DiskType::ImageSingleVolume)
           || mediaType == static_cast<uint32_t>(DiskType::ImageRemovableDisk);
}

} // namespace

LoadImageWindow::LoadImageWindow(QWidget* parent)
    : ImageScanPage("LoadImageWindow", "LoadImageWin", "Load Image",
                    QT_TRANSLATE_NOOP("LoadImageWindow", "Select a previously saved image file to recover data from it."),
                    parent)
{
    m_pAddButton = ImagingButton(QStringLiteral("m_pAddButton"), {103, 20}, 13);
    m_pRemoveButton = ImagingButton(QStringLiteral("m_pRemoveButton"), {103, 20}, 13);
    m_pResetButton = ImagingButton(QStringLiteral("m_pResetButton"), {103, 20}, 13);
    m_pRemoveButton->setEnabled(false);
    LoadImageWindow::RetranslatePage();
    // The spacing and stretch calls need a QBoxLayout; the cast is unchecked, so the page must
    // keep creating its button row as one.
    auto* row = static_cast<QBoxLayout*>(m_pButtonRow);
    row->addWidget(m_pAddButton);
    row->addSpacing(10);
    row->addWidget(m_pRemoveButton);
    row->addStretch();
    row->addWidget(m_pResetButton);
    connect(m_pAddButton, &QPushButton::clicked, this, &LoadImageWindow::OnAdd);
    connect(m_pRemoveButton, &QPushButton::clicked, this, &LoadImageWindow::OnRemove);
    connect(m_pResetButton, &QPushButton::clicked, this, &LoadImageWindow::OnDefault);
    // The window lists images: it does not open another Load Image window.
    m_pLoadImageAction->setEnabled(false);
    // Once the rebuild reports the list, it holds the machine's disks again, and ListHoldsImage
    // answers false until the next row is chosen.
    connect(&m_threadLoad, &QThreadLoad::OnLoading, this, [this] { m_bListReplaced = false; });
}

void LoadImageWindow::RetranslatePage()
{
    ImageScanPage::RetranslatePage();
    // The buttons are null until the constructor has made them, so an earlier call sets only the
    // page's texts.
    if (!m_pAddButton)
        return;
    m_pAddButton->setText(tr("Add"));
    m_pRemoveButton->setText(tr("Remove"));
    m_pResetButton->setText(tr("Reset"));
}

QString LoadImageWindow::HelpPageFile() const
{
    return QStringLiteral("Load_Image.htm");
}

void LoadImageWindow::GetImageList()
{
    m_pImageTree->clear();
    // Cleared together with the tree: a path left here would keep its image from being listed
    // again.
    m_listedPaths.clear();
    for (const QString& path : KnownImages()) {
        // An entry the record could not hold is passed over: it could not be scanned.
        if (!m_listedPaths.contains(path) && path.size() <= kMaxImagePathUnits)
            ListImage(path);
    }
    // The first image is the chosen one, ready to be scanned.
    ChooseListedRow(m_pImageTree->topLevelItem(0));
}

bool LoadImageWindow::ListImage(const QString& path)
{
    ImageTrailerFacts facts;
    const TrailerCheck check = ReadImageTrailer(path, pApp.m_nEdition, &facts);
    // A saved image of the other edition is named, not passed over in silence.
    if (check == TrailerCheck::OtherEdition)
        pApp.ShowMessage(3, ImageRefusal(check, pApp.m_nEdition), 1);
    if (check != TrailerCheck::Accepted || !Listed(facts.trailer.dwMediaType))
        return false;
    QTreeWidgetItem* image = AddImageRow(path, pApp.GetSizeString(ImageAreaBytes(facts)), DateText(facts.trailer));
    image->setData(NameColumn, PathRole, path);
    for (const ImageVolumeRow& volume : ImageVolumeRows(path, facts)) {
        QTreeWidgetItem* row = AddVolumeRow(image, volume.name, volume.sizeText, volume.fileSystem);
        row->setData(NameColumn, PathRole, path);
        row->setData(NameColumn, VolumeRole, true);
        // The start sector, file system code and APFS numbers identify the volume, not a pointer:
        // each choice replaces the drive list, so a stored record address would not last.
        row->setData(NameColumn, StartRole, volume.startSector);
        row->setData(NameColumn, FsRole, volume.fsCode);
        row->setData(NameColumn, ApfsARole, volume.apfsA);
        row->setData(NameColumn, ApfsBRole, volume.apfsB);
    }
    // Only a path that got its row is remembered, so a refused file can be tried again.
    m_listedPaths << path;
    return true;
}

// Shows the message itself when it refuses, so the caller just stops. Passing means the trailer is
// readable and of this edition; whether its media type is shown is left to ListImage.
bool LoadImageWindow::CheckValidImage(const QString& path)
{
    ImageTrailerFacts facts;
    const TrailerCheck check = ReadImageTrailer(path, pApp.m_nEdition, &facts);
    if (check == TrailerCheck::NotOpenable) {
        pApp.ShowMessage(3, ImageRefusal(check, pApp.m_nEdition), 1);
        return false;
    }
    if (check == TrailerCheck::OtherEdition) {
        OnNotValidFile();
        return false;
    }
    return true;
}

void LoadImageWindow::OnNotValidFile()
{
    const QString sentence =
        pApp.m_nEdition == 32
            ? tr("Please select a valid image (*.dmg) file that is created by Zuderaz Photo Recovery.")
            : tr("Please select a valid image (*.dmg) file that is created by Zuderaz Data Recovery.");
    pApp.ShowMessage(2, tr("It is not a valid image file.") + QLatin1Char('\n') + sentence, 2);
}

bool LoadImageWindow::AddImage(const QString& path)
{
    // A path already listed is refused without a message, and so is the empty path a cancelled
    // file dialog gives.
    if (path.isEmpty() || m_listedPaths.contains(path))
        return false;
    if (!path.endsWith(QLatin1String(".dmg"), Qt::CaseInsensitive)) {
        // An image of another tool (an .iso, a plain copy of a disk) is read
        // from the drive page once the system serves it as a disk.
        pApp.ShowMessage(2, tr("It is not a valid image file."),
                         tr("To recover data from an image made by another program, such as an .iso file, attach it "
                            "read-only as a loop device: %1. Its volumes then appear on the drive page.")
                             .arg(QStringLiteral("sudo losetup -r -f --show -P \"%1\"").arg(path)));
        return false;
    }
    if (path.size() > kMaxImagePathUnits) {
        pApp.ShowMessage(3, ImagePathTooLongMessage(), 1);
        return false;
    }
    if (!CheckValidImage(path))
        return false;
    // ListImage reads the trailer again. Having passed the check above, a file normally fails here
    // only for a media type that Listed leaves out.
    if (!ListImage(path)) {
        OnNotValidFile();
        return false;
    }
    // The new image is taken to be the last top-level row.
    ChooseListedRow(m_pImageTree->topLevelItem(m_pImageTree->topLevelItemCount() - 1));
    return true;
}

void LoadImageWindow::OnAdd()
{
    if (m_threadLoad.isRunning())
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Open File"), QString(), tr("Disk Image (*.dmg)"));
    AddImage(path);
}

void LoadImageWindow::GetVolumeFromDiskImage(const QString& path, long long startSector, unsigned int fsCode,
                                             unsigned int apfsA, unsigned int apfsB)
{
    // Cleared first, so that a failed replacement leaves no drive chosen instead of a record from
    // the former list; ChooseRow then reports false.
    pApp.m_pCurrentDrive = nullptr;
    if (!ReplaceDriveListByImage(path, true))
        return;
    pApp.m_pCurrentDrive = FindImageVolume(path, startSector, fsCode, apfsA, apfsB);
}

void LoadImageWindow::OnRemove()
{
    if (m_threadLoad.isRunning())
        return;
    const QList<QTreeWidgetItem*> selected = m_pImageTree->selectedItems();
    if (!selected.isEmpty()) {
        QTreeWidgetItem* row = selected.first();
        // Add may bring an image back once its row is gone.
        if (!row->parent())
            m_listedPaths.removeAll(row->data(NameColumn, PathRole).toString());
        // Deleting the item also takes it out of the tree, with its volume rows below it.
        delete row;
    }
    // The selection is read again because the view may have moved it to a neighbouring row, which
    // must then become current as if clicked.
    const QList<QTreeWidgetItem*> left = m_pImageTree->selectedItems();
    if (!left.isEmpty()) {
        OnRowClicked(left.first());
        return;
    }
    ShowIdleButtons();
    if (m_pImageTree->topLevelItemCount() > 0)
        return;
    // Reached only with an empty tree: the Deep Scan setting of the last choice is dropped along
    // with it.
    m_pRemoveButton->setEnabled(false);
    OnSetSliderInit();
    OnSetSliderImage();
    if (AppPlistFlag(QStringLiteral("DeepScanSlider")))
        OnSliderFrameInit();
}

void LoadImageWindow::OnDefault()
{
    if (m_threadLoad.isRunning())
        return;
    // This already chooses the first image when there is one; what follows handles an empty list.
    GetImageList();
    if (m_pImageTree->topLevelItemCount() > 0)
        return;
    ShowIdleButtons();
    m_pRemoveButton->setEnabled(false);
}

bool LoadImageWindow::ChooseRow(QTreeWidgetItem* row)
{
    // No walk while the machine's list is being rebuilt: both use the same list.
    if (!row || m_threadLoad.isRunning())
        return false;
    m_pRemoveButton->setEnabled(true);
    const QString path = row->data(NameColumn, PathRole).toString();
    // Set before the replacement is tried: even if that fails, the machine's list may be gone and
    // Back has to rebuild it.
    m_bListReplaced = true;
    // The chosen record lives in the image's list: a disk coming or going
    // meanwhile only marks the machine's list for the rebuild that Back makes.
    HoldDriveList();
    // An image row never had VolumeRole set, and a missing value reads as false.
    if (row->data(NameColumn, VolumeRole).toBool()) {
        GetVolumeFromDiskImage(path, row->data(NameColumn, StartRole).toLongLong(),
                               row->data(NameColumn, FsRole).toUInt(), row->data(NameColumn, ApfsARole).toUInt(),
                               row->data(NameColumn, ApfsBRole).toUInt());
    } else {
        pApp.m_pCurrentDrive = ReplaceDriveListByImage(path, false);
    }
    return pApp.m_pCurrentDrive != nullptr;
}

void LoadImageWindow::SetBusy(bool busy)
{
    ImageScanPage::SetBusy(busy);
    // The window's own buttons follow the page's controls, so that none of them can touch the list
    // during a rebuild.
    for (QPushButton* button : {m_pAddButton, m_pRemoveButton, m_pResetButton})
        button->setEnabled(!busy);
}

bool LoadImageWindow::ListHoldsImage() const
{
    return m_bListReplaced;
}
