// Opening a found entry: a folder is opened in the left tree and listed, a
// file is extracted into the private preview folder and shown. Also the
// running preview of a scan, which shows found photos as they arrive.
#include "recovery/results/ScanResults.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/preview/ImageConversion.h"
#include "recovery/preview/PreviewExtractor.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/PreviewRequest.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/preview/QPreviewWindow.h"
#include "recovery/preview/ThreadQuickLookPreview.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ResultViews.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The extractor that serves the current source, by the drive record: the
// FAT route also reads what a whole-disk photo scan carved.
enum class Route { None, Fat, ExFat, Ntfs, Mac, Apfs, T2M1, Optical };

Route RouteOfDrive()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (pApp.m_bCDMode)
        return pApp.m_pCDFileSys ? Route::Optical : Route::None;
    if (!drive)
        return Route::None;
    if (pApp.m_nEdition == 32 && drive->dwParentId == 0) {
        const uint32_t type = drive->dwDiskType;
        if (type == 1 || type == 5 || type == 8 || type == 9)
            return Route::Fat;
    }
    if (pApp.m_nEdition != 32 && pApp.m_nEdition != 16)
        return Route::None;
    switch (static_cast<DriveFsCode>(drive->bFileSystem)) {
    case DriveFsCode::Fat:
        return Route::Fat;
    case DriveFsCode::ExFat:
        return pApp.m_pExFAT ? Route::ExFat : Route::None;
    case DriveFsCode::Ntfs:
        return pApp.m_pNTFileSys ? Route::Ntfs : Route::None;
    case DriveFsCode::HfsPlus:
    case DriveFsCode::Hfs:
        return pApp.m_pMacFileSys ? Route::Mac : Route::None;
    case DriveFsCode::Apfs:
        return pApp.m_pAPFSEngine ? Route::Apfs : Route::None;
    case DriveFsCode::T2M1:
        return pApp.m_pT2M1ChipEngine ? Route::T2M1 : Route::None;
    default:
        return Route::None;
    }
}

bool Busy()
{
    return pApp.m_bThumbnailsLoading || pApp.m_bThreadBusy || pApp.m_bMarkingChildren;
}

}  // namespace

QString ScanResults::ExtractForPreview(const PreviewEntry& entry, long long size, const QString& name,
                                       bool duringScan)
{
    // Nothing is written to the disk being scanned.
    PreviewFolder& folder = PreviewFolder::Run();
    if (!folder.IsValid() || folder.LiesOn(pApp.m_strSourcePath))
        return QString();
    PreviewExtractor extractor(folder, pApp.m_pDosPartition, pApp.m_strSourcePath);
    switch (RouteOfDrive()) {
    case Route::Fat:
        return extractor.GetFATFileSaving(entry, size, name);
    case Route::ExFat:
        return extractor.GetExFATFileSaving(entry, size, name);
    case Route::Ntfs:
        return extractor.GetNTFileSaving(entry, size, name, duringScan);
    case Route::Mac:
        return extractor.GetMacFileSaving(entry, size, name);
    case Route::Apfs:
        return extractor.GetAPFSFileSaving(entry, size, name);
    case Route::T2M1:
        return extractor.GetT2M1ChipFileSaving(entry, size, name);
    case Route::Optical:
        return extractor.GetCDDVDFileSaving(entry, size, name);
    case Route::None:
        break;
    }
    return QString();
}

QString ScanResults::SaveFilePreview(unsigned long id, unsigned char mask, unsigned int fileSystem)
{
    if (RouteOfDrive() == Route::None)
        return QString();
    const unsigned long parent = GetCorrectParentID(id, mask, fileSystem);
    const tagNTDIR* entry =
        SelectPreviewEntry(MultiValues(pApp.m_hashFoundByExt, parent), id, mask, fileSystem);
    return RequestFilePreview(entry, pApp.m_strSourcePath,
                              [this](const PreviewEntry& e, long long size, const QString& name) {
                                  return ExtractForPreview(e, size, name);
                              });
}

void ScanResults::FilePreview(QString path)
{
    if (path.isEmpty())
        return;
    if (!m_dlgPreview)
        m_dlgPreview = new QPreviewWindow(this);
    ::FilePreview(*m_dlgPreview, path);
}

PreviewFacts ScanResults::ListedFacts(unsigned long id, unsigned int fileSystem)
{
    const unsigned long parent = GetCorrectParentID(id, 0x20, fileSystem);
    const tagNTDIR* entry = SelectPreviewEntry(MultiValues(pApp.m_hashFoundByExt, parent), id, 0x20, fileSystem);
    if (!entry)
        return {};
    QTreeWidgetItem row;
    EntryRow::Fill(&row, *entry, parent);
    return {row.text(RightColumn::Size), row.text(RightColumn::Created), row.text(RightColumn::Modified)};
}

// The file road of both double-click slots. On a recovery system the file
// goes to the preview window. Otherwise the preview helper beside the program
// shows it in its own process, so that the results stay usable meanwhile and
// a damaged file that brings a decoder down takes only the helper with it;
// the row is not selected on this road. Without a helper the preview panel
// shows the file. Either removes the file once it is closed. A photo that
// only a conversion makes a picture of (camera RAW) is converted first.
static void OpenFile(ScanResults* w, unsigned long id, unsigned int fileSystem, const QString& listedName,
                     const std::function<void()>& select)
{
    const bool helperRoute =
        pApp.m_nBootMode != 32 && !QuickLookHelperProgram(pApp.m_strQuickLookHelperPath).isEmpty();
    if (helperRoute)
        w->m_QuickLook->CloseRunning();
    QString path = w->SaveFilePreview(id, 0x20, fileSystem);
    if (pApp.m_nBootMode == 32) {
        select();
        w->FilePreview(path);
        return;
    }
    if (!path.isEmpty() && CheckFormatToConvert(listedName))
        path = ConvertIntoOtherExtension(path);
    if (helperRoute) {
        w->m_QuickLook->Show(pApp.m_strQuickLookHelperPath, path, listedName, w->ListedFacts(id, fileSystem));
        return;
    }
    pApp.m_strQuickLookFilePath = path;
    select();
    if (!path.isEmpty())
        SetWindowLevel(nullptr, 0, nullptr, listedName, w->ListedFacts(id, fileSystem));
}

void ScanResults::OnQuickLookSlot()
{
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

void ScanResults::OpenFolderContents(QTreeWidgetItem* row, int)
{
    if (!row || Busy() || pApp.m_bShowingItems)
        return;
    const QString type = row->text(RightColumn::Type).trimmed();
    const unsigned long id = row->text(RightColumn::Id).toULong();
    const unsigned int fileSystem = row->text(RightColumn::FileSystem).toUInt();
    if (EntryRow::IsFileType(type)) {
        OpenFile(this, id, fileSystem, row->text(RightColumn::Name), [this, row] {
            m_treeRight->clearSelection();
            row->setSelected(true);
            m_treeRight->setCurrentItem(row);
        });
        return;
    }
    if (!EntryRow::IsFolderType(type))
        return;
    m_treeLeft->clearSelection();
    QTreeWidgetItem* folder = LeftRowById(id, static_cast<int>(fileSystem));
    if (!folder)
        return;
    folder->setSelected(true);
    switch (pApp.m_nActiveParentHash) {
    case 1:
        ExpandItemsInLeftTree(id);
        break;
    case 2:
        ExpandItemsInLeftTreeForFileList(id);
        break;
    case 3:
        ExpandItemsInLeftTreeForFilterList(id);
        break;
    default:
        break;
    }
    if (pApp.m_bDetailsView)
        ListDetails(folder, true);
    else if (pApp.m_bCoverFlowView)
        LoadImageInCoverFlow(folder);
}

void ScanResults::OpenFolderContentsInColumnView(QListWidgetItem* listItem)
{
    auto* item = dynamic_cast<ImageItem*>(listItem);
    if (!item || Busy() || pApp.m_bShowingItems)
        return;
    const auto id = static_cast<unsigned long>(item->fId());
    if (item->GetAttribute() & 0x20) {
        OpenFile(this, id, item->GetFileSystemType(), item->ListItemName(), [this, item] {
            m_listThumbs->clearSelection();
            item->setSelected(true);
            m_listThumbs->setCurrentItem(item);
        });
        return;
    }
    if (!(item->GetAttribute() & 0x10))
        return;
    QTreeWidgetItem* folder = LeftRowById(id);
    if (!folder)
        return;
    m_treeLeft->clearSelection();
    folder->setSelected(true);
    // The list is refilled: the item goes away here.
    ShowRightThumbAndListWidgetItem(folder);
    ExpandItemsInLeftTree(id);
}

void ScanResults::ExpandItemsInLeftTree(unsigned long id)
{
    m_treeLeft->clearSelection();
    QTreeWidgetItem* folder = LeftRowById(id);
    if (!folder)
        return;
    folder->setSelected(true);
    m_treeLeft->setCurrentItem(folder);
    for (QTreeWidgetItem* up = folder; up; up = up->parent())
        up->setExpanded(true);
    m_treeLeft->scrollToItem(folder, QAbstractItemView::EnsureVisible);
}

// Called on the scan thread: the preview thread copies the entry's fields
// before this returns and never holds the scan up.
void ScanResults::RequestRunningPreview(void* entry, unsigned int kind, const QString& name)
{
    if (!entry || !m_threadPreview)
        return;
    m_threadPreview->GetDosDir(entry, kind, name);
}
