#include "recovery/preferences/QPreferencesMainWindow.h"

#include "recovery/core/GlobalApp.h"

QPreferencesMainWindow::QPreferencesMainWindow(QWidget* parent)
    : NoticeDialog("PreferencesMainWin", "Settings", QSize(462, 530), parent)
{
    FinishNoticeDialog();
}

void QPreferencesMainWindow::OnInitialize()
{
    m_size = QSize(462, pApp.m_nEdition == 32 ? 460 : 530);
    SetFixedSizeWidget();
}

QString QPreferencesMainWindow::NoticeText() const
{
    return Translated("Settings are not available yet in this version.");
}
