#include "recovery/saving/QSavingFilesThread.h"

#include "recovery/results/FileSystemMatch.h"

#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/saving/DiscExtentCache.h"
#include "recovery/saving/SafeName.h"
#include "recovery/saving/SavingEntries.h"
#include "recovery/saving/SavingPipeline.h"
#include "recovery/core/UnitText.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace SavingEntries;

namespace {

// Writers of small files: past three, one folder's reading no longer keeps
// them busy.
int Writers()
{
    return static_cast<int>(std::min(3u, std::max(1u, std::thread::hardware_concurrency())));
}
// What waits for the writers: read, not yet written.
constexpr size_t kHeldBytes = 32u << 20;
constexpr size_t kHeldFiles = 4096;

}

QSavingFilesThread::QSavingFilesThread(QObject* parent)
    : QThread(parent), m_pipeline(std::make_unique<SavingPipeline>()), m_discExtents(std::make_unique<DiscExtentCache>())
{
    qRegisterMetaType<SavingReport>("SavingReport");
    qRegisterMetaType<BYTE>("BYTE");
    // The blocking questions pass the pointers their answers go through.
    qRegisterMetaType<QString*>("QString*");
    qRegisterMetaType<int*>("int*");
    qRegisterMetaType<const std::vector<SavedMark>*>("const std::vector<SavedMark>*");
    pApp.m_bStopProcess = 0;
}

QSavingFilesThread::~QSavingFilesThread()
{
    // Only its own save is let go: a window given up goes after the next one
    // opened, whose scan may be standing still for its Stop question.
    if (isRunning())
        JobPause::Instance().Release();
    m_wait.wakeAll();
    wait();
}

void QSavingFilesThread::EnterFolderForTest(DestinationFolder folder)
{
    m_folders.push_back(std::make_shared<const DestinationFolder>(std::move(folder)));
}

void QSavingFilesThread::InitialSettings(tagDriveInfo* drive, QString destination, bool allSelected, void* key,
                                         tagNTDIR* root, unsigned long totalFiles)
{
    Q_UNUSED(drive)
    if (isRunning()) {
        // A request on a running save stops it; it is not queued.
        pApp.m_bStopProcess = 1;
        m_wait.wakeAll();
        return;
    }
    m_strDestPath = destination;
    m_bAllSelected = allSelected;
    m_nTotalFiles = totalFiles;
    m_pRootKey = key;
    m_pRootEntry = root;
    pApp.m_bCreateRootFolder = 1;
    const tagDriveInfo* source = pApp.m_pCurrentDrive;
    if (pApp.m_bCDMode) {
        m_nFsCode = 5;
        m_nSectorFactor = 1;
    } else if (source) {
        m_nFsCode = source->bFileSystem;
        m_nSectorFactor = source->dwSectorMultiplier ? source->dwSectorMultiplier : 1;
        // The record's device path when it has one; an image source keeps
        // the path its scan read.
        const QString device = UnitText(source->wszDevicePath);
        if (!device.isEmpty())
            pApp.m_strSaveSourcePath = device;
    }
    if (pApp.m_strSaveSourcePath.isEmpty())
        pApp.m_strSaveSourcePath = pApp.m_strSourcePath;
    m_nRootId = root ? root->qwEntryId : 0;
    start(QThread::LowPriority);
}

void QSavingFilesThread::run()
{
    QMutexLocker lock(&m_mutex);
    emit ProcessStart();
    pApp.m_bThreadBusy = 1;
    pApp.m_bStopProcess = 0;
    pApp.m_bSkipFile = pApp.m_bSkipAll = pApp.m_bRenameFile = 0;
    pApp.m_bRenameAll = pApp.m_bOverwriteFile = pApp.m_bOverwriteAll = 0;
    m_nReadErrorAnswer = 10;
    m_nReadErrorForAll = 0;
    m_report = SavingReport();
    m_bNtfsViewGiven = false;
    m_pendingMarks.clear();
    m_marksSent = std::chrono::steady_clock::now();
    m_mftWindow = std::make_unique<NtfsMftWindow>();
    *m_pipeline = SavingPipeline();
    m_tally.reset();
    // Discs and the volumes of every file system found on Linux (T2 and
    // Apple-silicon volumes are not); a whole disk's photos go other ways.
    const bool pooledVolume = m_nFsCode == 2 || m_nFsCode == static_cast<BYTE>(DriveFsCode::ExFat)
                              || MacVolume() || m_nFsCode == static_cast<BYTE>(DriveFsCode::Ntfs)
                              || m_nFsCode == static_cast<BYTE>(DriveFsCode::Apfs);
    if (pApp.m_bCDMode || (pooledVolume && !(pApp.m_nEdition == 32 && WholeDiskSource())))
        m_pipeline->pool = std::make_unique<FileWriterPool>(Writers(), kHeldBytes, kHeldFiles);
    if (m_nFsCode == 2 && pApp.m_pDosPartition) {
        m_nFatSectorsPerCluster = pApp.m_pDosPartition->m_nSectorsPerCluster;
        m_nLinkingMode = pApp.m_pDosPartition->m_nLinkingMode;
    }
    m_strFileLabel = tr("File") + QStringLiteral(": ");
    emit SetProgressMsg1(tr("Saving Files..."));
    emit SetProgressRange(static_cast<unsigned long>(m_nTotalFiles));

    m_folders.clear();
    {
        // The person's Stop holds the save where it stands until answered.
        const JobPause::Job job;
        m_sourceWatch.Start(pApp.m_strSaveSourcePath);
        DestinationFolder destination = DestinationFolder::Open(m_strDestPath);
        if (destination.IsOpen()) {
            m_folders.push_back(std::make_shared<const DestinationFolder>(std::move(destination)));
            const SourceReaderScope readers;
            SaveTree(m_pRootEntry, m_pRootKey, m_nRootId, QString(), 0);
            SettleHeld(true);
        } else {
            m_report.rootMade = false;
            m_report.notSaved = MarkedFilesBelow(m_nRootId, m_pRootEntry ? m_pRootEntry->bFileSystem : 0);
        }
        m_pipeline->pool.reset();
    }
    // The disc may have changed before the next run.
    m_discExtents->Clear();
    m_folders.clear();
    SendMarks(true);

    UncheckAllSelectedItems();
    emit SavingFinished(m_report);
    emit ProcessFinish();
    pApp.m_bThreadBusy = 0;
    pApp.m_bStopProcess = 0;
}

bool QSavingFilesThread::Marked(const tagNTDIR* entry, bool folder) const
{
    if (m_bAllSelected)
        return true;
    const int list = pApp.m_nActiveParentHash;
    const uint8_t* mark = CheckByte(*const_cast<tagNTDIR*>(entry), list);
    if (!mark || (list == 3 && !InDeletedList(*entry)))
        return false;
    return *mark == kChecked || (folder && *mark == kPartlyChecked);
}

std::vector<tagNTDIR*> QSavingFilesThread::OnFillDirEntriesForParentID(uint64_t folderId, unsigned char fsCode) const
{
    std::vector<tagNTDIR*> children;
    const int list = pApp.m_nActiveParentHash;
    if (list != 1 && list != 2 && list != 3)
        return children;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const bool wholeDiskPhotoScan = pApp.m_nEdition == 32 && drive && drive->dwParentId == 0
                                    && (drive->dwDiskType == 1 || drive->dwDiskType == 5 || drive->dwDiskType == 8
                                        || drive->dwDiskType == 9);
    const bool rootOfRun = (folderId == 1 && (m_nFsCode == 2 || m_nFsCode == 3)) || (folderId == 5 && m_nFsCode == 4)
                           || (folderId == 2 && (m_nFsCode == 0 || m_nFsCode == 1 || m_nFsCode == 6 || m_nFsCode == 7));
    // Ids are kept whole: a folder id of 2^32 or more finds its children.
    const QList<tagNTDIR*> candidates = MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(folderId));
    for (tagNTDIR* e : candidates) {
        if (!e)
            continue;
        bool kept;
        if (list == 2)
            kept = e->qwExtensionId == folderId && folderId != 0;
        else
            kept = e->qwParentId == folderId && (e->qwEntryId != 0 || e->qwParentId != 0)
                   && (list == 1 || InDeletedList(*e));
        if (!kept || !Marked(e, true))
            continue;
        if (!pApp.m_bCDMode) {
            if (pApp.m_nEdition != 32 && pApp.m_nEdition != 16)
                continue;
            if (list != 2 && !wholeDiskPhotoScan && !rootOfRun && !IsLostFoldersGroup(folderId)
                && e->bFileSystem != fsCode)
                continue;
        }
        children.push_back(e);
    }
    // The children index yields the latest first; save in the order found.
    std::reverse(children.begin(), children.end());
    return children;
}

bool QSavingFilesThread::SaveTree(tagNTDIR* folder, void* key, uint64_t folderId, const QString& name,
                                  unsigned char parentDeleted)
{
    const unsigned char code = folder ? folder->bFileSystem : 0;
    const FolderPath::Step onPath(m_folderPath, folderId);
    const std::vector<tagNTDIR*> children = folder ? OnFillDirEntriesForParentID(folderId, code)
                                                   : std::vector<tagNTDIR*>();
    const bool rootCall = pApp.m_bCreateRootFolder;
    DestinationFolder entered;
    if (rootCall) {
        entered = CurrentFolder().EnterOrMake(SafeName(tr("#Root")));
        pApp.m_bCreateRootFolder = 0;
        if (!entered.IsOpen())
            m_report.rootMade = false;
    } else {
        entered = CurrentFolder().EnterOrMake(SafeName(name));
    }
    if (!entered.IsOpen()) {
        // Nothing in or below a folder that cannot be made is saved.
        NoteWriteFailure(errno);
        m_report.notSaved += MarkedFilesBelow(folderId, code);
        return false;
    }
    m_folders.push_back(std::make_shared<const DestinationFolder>(std::move(entered)));
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    emit SetProgressMsg2(tr("Folder") + QStringLiteral(": ") + QDir::toNativeSeparators(m_strCurrentFolder));

    const auto tally = std::make_shared<FolderTally>();
    tally->parent = m_tally;
    tally->folder = m_folders.back();
    tally->entry = folder;
    tally->id = folderId;
    tally->code = code;
    tally->rootCall = rootCall;
    tally->listed = pApp.m_hashListRowIds.contains(static_cast<unsigned long>(folderId));
    if (m_tally)
        ++m_tally->pending;
    m_tally = tally;

    bool complete = SaveFiles(children, parentDeleted);
    if (tally->listed)
        QueueMark(folderId, 1, code, true);
    QueueMark(folderId, 1, code, false);

    bool stopped = false;
    for (tagNTDIR* child : children) {
        // A folder that is its own ancestor was saved on the way here.
        if (!Walked(child) || m_folderPath.Holds(child->qwEntryId))
            continue;
        // The folders a stop leaves behind are counted, not walked.
        stopped = stopped || Stopping();
        if (stopped) {
            complete = false;
            m_report.notSaved += MarkedFilesBelow(child->qwEntryId, child->bFileSystem);
            continue;
        }
        complete &= SaveTree(child, nullptr, child->qwEntryId, Name(*child),
                             (child->bEntryFlags & EntryFlag::Deleted) ? 1 : 0);
    }

    // A folder loses its mark only when everything marked in it was saved:
    // settled when its held files and its subfolders are.
    tally->complete &= complete && !Stopping();
    tally->walked = true;
    m_tally = tally->parent;
    m_folders.pop_back();
    if (!m_folders.empty())
        m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    FinishFolders(tally);
    return true;
}

bool QSavingFilesThread::Walked(const tagNTDIR* child) const
{
    if (!child || !IsFolder(*child) || !child->pName || Name(*child).isEmpty())
        return false;
    if (pApp.m_nActiveParentHash == 1 && child->qwEntryId == 0 && child->qwParentId == 0)
        return false;
    return pApp.m_nActiveParentHash != 3 || InDeletedList(*child);
}

bool QSavingFilesThread::Wanted(const tagNTDIR* entry) const
{
    return entry && !IsFolder(*entry) && Marked(entry, false)
           && pApp.Compare(entry->pName, pApp.m_pFileFilterHead, pApp.m_bFileFilterMode);
}

unsigned long long QSavingFilesThread::MarkedFiles(const std::vector<tagNTDIR*>& list, size_t from) const
{
    unsigned long long count = 0;
    for (size_t i = from; i < list.size(); ++i)
        count += Wanted(list[i]) ? 1 : 0;
    return count;
}

unsigned long long QSavingFilesThread::MarkedFilesBelow(uint64_t folderId, unsigned char fsCode) const
{
    // Each folder is counted once, also where damaged ids make the tree a cycle.
    unsigned long long count = 0;
    std::set<std::pair<uint64_t, unsigned char>> seen;
    std::vector<std::pair<uint64_t, unsigned char>> pending{{folderId, fsCode}};
    while (!pending.empty()) {
        const auto folder = pending.back();
        pending.pop_back();
        if (!seen.insert(folder).second)
            continue;
        const std::vector<tagNTDIR*> children = OnFillDirEntriesForParentID(folder.first, folder.second);
        count += MarkedFiles(children, 0);
        for (const tagNTDIR* child : children)
            if (Walked(child))
                pending.emplace_back(child->qwEntryId, child->bFileSystem);
    }
    return count;
}

bool QSavingFilesThread::Stopping()
{
    if (pApp.m_bStopProcess && m_report.stop == SavingReport::Stop::None)
        m_report.stop = SavingReport::Stop::Person;
    // A writer that met a full destination begins nothing more.
    if (m_report.stop == SavingReport::Stop::None && m_pipeline->pool && m_pipeline->pool->Full())
        m_report.stop = SavingReport::Stop::DestinationFull;
    return m_report.stop != SavingReport::Stop::None;
}

void QSavingFilesThread::NoteWriteFailure(int error)
{
    if ((error == ENOSPC || error == EDQUOT) && m_report.stop == SavingReport::Stop::None)
        m_report.stop = SavingReport::Stop::DestinationFull;
}

void QSavingFilesThread::NoteDestinationFailure(int error)
{
    if (m_report.stop != SavingReport::Stop::None)
        return;
    m_report.stop = SavingReport::Stop::DestinationFailed;
    m_report.destinationError = error;
}

bool QSavingFilesThread::SaveFiles(const std::vector<tagNTDIR*>& list, unsigned char parentDeleted)
{
    bool complete = true;
    for (size_t i = 0; i < list.size(); ++i) {
        JobPause::Instance().Point();
        SettleHeld(false);
        if (Stopping()) {
            m_report.notSaved += MarkedFiles(list, i);
            return false;
        }
        tagNTDIR* entry = list[i];
        if (!Wanted(entry))
            continue;
        // What is not held is created here, after everything given before
        // it: names are met in the order of the save.
        const bool hold = Holdable(*entry);
        if (!hold)
            SettleHeld(true);
        m_strLastTarget.clear();
        m_bTargetCut = false;
        m_strFailReason.clear();
        m_pipeline->holdNext = hold;
        m_pipeline->inHand.reset();
        const unsigned long long zerosBefore = m_report.unreadableSectors;
        Outcome outcome = Dispatch(entry, parentDeleted);
        m_pipeline->holdNext = false;
        // A file cut short by a full destination or a source that stopped
        // reading does not stay under the name of the whole file (a held
        // one was never created).
        if (m_bTargetCut) {
            if (!m_strLastTarget.isEmpty())
                CurrentFolder().RemoveFile(m_strLastTarget);
            if (outcome == Outcome::Saved)
                outcome = Outcome::Failed;
            // Nothing of it was kept, zeros neither.
            m_report.unreadableSectors = zerosBefore;
        } else if (m_pipeline->inHand) {
            HeldFile held;
            held.entry = entry;
            held.outcome = static_cast<int>(outcome);
            held.zeros = m_report.unreadableSectors - zerosBefore;
            held.file = std::move(m_pipeline->inHand);
            held.tally = m_tally;
            ++m_tally->pending;
            m_pipeline->pool->Give(m_folders.back(), held.file, [] { JobPause::Instance().Point(); });
            m_pipeline->held.push_back(std::move(held));
            continue;
        }
        const QString savedAs = CurrentFolder().Path() + QLatin1Char('/') + m_strLastTarget;
        if (outcome == Outcome::Failed && !m_bTargetCut && !m_strLastTarget.isEmpty())
            KeepCutFile(CurrentFolder(), m_strLastTarget, savedAs);
        complete &= Settle(entry, outcome, m_report.unreadableSectors - zerosBefore, savedAs);
    }
    return complete;
}

QString QSavingFilesThread::BelowRoot(const QString& path) const
{
    const QString root = m_folders.front()->Path() + QLatin1Char('/');
    return path.mid(root.size());
}

void QSavingFilesThread::KeepCutFile(const DestinationFolder& folder, const QString& name, const QString& savedAs)
{
    // Its saver may have dated it already; a cut file with the source's
    // time would pass for the whole one.
    timespec now{};
    now.tv_nsec = UTIME_NOW;
    if (!folder.SetTimes(name, now))
        return;
    m_report.cutPaths << BelowRoot(savedAs);
}

bool QSavingFilesThread::Settle(tagNTDIR* entry, Outcome outcome, unsigned long long zeros, const QString& savedAs)
{
    if (outcome == Outcome::Saved && zeros > 0) {
        // Whole, but not what the disk held: named, and it keeps its mark.
        ++m_report.withZeros;
        m_report.withZerosPaths << BelowRoot(savedAs);
        return false;
    }
    switch (outcome) {
    case Outcome::Saved:
        ++m_report.saved;
        UncheckSaved(entry);
        return true;
    case Outcome::Failed: {
        ++m_report.failed;
        // Named, as the cut ones are: a file that left nothing behind (never
        // created, or taken away again) is named where it would have gone.
        const QString relative = BelowRoot(savedAs);
        if (m_report.cutPaths.contains(relative))
            break;
        QString named = relative.isEmpty() || relative.endsWith(QLatin1Char('/')) ? relative + Name(*entry) : relative;
        // Not a fault of the disk or the destination: said, so that the
        // person scans the disk again for it.
        if (KeptNothingToRead(*entry))
            named += QStringLiteral(": ") + tr("a saved scan keeps no link target and no data held inside a record");
        else if (!m_strFailReason.isEmpty())
            named += QStringLiteral(": ") + m_strFailReason;
        m_report.failedPaths << named;
        break;
    }
    case Outcome::Skipped:
        ++m_report.skipped;
        break;
    case Outcome::NotSupported:
        ++m_report.notSupported;
        break;
    }
    return false;
}

bool QSavingFilesThread::KeptNothingToRead(const tagNTDIR& entry) const
{
    // A reopened APFS scan reads a file through the extents the scan kept;
    // a symbolic link has none, nor a small file compressed into its
    // record: their bytes stayed with the scan.
    return pApp.m_bScanInfoLoaded && m_nFsCode == static_cast<BYTE>(DriveFsCode::Apfs)
           && entry.bFileSystem == static_cast<uint8_t>(EntryFsCode::Apfs) && SavingEntries::Size(entry) > 0
           && !pApp.m_hashExtentsById.contains(static_cast<uint32_t>(entry.qwEntryId));
}

bool QSavingFilesThread::WholeDiskSource()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    return drive && drive->dwParentId == 0
           && (drive->dwDiskType == 1 || drive->dwDiskType == 5 || drive->dwDiskType == 8 || drive->dwDiskType == 9);
}

QSavingFilesThread::Outcome QSavingFilesThread::Dispatch(tagNTDIR* entry, unsigned char parentDeleted)
{
    const bool wholeDisk = WholeDiskSource();
    m_lastOutcome = Outcome::Failed;
    bool saved = false;
    if (pApp.m_nEdition != 32 && pApp.m_nEdition != 16)
        return Outcome::NotSupported;
    if (pApp.m_bCDMode)
        saved = SaveFileCD(entry, 0);
    else if ((pApp.m_nEdition == 32 && wholeDisk) || m_nFsCode == 2)
        saved = SaveFATFile(entry, parentDeleted);
    else if (m_nFsCode == static_cast<BYTE>(DriveFsCode::ExFat))
        saved = SaveFileEXFAT(entry, parentDeleted);
    else if (MacVolume())
        saved = SaveMacFile(entry, parentDeleted);
    else if (m_nFsCode == static_cast<BYTE>(DriveFsCode::Ntfs))
        saved = SaveFileNT(entry, parentDeleted);
    else if (m_nFsCode == static_cast<BYTE>(DriveFsCode::Apfs))
        saved = SaveAPFSFile(entry, parentDeleted);
    else if (m_nFsCode == static_cast<BYTE>(DriveFsCode::T2M1))
        saved = SaveT2M1File(entry, parentDeleted);
    else
        return Outcome::NotSupported;   // that file system's saver comes with its engine
    return saved ? Outcome::Saved : m_lastOutcome;
}

void QSavingFilesThread::UncheckSaved(tagNTDIR* entry)
{
    const int list = pApp.m_nActiveParentHash;
    uint8_t* active = CheckByte(*entry, list);
    if (active && *active == kChecked && (list != 3 || InDeletedList(*entry))) {
        pApp.m_nMarkedBytes -= qMin<unsigned long long>(pApp.m_nMarkedBytes,
                                                        static_cast<unsigned long long>(Size(*entry)));
        if (pApp.m_nMarkedFiles)
            --pApp.m_nMarkedFiles;
    }
    entry->bTreeCheck = entry->bTypeCheck = entry->bListCheck = kUnchecked;
    entry->bSpecificMatch = 0;
    if (entry->bEntryFlags >= 64)
        QueueMark(entry->qwEntryId, 0, entry->bFileSystem, false);
    if (pApp.m_hashListRowIds.contains(static_cast<unsigned long>(entry->qwEntryId)))
        QueueMark(entry->qwEntryId, 0, entry->bFileSystem, true);
}

void QSavingFilesThread::ShowFile(const QString& name)
{
    m_strCurrentFile = name;
    emit SetProgressMsg3(m_strFileLabel + name);
}

void QSavingFilesThread::QueueMark(uint64_t id, int state, BYTE code, bool row)
{
    m_pendingMarks.push_back(SavedMark{id, state, code, row});
    SendMarks(false);
}

void QSavingFilesThread::SendMarks(bool now)
{
    // Often enough for the window's boxes and status line to follow the save.
    constexpr auto kEvery = std::chrono::milliseconds(100);
    if (m_pendingMarks.empty())
        return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - m_marksSent < kEvery)
        return;
    emit MarksAfterSave(&m_pendingMarks);
    m_pendingMarks.clear();
    m_marksSent = time;
}

void QSavingFilesThread::UncheckAllSelectedItems()
{
    // Saved entries were unchecked as they were written; the window now
    // brings its rows and totals in line with the entries.
    const unsigned long count = static_cast<unsigned long>(pApp.m_hashNTDirById.size());
    emit OnUncheckAllSelectedItem(count);
    emit SavingProgress(count);
}
