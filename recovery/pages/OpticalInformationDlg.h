#pragma once

#include "recovery/widgets/NoticeDialog.h"

// What the drive page knows of an optical drive and its disc, one line each.
// Disks and volumes have the full drive-information window.
class OpticalInformationDlg : public NoticeDialog
{
    Q_OBJECT
public:
    explicit OpticalInformationDlg(QWidget* parent = nullptr);

    void LoadCDInfo(unsigned char driveId);

protected:
    QString NoticeText() const override { return m_strDetails; }

private:
    void Show(const QList<QPair<QString, QString>>& lines);
    QString m_strDetails;
};
