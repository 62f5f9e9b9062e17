// What the scan end needs of the result views: sizes, icons, the kept Classic
// List and the default selection with its status line. The views themselves
// build on these.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"

#include <QLabel>
#include <QTreeWidget>

QString ScanResults::GetSizeOfItem(long long bytes) const
{
    return pApp.GetSizeString(bytes);
}

// The name plays no part: bit 0x10 of the attributes and bit 0x01 of the flags choose one of four
// pictures. Attributes 0x10 with flags 0x01, for example, give "folder-deleted".
QIcon ScanResults::GetIcon(QString name, unsigned char attributes, unsigned char flags) const
{
    Q_UNUSED(name)
    const bool folder = attributes & 0x10;
    const bool deleted = flags & 0x01;
    const QString key = folder ? (deleted ? QStringLiteral("folder-deleted") : QStringLiteral("folder"))
                               : (deleted ? QStringLiteral("file-deleted") : QStringLiteral("file"));
    // At most four icons are loaded by this method, one per key; later rows share them instead of
    // reading the picture again.
    auto cached = pApp.m_hashIconCache.constFind(key);
    if (cached != pApp.m_hashIconCache.constEnd())
        return *cached;
    const QString picture = folder ? (deleted ? QStringLiteral(":/images/Resources/img_FolderDeleted.png")
                                              : QStringLiteral(":/images/Resources/img_Folder.png"))
                                   : (deleted ? QStringLiteral(":/images/Resources/img_FileDeleted.png")
                                              : QStringLiteral(":/images/Resources/img_File.png"));
    const QIcon icon(picture);
    pApp.m_hashIconCache.insert(key, icon);
    return icon;
}

void ScanResults::CreateNormalDupTree()
{
    m_treeClassicDup->clear();
    for (int row = 0; row < m_treeLeft->topLevelItemCount(); ++row) {
        // An item can stand in one tree only, so the kept list needs a clone, which brings its
        // children along. The target tree owns it once it is added.
        QTreeWidgetItem* copy = m_treeLeft->topLevelItem(row)->clone();
        m_treeClassicDup->addTopLevelItem(copy);
    }
}

// Takes everything found as marked: files and bytes come from the found totals, only the folder
// count from the caller.
void ScanResults::SetDefaultSelectedData(unsigned long folders)
{
    m_nMarkedFoldersClassic = folders;
    m_nMarkedFilesClassic = pApp.m_nFilesFound;
    m_nMarkedBytesClassic = pApp.m_nBytesFound;
    pApp.m_nMarkedFolders = folders;
    pApp.m_nMarkedFiles = pApp.m_nFilesFound;
    pApp.m_nMarkedBytes = pApp.m_nBytesFound;
}

// Reads the program-wide totals, so those must already belong to the list on screen. OnNormalList
// restores them before it calls this.
void ScanResults::SetStatusMsgForDrive()
{
    m_lblStatus->setText(tr("Marked %1 files in %2 folders (%3)")
                             .arg(pApp.m_nMarkedFiles)
                             .arg(pApp.m_nMarkedFolders)
                             .arg(GetSizeOfItem(static_cast<long long>(pApp.m_nMarkedBytes))));
}

// Running previews of the engines end in the preview hook of the found-entry
// side; the preview window is built on it.
void ScanResults::NTFSRunningPreview(void* entry, QString name)
{
    // The entry travels as an untyped pointer, and the kind number beside it tells the preview
    // thread the source: 1 FAT, 2 NTFS, 3 ExFAT, 5 HFS+, 6 APFS, 7 T2M1. Each slot must keep its
    // own number.
    RequestRunningPreview(entry, 2, name);
}

void ScanResults::FATRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 1, name);
}

void ScanResults::ExFATRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 3, name);
}

void ScanResults::OnHFS_PLUSRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 5, name);
}

void ScanResults::APFSRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 6, name);
}

void ScanResults::T2M1ChipRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 7, name);
}

void ScanResults::T2M1ChipExistingPreview(void* entry, QString name)
{
    // Uses the same kind as the running preview, so both take the same way from here on.
    RequestRunningPreview(entry, 7, name);
}
