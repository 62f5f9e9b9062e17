#include "recovery/imaging/ImageCreated.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/core/UnitText.h"

#include <QAction>
#include <QTreeWidget>

namespace {

QString ImageDate(const tagDriveInfo& record)
{
    int units = 0;
    while (units < 32 && record.wszImageDate[units] != 0)
        ++units;
    return UnitText(record.wszImageDate, units);
}

} // namespace

ImageCreated::ImageCreated(QWidget* parent)
    : ImageScanPage("ImageCreated", "ImageCreatedWin", "Image Created",
                    QT_TRANSLATE_NOOP("ImageCreated",
                                      "Select the image file listed under the drive below and click on button below "
                                      "to start recovering your data from this image."),
                    parent)
{
    // While this page is open a disk arriving or leaving only marks the drive
    // list for a later rebuild: the image records must stay.
    HoldDriveList();
    // The image was just made here: another one is made from Create Image.
    m_pCreateImageAction->setEnabled(false);
}

QString ImageCreated::HelpPageFile() const
{
    return QStringLiteral("Create_Image.htm");
}

bool ImageCreated::OpenImageFile(const QString& path)
{
    m_strImagePath = path;
    if (!AppendImageToDriveList(path))
        return false;
    m_nAppendedGeneration = DriveListGeneration();
    return true;
}

const tagDriveInfo* ImageCreated::ListedImage() const
{
    // A rebuilt or replaced list may hold a record of the same file that is
    // not this page's: its volumes carry other ids.
    if (m_strImagePath.isEmpty() || m_nAppendedGeneration != DriveListGeneration())
        return nullptr;
    // The record of the file just written, not merely the first image listed.
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId == 0 && record->dwDiskType >= 5 && ImagePathOf(*record) == m_strImagePath)
            return record;
    }
    return nullptr;
}

QTreeWidgetItem* ImageCreated::ListImageRows()
{
    m_pImageTree->clear();
    const tagDriveInfo* image = ListedImage();
    if (!image)
        return nullptr;
    QTreeWidgetItem* imageRow = AddImageRow(m_strImagePath, pApp.GetSizeString(image->llDiskSize), ImageDate(*image));
    imageRow->setData(NameColumn, Qt::UserRole, image->dwId);
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != image->dwId)
            continue;
        QTreeWidgetItem* row =
            AddVolumeRow(imageRow, Utf16Text(record->wszDisplayName, record->dwNameLength, 128),
                         Latin1Text(record->szSizeText, sizeof record->szSizeText),
                         Latin1Text(record->szFileSystemName, sizeof record->szFileSystemName));
        row->setData(NameColumn, Qt::UserRole, record->dwId);
    }
    return imageRow;
}

void ImageCreated::ShowImageList()
{
    // Ready to be scanned: the first volume of the image, else the image.
    if (QTreeWidgetItem* imageRow = ListImageRows())
        ChooseListedRow(imageRow->childCount() > 0 ? imageRow->child(0) : imageRow);
}

bool ImageCreated::ListHoldsImage() const
{
    return ListedImage() != nullptr;
}

QTreeWidgetItem* ImageCreated::TakeRecordsAgain(QTreeWidgetItem* shown)
{
    // Held before the records go in, so that a disk change meanwhile only
    // marks the list for the rebuild that Back makes.
    HoldDriveList();
    if (ListedImage())
        return shown;
    // The same row of the image listed anew: 0 the image, n its nth volume.
    int position = -1;
    if (shown)
        position = shown->parent() ? shown->parent()->indexOfChild(shown) + 1 : 0;
    m_pImageTree->clear();
    // A file gone meanwhile is named in the refusal, and the page lists nothing.
    if (!OpenImageFile(m_strImagePath))
        return nullptr;
    QTreeWidgetItem* imageRow = ListImageRows();
    if (!imageRow)
        return nullptr;
    if (position == 0 || imageRow->childCount() == 0)
        return imageRow;
    return imageRow->child(position > 0 && position <= imageRow->childCount() ? position - 1 : 0);
}

bool ImageCreated::ChooseRow(QTreeWidgetItem* row)
{
    pApp.m_pCurrentDrive = nullptr;
    if (!row || !ListedImage())
        return false;
    const uint32_t id = row->data(NameColumn, Qt::UserRole).toUInt();
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId == id && ImagePathOf(*record) == m_strImagePath) {
            pApp.m_pCurrentDrive = record;
            return true;
        }
    }
    return false;
}
