#pragma once

#include "recovery/imaging/ImageScanPage.h"

// The page after an image was written: the new image with the volumes inside
// it, scanned from here. Its records are appended to the drive list.
class ImageCreated : public ImageScanPage
{
    Q_OBJECT
public:
    explicit ImageCreated(QWidget* parent = nullptr);

    QString HelpPageFile() const override;
    // Appends the image's record (and its volumes) to the drive list; false
    // after a message when the file is not an image of this edition.
    bool OpenImageFile(const QString& path);
    // Lists the record of the image just written and its volumes.
    void ShowImageList();

    QString m_strImagePath;

protected:
    bool ChooseRow(QTreeWidgetItem* row) override;
    // The image's records are in the machine's list.
    bool ListHoldsImage() const override;
    // The image's records appended again (and listed anew) when the list no
    // longer holds them.
    QTreeWidgetItem* TakeRecordsAgain(QTreeWidgetItem* shown) override;

private:
    // The image's record, while the list still holds the records appended here.
    const tagDriveInfo* ListedImage() const;
    // The rows of the image and its volumes; the image's row, null when the
    // list holds no record of it.
    QTreeWidgetItem* ListImageRows();

    // The drive-list generation the records were appended to.
    unsigned long long m_nAppendedGeneration = 0;
};
