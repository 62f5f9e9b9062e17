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
    // The image's records were appended to the machine's list.
    bool ListHoldsImage() const override;
};
