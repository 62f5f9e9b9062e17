// The widgets of the result views that the window builds beside its scan
// panel, their wiring, and the small shared steps of the views: the toolbar
// lock, the list buttons, the busy picture and the marked totals per list.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Folders count in no list. The File List wants both bits of 0x60, so type flags 0x40 do not count
// there; the Deleted List looks at bit 0x04 alone. Flags of 0x64 therefore count in both, and the
// Classic List takes every file.
bool CountsIn(const tagNTDIR& r, int list)
{
    if (r.bAttributes & 0x10)
        return false;
    if (list == 2)
        return (r.bTypeFlags & 0x60) == 0x60;
    if (list == 3)
        return r.bTypeFlags & 0x04;
    return list == 1;
}

// Each list has its own check byte in the record, so a mark in one leaves the others alone. Any
// number but 1 and 2 ends at the Deleted List's byte, which is why the callers first test the list
// through LiveTotals.
unsigned char& CheckByte(tagNTDIR& r, int list)
{
    return list == 1 ? r.bTreeCheck : list == 2 ? r.bTypeCheck : r.bListCheck;
}

}  // namespace

void ScanResults::CreateResultViews()
{
    // Comes first, so that the cover flow, the preview thread and the thumbnail pass exist before
    // the clicks below are wired.
    CreatePreviewViews();

    connect(m_treeLeft, &QTreeWidget::itemClicked, this,
            qOverload<QTreeWidgetItem*, int>(&ScanResults::OnRightTreeWidgetItemShow));
    connect(m_treeRight, &QTreeWidget::itemClicked, this, &ScanResults::CheckedRightTreeWidgetItem);
    connect(m_treeRight, &QTreeWidget::itemDoubleClicked, this, &ScanResults::OpenFolderContents);
    connect(m_listThumbs, &QListWidget::itemClicked, this,
            qOverload<QListWidgetItem*>(&ScanResults::ListItemSelectionChanged));
    connect(m_btnIconView, &QPushButton::clicked, this, &ScanResults::OnThumbViewClicked);
    connect(m_btnDetailsView, &QPushButton::clicked, this, &ScanResults::OnDetailsViewClicked);
    connect(m_btnListView, &QPushButton::clicked, this, &ScanResults::OnColumnViewClicked);
    connect(m_btnClassicList, &QPushButton::clicked, this, &ScanResults::OnNormalList);
    connect(m_btnFileList, &QPushButton::clicked, this, &ScanResults::OnFileList);
    connect(m_btnDeletedList, &QPushButton::clicked, this, &ScanResults::OnFilteredList);
    connect(&m_threadFilter, &QFilterThread::OnTreeFilterStart, this, &ScanResults::OnFilterStart);
    connect(m_btnRunDeepScan, &QPushButton::clicked, this, &ScanResults::OnDeepScan);
}

// A new scan: every list's totals and texts start again.
void ScanResults::ResetResultViews()
{
    for (int list = 1; list <= 3; ++list) {
        // The loop copies only the small structs; their pointers still lead to the members, so the
        // zeros are written there.
        for (const MarkedTotals& totals : {LiveTotals(list), PublishedTotals(list)}) {
            *totals.files = 0;
            *totals.folders = 0;
            *totals.bytes = 0;
        }
    }
    m_nDeletedListFiles = 0;
    m_nDeletedListBytes = 0;
    m_listFilterIds.clear();
    for (QString* text : {&pApp.m_strClassicMarkedText, &pApp.m_strFileListMarkedText, &pApp.m_strDeletedMarkedText,
                          &pApp.m_strClassicFoundText, &pApp.m_strFileListFoundText, &pApp.m_strDeletedFoundText})
        text->clear();
}

// The live totals move with each check that WriteCheck stores. The published ones take them over
// in PublishMarkedTotals and RecordDefaultSelection, and RestoreMarkedTotals reads them back after
// a list switch. A list outside 1 to 3 gives null pointers, so callers test the files pointer
// before writing.
ScanResults::MarkedTotals ScanResults::LiveTotals(int list)
{
    switch (list) {
    case 1:
        return {&m_nMarkedFilesClassic, &m_nMarkedFoldersClassic, &m_nMarkedBytesClassic};
    case 2:
        return {&m_nMarkedFilesFileList, &m_nMarkedFoldersFileList, &m_nMarkedBytesFileList};
    case 3:
        return {&m_nMarkedFilesDeleted, &m_nMarkedFoldersDeleted, &m_nMarkedBytesDeleted};
    default:
        return {nullptr, nullptr, nullptr};
    }
}

ScanResults::MarkedTotals ScanResults::PublishedTotals(int list)
{
    switch (list) {
    case 1:
        return {&m_nSelFilesClassic, &m_nSelFoldersClassic, &m_nSelBytesClassic};
    case 2:
        return {&m_nSelFilesFileList, &m_nSelFoldersFileList, &m_nSelBytesFileList};
    case 3:
        return {&m_nSelFilesDeleted, &m_nSelFoldersDeleted, &m_nSelBytesDeleted};
    default:
        return {nullptr, nullptr, nullptr};
    }
}

void ScanResults::PublishMarkedTotals()
{
    const MarkedTotals live = LiveTotals(pApp.m_nActiveParentHash);
    const MarkedTotals shown = PublishedTotals(pApp.m_nActiveParentHash);
    // Both sets are null for the same list numbers, so one test covers the two.
    if (!live.files)
        return;
    *shown.files = *live.files;
    *shown.folders = *live.folders;
    *shown.bytes = *live.bytes;
    pApp.m_nMarkedFiles = *live.files;
    pApp.m_nMarkedFolders = *live.folders;
    pApp.m_nMarkedBytes = *live.bytes;
}

// Every check byte is written here, so that a list's marked files and bytes
// change only when a file record really enters or leaves its marked set.
void ScanResults::WriteCheck(tagNTDIR* r, int list, unsigned char value)
{
    const MarkedTotals live = LiveTotals(list);
    if (!r || !live.files)
        return;
    // A reference into the record: the old state has to be read before the new value is stored. In
    // these bytes 2 means marked, unlike the CheckCode of the rows, where 2 is partly.
    unsigned char& byte = CheckByte(*r, list);
    const bool wasCounted = CountsIn(*r, list) && byte == 2;
    byte = value;
    const bool counted = CountsIn(*r, list) && value == 2;
    // A negative size counts as 0; cast to unsigned, -1 would add almost 2 to the power of 64
    // bytes to the total.
    const auto size = static_cast<unsigned long long>(r->llFileSize > 0 ? r->llFileSize : 0);
    // Only a change of state moves the totals. Going from 0 to 2 with a size of 4096 adds one file
    // and 4096 bytes, and writing 2 again adds nothing. The folder total is not kept here.
    if (counted && !wasCounted) {
        *live.files += 1;
        *live.bytes += size;
    } else if (wasCounted && !counted) {
        *live.files -= 1;
        *live.bytes -= size;
    }
}

void ScanResults::SetDeletedListFlag(tagNTDIR* r, bool member)
{
    if (!r)
        return;
    const unsigned char kept = r->bListCheck;
    WriteCheck(r, 3, 0);   // out of the Deleted List's totals while the flag changes
    r->bTypeFlags = member ? (r->bTypeFlags | 0x04) : (r->bTypeFlags & ~0x04);
    // Writes the saved check back under the new membership. A record of 100 bytes with check 2
    // that enters the list adds one file and 100 bytes here; one that leaves was taken off by the
    // first write and no longer counts in this one.
    WriteCheck(r, 3, kept);
}

// Rebuilds files and bytes from the records' check bytes and leaves the folder total as it is.
void ScanResults::RecountMarkedFiles(int list)
{
    const MarkedTotals live = LiveTotals(list);
    if (!live.files)
        return;
    *live.files = 0;
    *live.bytes = 0;
    // A record may stand under several ids and counts once: the sorted
    // pointers show the repeats side by side, without a set node per record.
    // One walk of the index (a range constructor would walk it twice).
    std::vector<tagNTDIR*> records;
    records.reserve(static_cast<size_t>(pApp.m_hashNTDirById.size()));
    // The const view keeps the loop from detaching the shared hash, which would copy the whole
    // index.
    for (tagNTDIR* r : qAsConst(pApp.m_hashNTDirById))
        records.push_back(r);
    std::sort(records.begin(), records.end());
    // For example, the pointers A, B, A are sorted to A, A, B and shrink to A, B, so A adds its
    // size once.
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (tagNTDIR* r : records) {
        if (!r)
            continue;
        if (CountsIn(*r, list) && CheckByte(*r, list) == 2) {
            *live.files += 1;
            *live.bytes += static_cast<unsigned long long>(r->llFileSize > 0 ? r->llFileSize : 0);
        }
    }
}

void ScanResults::LockToolbar(bool locked)
{
    // These two buttons stay usable even while the rest is locked.
    m_btnLabService->setEnabled(true);
    m_btnHelp->setEnabled(true);
    for (QPushButton* button : {m_btnSettings, m_btnResume, m_btnBack, m_btnForward, m_btnIconView, m_btnDetailsView,
                                m_btnListView, m_btnCoverFlowView, RecoverButton})
        button->setEnabled(!locked);
}

void ScanResults::RestoreListButtons()
{
    const int list = pApp.m_nActiveParentHash;
    if (list < 1 || list > 3)
        return;
    // A checkable button changes its own state on a click, so a refused press has to be undone
    // from the list that is really active.
    m_btnClassicList->setChecked(list == 1);
    m_btnFileList->setChecked(list == 2);
    m_btnDeletedList->setChecked(list == 3);
}

// The common start of the three list buttons: a press while the views are
// busy, or on the list already shown, only puts the buttons back.
bool ScanResults::BeginListSwitch(int list)
{
    if (pApp.m_bShowingItems || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren
        || pApp.m_nActiveParentHash == list) {
        RestoreListButtons();
        return false;
    }
    m_lblLeftTreeOverlay->hide();
    // After a true result the caller has to unlock the toolbar when its list is shown, as
    // OnNormalList does; a refused switch never locks it.
    LockToolbar(true);
    m_sldThumbSize->hide();
    return true;
}

void ScanResults::ShowPreviewBusy(bool busy)
{
    m_lblPreview->clear();
    if (busy) {
        m_lblPreview->show();
        m_lblPreview->setMovie(m_moviePreScan);
        m_moviePreScan->start();
        return;
    }
    // The movie is stopped as well as taken off the label, or it would go on running unseen. The
    // label does not own it, so it can be started again next time.
    m_moviePreScan->stop();
    m_lblPreview->clear();
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ClickToPreview.png")));
}

// Returns the first match from the top of the tree. A negative code accepts a row of any file
// system, while 0 and above must equal the row's code. A text that is no number reads as 0, so
// looking for id 0 can find such a row.
QTreeWidgetItem* ScanResults::LeftRowById(unsigned long long id, int fileSystem) const
{
    for (QTreeWidgetItemIterator it(m_treeLeft); *it; ++it) {
        if ((*it)->text(LeftColumn::Id).toULongLong() != id)
            continue;
        if (fileSystem < 0 || (*it)->text(LeftColumn::FileSystem).toInt() == fileSystem)
            return *it;
    }
    return nullptr;
}

// The way back from PublishMarkedTotals: the program-wide totals take the numbers last published
// for the active list, and the live totals stay untouched.
void ScanResults::RestoreMarkedTotals()
{
    const MarkedTotals shown = PublishedTotals(pApp.m_nActiveParentHash);
    if (!shown.files)
        return;
    pApp.m_nMarkedFiles = *shown.files;
    pApp.m_nMarkedFolders = *shown.folders;
    pApp.m_nMarkedBytes = *shown.bytes;
}
