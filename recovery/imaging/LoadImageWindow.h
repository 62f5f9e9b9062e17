#pragma once

#include "recovery/imaging/ImageScanPage.h"

#include <QStringList>

// The Load Image window: the disk images made earlier and any the user adds,
// with the volumes inside them, to be scanned.
class LoadImageWindow : public ImageScanPage
{
    Q_OBJECT
public:
    explicit LoadImageWindow(QWidget* parent = nullptr);

    QString HelpPageFile() const override;
    // Lists the known disk images; called right after the window is shown.
    void GetImageList();
    // Adds a file the user chose; refused with a message unless it is an
    // image of this edition.
    bool AddImage(const QString& path);
    bool CheckValidImage(const QString& path);
    void OnNotValidFile();

    // Replaces the drive list by the image (and its volumes) and makes the
    // volume starting at `startSector` current (none when no volume does).
    void GetVolumeFromDiskImage(const QString& path, long long startSector, unsigned int fsCode, unsigned int apfsA,
                                unsigned int apfsB);

    QPushButton* m_pAddButton = nullptr;
    QPushButton* m_pRemoveButton = nullptr;
    QPushButton* m_pResetButton = nullptr;

public slots:
    void OnAdd();
    // Takes the selected row (an image with its volumes, or one volume) out
    // of the list; the list of known images keeps it for Reset.
    void OnRemove();
    // Lists the known images again: rows added by hand go, removed ones come back.
    void OnDefault();

protected:
    bool ChooseRow(QTreeWidgetItem* row) override;
    void RetranslatePage() override;
    bool ListHoldsImage() const override;
    void SetBusy(bool busy) override;

private:
    // One image row with its volume rows; false when the file is not listed
    // (not an image of this edition, or a kind the list does not show).
    bool ListImage(const QString& path);

    QStringList m_listedPaths;
    // The drive list holds this window's image in place of the machine's disks.
    bool m_bListReplaced = false;
};
