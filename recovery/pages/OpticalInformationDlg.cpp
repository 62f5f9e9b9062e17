/*
 * Looks up one optical drive by its id in the application's drive list and shows vendor and model,
 * media, volume and size as a two-column rich-text table, keeping the same HTML for NoticeText.
 */
#include "recovery/pages/OpticalInformationDlg.h"

#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"

#include <QLabel>

OpticalInformationDlg::OpticalInformationDlg(QWidget* parent)
    : NoticeDialog("OpticalInformationDlg", "Drive Information", QSize(460, 300), parent)
{
    m_pTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTextLabel->setTextFormat(Qt::RichText);
    FinishNoticeDialog();
}

void OpticalInformationDlg::Show(const QList<QPair<QString, QString>>& lines)
{
    // Names come from the disk: escaped before they go into rich text.
    QString html = QStringLiteral("<table>");
    // The two-argument arg() fills both places in one pass, so a volume name that itself contains
    // %2 is shown as it stands.
    for (const auto& line : lines)
        html += QStringLiteral("<tr><td>%1&nbsp;&nbsp;</td><td>%2</td></tr>")
                    .arg(line.first.toHtmlEscaped(), line.second.toHtmlEscaped());
    m_strDetails = html + QStringLiteral("</table>");
    m_pTextLabel->setText(m_strDetails);
}

// Shows the first record with this id and stops there. Without drive information, or when no
// record matches, the dialog keeps the text it had.
void OpticalInformationDlg::LoadCDInfo(unsigned char driveId)
{
    if (!pApp.m_pCDInfo)
        return;
    for (const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo->m_pDriveHead; drive; drive = drive->pNext) {
        if (drive->bDriveId != driveId)
            continue;
        Show({{tr("Drive:"), Latin1Text(drive->szVendor, 64).trimmed() + QLatin1Char(' ')
                                 + Latin1Text(drive->szModel, 64).trimmed()},
              {tr("Media:"), Latin1Text(drive->szMediaType, 64)},
              {tr("Volume:"), Latin1Text(drive->szVolumeName, 260)},
              {tr("Size:"), QString::number(drive->llDiscSize)}});
        return;
    }
}
