/*
 * Gives a place in the results tree to folders and files that have lost theirs. AddAPFSLostFolders
 * walks the folder records not yet in the tree, AddAPFSLostFiles the parent ids no folder stands
 * for yet, and both hang what has no known parent under one Lost Folders item.
 * AddRawFilesAndFolders sorts the raw hits into folders by type below Raw Data. The steps share
 * flags: m_nFoldersFound tells whether the root was made, m_bLostFoldersAdded whether Lost Folders
 * was, and m_hashInsertedFolders which ids are done. The root comes first, since Lost Folders
 * hangs from it.
 */
#include "recovery/filesystems/apfs/QAPFS.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/core/UnitText.h"

#include <QMutexLocker>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace ApfsIds;

// Compared with a count that leaves out a folder's first file: counting from 0, the 2500th file
// raises it to 2499, and the next file opens a new folder.
constexpr long long kRawFolderCapacity = 2498;


} // namespace

void QAPFS::AddRootItemIfNotAdded()
{
    AddVolumeRootItem(&ResultsSink::CreateAPFSTreeRoot, m_hashInsertedFolders);
}

void QAPFS::AddVolumeRootItem(RootMaker makeRoot, QHash<long long, unsigned char>& insertedFolders)
{
    // The folder counter doubles as the mark that the root exists, so a second call changes
    // nothing.
    if (pApp.m_nFoldersFound != 0)
        return;
    ++pApp.m_nEntriesFound;
    pApp.m_nFoldersFound = 1;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    ScanResults* sink = pApp.m_pResultsWindow;
    if (!sink)
        return;
    {
        // The lock covers the test of the list head and the making of the root together, so no
        // other holder of it can add a head in between; it is released before the tree is touched.
        QMutexLocker locker(&FoundEntryLock());
        if (!pApp.m_pNTDirHead) {
            if (tagNTDIR* root = (sink->*makeRoot)(kRoot, 0))
                root->bFileSystem = kFileSystemCode;
        }
    }
    sink->AddMacTreeRootItem();
    insertedFolders.insert(kRoot, 1);
    // Must follow AddMacTreeRootItem: the item current after that call is filed as the root's, and
    // later folders find their parent item through this hash.
    pApp.m_hashTreeItemById.insert(kRoot, pApp.m_pCurrentTreeItem);
}

// Returns false only when a stop was asked for, which tells the caller to give up its walk.
bool QAPFS::MakeLostFoldersRoot()
{
    if (pApp.m_bLostFoldersAdded)
        return true;
    QueueFolder(kLostFolders);
    pApp.m_bLostFoldersAdded = 1;
    if (pApp.m_bStopProcess)
        return false;
    pApp.m_pLostFoldersItem = InsertFolder(kLostFolders, kRoot, 0, 0, tr("Lost Folders"));
    return true;
}

void QAPFS::AddAPFSLostFolders(bool flag)
{
    Q_UNUSED(flag);
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    const bool specific = SpecificSearchInForce();
    bool inserted = true;
    // Passes over the list repeat until one inserts nothing. A folder that gets no item does not
    // count as progress, so it cannot keep the loop going.
    while (inserted && !pApp.m_bStopProcess) {
        inserted = false;
        emit ProcessInfo(tr("Searching lost folders, please wait..."));
        for (_APFSTempList* r = m_pTempHead; r; r = r->pNext) {
            if (pApp.m_bStopProcess)
                return;
            if (r->wKind != kFolder || r->bPlaceholder || r->llId == kRoot
                || m_hashInsertedFolders.value(r->llId, 0) == 1)
                continue;
            if (specific && !r->bMarked)
                continue;
            if (!pApp.m_hashTreeItemById.value(r->llParent, nullptr)) {
                // A parent marked as inserted but without an item gets no second folder; its child
                // is passed over.
                if (m_hashInsertedFolders.value(r->llParent, 0) == 1)
                    continue;
                if (pApp.m_nFoldersFound == 0)
                    AddRootItemIfNotAdded();
                if (!MakeLostFoldersRoot())
                    return;
                if (pApp.m_bStopProcess)
                    return;
                QTreeWidgetItem* placeholder = InsertFolder(r->llParent, kLostFolders, 0, 0,
                                                            tr("Folder") + QLatin1Char(' ') + QString::number(LostFolderNumber(r->llParent)));
                if (placeholder)
                    RegisterFolder(r->llParent, placeholder);
            }
            if (pApp.m_bStopProcess)
                return;
            emit ProcessInfo(tr("Adding lost folders") + QStringLiteral(" (") + tr("Id: ") + QString::number(r->llId)
                             + QStringLiteral(")"));
            // Only every 128th step is reported (0, 128, 256 and so on), which keeps the signals
            // few on large volumes.
            if (m_nTreeProgress % 128 == 0 && !pApp.m_bScanStopped)
                emit SetProgress(static_cast<unsigned long>(m_nTreeProgress));
            ++m_nTreeProgress;
            QTreeWidgetItem* item = InsertFolder(r->llId, r->llParent, r->llCreateTime, r->llModifyTime, RecordName(r));
            if (item) {
                RegisterFolder(r->llId, item);
                inserted = true;
            }
        }
    }
}

// Adds no files itself: it makes sure that each parent id in m_listParentIds has a folder the
// files can go into.
void QAPFS::AddAPFSLostFiles(bool flag)
{
    Q_UNUSED(flag);
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    long long last = kLostFolders;
    for (int i = 0; i < m_listParentIds.size() && !pApp.m_bStopProcess; ++i) {
        const long long id = m_listParentIds.at(i);
        // Skips runs of the same id without a hash lookup. As `last` starts at kLostFolders, that
        // id at the head of the list is skipped as well.
        if (id == last)
            continue;
        // Adding the root marks kRoot as inserted, so the next test passes over it instead of
        // making a numbered folder for it.
        if (id == kRoot && pApp.m_nFoldersFound == 0)
            AddRootItemIfNotAdded();
        if (m_hashInsertedFolders.value(id, 0) == 1) {
            last = id;
            continue;
        }
        if (pApp.m_nFoldersFound == 0)
            AddRootItemIfNotAdded();
        if (!pApp.m_bLostFoldersAdded) {
            QueueFolder(kLostFolders);
            pApp.m_bLostFoldersAdded = 1;
            pApp.m_pLostFoldersItem = InsertFolder(kLostFolders, kRoot, 0, 0, tr("Lost Folders"));
        }
        QTreeWidgetItem* item =
            InsertFolder(id, kLostFolders, 0, 0, tr("Folder") + QLatin1Char(' ') + QString::number(LostFolderNumber(id)));
        if (item)
            RegisterFolder(id, item);
        last = id;
    }
}

void QAPFS::APFSRunningPreview(void* entry, QString name, long long size)
{
    // 2 MiB; a file of exactly that size still gets a preview. Larger ones return before
    // RunningPreviewDue is asked.
    if (size > 2097152)
        return;
    if (RunningPreviewDue(name))
        emit APFSRunningPreview(entry, name);
}

void QAPFS::AddRawFilesAndFolders()
{
    emit ProcessInfo(tr("Scanning Raw files"));
    pApp.m_strPhaseText = tr("Phase 4 of 4");
    pApp.m_nPhaseCode = 2;
    emit SetMaxProgress(static_cast<unsigned long>(m_rawHits.m_nRawHitCount + pApp.m_hashFoldersByParent.size()));
    pApp.m_nProgressCount = 0;
    const bool specific = SpecificSearchInForce();
    _APFSTempList* rawData = nullptr;
    for (tagRawHit* hit = m_rawHits.m_pRawHitHead; hit && !pApp.m_bStopProcess; hit = hit->pNext) {
        // Raw Data is made at the first hit, so a scan without raw hits shows no empty folder.
        if (!rawData) {
            rawData = NewTempRecord(m_nNextId, kRoot, kFolder, tr("Raw Data"));
            if (!rawData)
                break;
            rawData->llObjectId = 0;
            rawData->bRawFolder = 4;
            MultiInsert(pApp.m_hashFoldersByParent, kRoot, rawData);
            if (specific)
                MultiInsert(pApp.m_hashFoldersById, rawData->llId, rawData);
        }
        const QString extension = UnitText(hit->szTypeName).section(QChar(0), 0, 0);
        _APFSTempList* folder = nullptr;
        // Tries the type's plain name, then the name with 1, 2 and so on, until a folder has room
        // or a new one is made: after a full "jpg" comes "jpg1". The loop ends with a null folder
        // only when no record could be made.
        for (int suffix = 0; !folder; ++suffix) {
            const QString candidate = suffix == 0 ? extension : extension + QString::number(suffix);
            _APFSTempList* known = m_hashRawFolderByName.value(candidate, nullptr);
            if (known && known->llAttributeStream > kRawFolderCapacity)
                continue;
            if (known) {
                // For these folders llAttributeStream serves as the file count that the capacity
                // test reads.
                ++known->llAttributeStream;
                folder = known;
                break;
            }
            folder = NewTempRecord(m_nNextId, rawData->llId, kFolder, candidate);
            if (!folder)
                break;
            folder->llObjectId = 0;
            folder->bRawFolder = 4;
            m_hashRawFolderByName.insert(candidate, folder);
            MultiInsert(pApp.m_hashFoldersByParent, rawData->llId, folder);
            if (specific)
                MultiInsert(pApp.m_hashFoldersById, folder->llId, folder);
        }
        if (!folder)
            break;

        tagNTDIR entry;
        memset(&entry, 0, sizeof entry);
        entry.llFileSize = hit->llSize;
        entry.qwStartLocation = hit->qwCluster;
        entry.qwEntryId = static_cast<uint64_t>(m_nNextId++);
        entry.qwParentId = static_cast<uint64_t>(folder->llId);
        entry.bTreeCheck = 2;
        entry.bEntryFlags = 4;
        entry.qwCreateDate = hit->dwCreateDate;
        entry.qwCreateTime = hit->dwCreateTime;
        entry.bAttributes = 0x20;
        entry.bTypeFlags = hit->bCameraModelKnown ? 0x10 : 0;
        entry.bFileSystem = kFileSystemCode;
        entry.bCameraModel = hit->bCameraModel;
        tagExtentInfo extra;
        static const unsigned char zero[16] = {};
        // Sixteen zero bytes mean the hit carries no extra data; bExtraKind and pCarveExtra then
        // stay zero from the memset. Otherwise the entry points at a local that lives only until
        // the end of this turn of the loop.
        if (memcmp(hit->byCarveExtra, zero, 16) != 0) {
            memcpy(&extra, hit->byCarveExtra, sizeof extra);
            entry.bExtraKind = 8;
            entry.pCarveExtra = &extra;
        }
        QString name = hit->pLongName ? UnitText(hit->pLongName) : QString();
        // A hit without a name is called after its cluster and type, such as 5120.jpg. The
        // folder's number is not part of it, as `extension` is used and not the candidate.
        if (name.isEmpty())
            name = QString::number(hit->qwCluster) + QLatin1Char('.') + extension;
        std::vector<QChar> text(static_cast<size_t>(name.size()) + 1, QChar(0));
        std::copy(name.constBegin(), name.constEnd(), text.begin());
        AddFilesEntry(&entry, text.data());
        emit SetProgress(static_cast<unsigned long>(++pApp.m_nProgressCount));
    }
    // Reached after a stop or a failed folder too, so the hits are gone whichever way the loop
    // ended.
    m_rawHits.Free();
}
