// The drive-information dialog for an optical drive: everything comes from the
// optical engine's records, filled when the drive list was built.
#include "recovery/about/DriveInformationDlg.h"

#include "recovery/DiskManager/RecordFields.h"
#include "recovery/about/DriveInfoText.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/DiscFileSystem.h"

#include <QLabel>
#include <QTextEdit>

using namespace DriveInfoText;

namespace {

// A status outside 0 to 3 gives an empty string, so the entry then carries a label without a
// state.
QString MediaState(uint8_t status)
{
    switch (status) {
    case 0: return Tr("Empty");
    case 1: return Tr("Open");
    case 2: return Tr("Finalised");
    case 3: return Tr("Other");
    default: return QString();
    }
}

QString YesOrNo(int32_t flag)
{
    return flag != 0 ? Tr("Yes") : Tr("No");
}

}  // namespace

// Works on two records: the picture's caption comes from the engine's selected drive, while the
// tabs and the bar come from the record whose id is `driveId`. They describe the same drive only
// if the caller selected it first.
void DriveInformationDlg::LoadCDInfo(unsigned char driveId)
{
    CCDInfo* info = pApp.m_pCDInfo;
    if (!info)
        return;
    if (const _CD_DRIVE_RECORD* selected = info->m_pSelectedDrive) {
        const _CD_SESSION_INFO* fs = DiscFileSystemOf(selected);
        const QString fsName = fs ? Latin1Text(fs->szFileSystemName, 64) : QString();
        QString text;
        if (selected->dwBlankMedia) {
            text = Tr("Blank Media");
        } else {
            QString name = Latin1Text(selected->szVolumeName, 260).trimmed();
            // The drive record's own volume name goes first; the name kept by the file system is
            // used only when trimming leaves nothing of it.
            if (name.isEmpty() && fs)
                name = Latin1Text(fs->szVolumeName, 64);
            text = name + QStringLiteral("\n(") + GetSize(selected->llDiscSize) + QStringLiteral(", ") + fsName
                   + QLatin1Char(')');
        }
        DriveNameLabel->setText(text);
        DriveNameLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 14));
    }
    DriveImageLabel->setPixmap(QPixmap(QStringLiteral(":/images/DriveWindow/img_CDDrive.png")));
    for (QWidget* w : {Label1, Label2, Label3, Label4, GraphLabel})
        w->show();
    ClearDetails();

    // This walk moves the engine's shared cursor and leaves it there: on the matching record, or
    // null when no record has the id. In that case the caption is already set, but no entry is
    // written and no bar drawn.
    info->m_pCurrentDrive = info->m_pDriveHead;
    while (info->m_pCurrentDrive && info->m_pCurrentDrive->bDriveId != driveId)
        info->m_pCurrentDrive = info->m_pCurrentDrive->pNext;
    const _CD_DRIVE_RECORD* drive = info->m_pCurrentDrive;
    if (!drive)
        return;
    const _CD_SESSION_INFO* fs = DiscFileSystemOf(drive);
    WriteEntry(textEdit1, Tr("Drive Manufacturer: "), Latin1Text(drive->szVendor, 64));
    WriteEntry(textEdit1, Tr("Disc Size: "), GetSize(drive->llDiscSize));
    WriteEntry(textEdit1, Tr("File System: "), fs ? Latin1Text(fs->szFileSystemName, 64) : QString());
    WriteEntry(textEdit2, Tr("Media State: "), MediaState(drive->bDiscStatus));
    WriteEntry(textEdit1, Tr("Drive Model No: "), Latin1Text(drive->szModel, 64));
    WriteEntry(textEdit2, Tr("Drive Firmware Rev: "), Latin1Text(drive->szFirmware, 64));
    WriteEntry(textEdit2, Tr("Bootable: "), YesOrNo(drive->nBootable));
    WriteEntry(textEdit2, Tr("Erasable: "), YesOrNo(drive->nErasable));
    WriteEntry(textEdit2, Tr("Tracks: "), QString::number(drive->bTracks));
    WriteEntry(textEdit2, Tr("Sessions: "), QString::number(drive->bSessions));
    WriteEntry(textEdit1, Tr("Media Type: "), Latin1Text(drive->szMediaType, 64));
    // The last entry for `textEdit1` passes 0 breaks instead of the default 2, as nothing follows
    // it there. Entries for the two tabs are interleaved, so only the order among calls with the
    // same edit matters.
    WriteEntry(textEdit1, Tr("Disc Type: "), Latin1Text(drive->szDiscType, 64), 0);

    // The bar shows what the disc's volumes occupy of its size; without a
    // size or a volume that says what it uses, nothing is known and no bar
    // is drawn.
    long long used = 0;
    // Tells a disc without mounted volumes from one whose volumes use 0 bytes: the first gets no
    // bar, the second a bar at 0 percent.
    bool known = false;
    for (const _CD_MOUNTED_VOLUME_INFO* v = drive->pMountedVolumes; v; v = v->pNext) {
        used += v->llUsedBytes;
        known = true;
    }
    // The size check also guards the division. Capping at the disc size keeps the result within
    // 100: 350 used of 700 gives 50, 800 of 700 gives 100. Fractions are cut off, not rounded.
    if (known && drive->llDiscSize > 0 && used >= 0)
        DrawUsage(int(qMin<long long>(used, drive->llDiscSize) * 100 / drive->llDiscSize));
}
