#include "recovery/about/AboutDlg.h"

#include "recovery/widgets/InterfaceLanguage.h"

AboutDlg::AboutDlg(QWidget* parent) : NoticeDialog("AboutDialog", "About", QSize(526, 360), parent)
{
    FinishNoticeDialog();
}

QString AboutDlg::NoticeText() const
{
    return QStringLiteral("%1\n\n%2 : %3").arg(EditionTitle(m_formName), Translated("Version"), QLatin1String(kVersion));
}
