#include "recovery/update/UpdatePreference.h"

UpdatePreference::UpdatePreference(QWidget* parent) : NoticeDialog("UpdateDlg", "Update", QSize(480, 220), parent)
{
    FinishNoticeDialog();
}

QString UpdatePreference::NoticeText() const
{
    return Translated("Checking for updates is not available yet in this version.");
}
