#pragma once

#include "recovery/widgets/NoticeDialog.h"

struct tagDriveInfo;

// What the drive page knows of a drive, volume, image or optical disc: name,
// identifier, file system, size and place, one line each.
class DriveInformationDlg : public NoticeDialog
{
    Q_OBJECT
public:
    explicit DriveInformationDlg(QWidget* parent = nullptr);

    void GetDriveDetails(const tagDriveInfo* record);
    void LoadCDInfo(unsigned char driveId);

protected:
    QString NoticeText() const override { return m_strDetails; }

private:
    void Show(const QList<QPair<QString, QString>>& lines);
    QString m_strDetails;
};
