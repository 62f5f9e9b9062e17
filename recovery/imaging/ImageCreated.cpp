#include "recovery/imaging/ImageCreated.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/core/UnitText.h"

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
}

QString ImageCreated::HelpPageFile() const
{
    return QStringLiteral("Create_Image.htm");
}

bool ImageCreated::OpenImageFile(const QString& path)
{
    m_strImagePath = path;
    return AppendImageToDriveList(path) != nullptr;
}

void ImageCreated::ShowImageList()
{
    m_pImageTree->clear();
    // The record of the file just written, not merely the first image listed.
    const tagDriveInfo* image = nullptr;
    for (const tagDriveInfo* record = pDriveListStart; record && !image; record = record->pNext) {
        if (record->dwParentId == 0 && record->dwDiskType >= 5 && ImagePathOf(*record) == m_strImagePath)
            image = record;
    }
    if (!image)
        return;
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
    // Ready to be scanned: the first volume of the image, else the image.
    ChooseListedRow(imageRow->childCount() > 0 ? imageRow->child(0) : imageRow);
}

bool ImageCreated::ListHoldsImage() const
{
    return !m_strImagePath.isEmpty();
}

bool ImageCreated::ChooseRow(QTreeWidgetItem* row)
{
    pApp.m_pCurrentDrive = nullptr;
    if (!row)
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
