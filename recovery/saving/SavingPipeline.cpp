// The small files of a save created by writers of their own: which files are
// held for them, and how each held file's outcome is settled, in the order
// the files were read, once it is written.
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/saving/SavingEntries.h"
#include "recovery/saving/SavingPipeline.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are written as they are read, on the saving thread.
constexpr long long kHeldFileBytes = 4 << 20;
// The disc view whose entries may be symbolic links.
constexpr uint8_t kRockRidge = 4;
constexpr uint8_t kAudioTrack = 0x40;

void PausePoint()
{
    JobPause::Instance().Point();
}

}

bool QSavingFilesThread::Holdable(const tagNTDIR& entry) const
{
    if (!m_pipeline->pool || SavingEntries::Size(entry) > kHeldFileBytes)
        return false;
    if (MacVolume())
        return HoldableMacFile(entry);
    // Thumbnails, Finder information and the savers of other kinds of entry
    // create more than the one file, or other files, on this thread.
    if (entry.pCarveExtra || entry.pHfsExtra || CamcorderMovie(entry)
        || entry.bFileSystem == static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return false;
    if (m_nFsCode == static_cast<BYTE>(DriveFsCode::Ntfs))
        return true;
    // Links, files whose attributes follow them and audio tracks (saved
    // under a name of their own) are made here.
    if (pApp.m_bCDMode)
        return !(entry.bAttributes & kAudioTrack)
               && (entry.bDiscFileSystem != kRockRidge || !pApp.m_pCDFileSys
                   || pApp.m_pCDFileSys->LinkTarget(entry.qwEntryId).isEmpty());
    if (m_nFsCode == static_cast<BYTE>(DriveFsCode::Apfs)) {
        const _APFSExtentsOfFile* kept = pApp.m_hashExtentsById.value(static_cast<uint32_t>(entry.qwEntryId), nullptr);
        if (kept && (kept->pLinkTarget || kept->pAttributes))
            return false;
    }
    return !(entry.bEntryFlags & EntryFlag::SecondarySource) && entry.qwDataAreaStart != kNtfsRecordFromOtherEngine;
}

bool QSavingFilesThread::MacVolume() const
{
    return m_nFsCode == static_cast<BYTE>(DriveFsCode::HfsPlus) || m_nFsCode == static_cast<BYTE>(DriveFsCode::Hfs);
}

bool QSavingFilesThread::HoldableMacFile(const tagNTDIR& entry) const
{
    // Entries of other engines met by the deep scan, placed and carved
    // entries and camcorder movies take savers of their own.
    const HFSCatalogInfo* info = entry.pHfsExtra;
    MacFileSys* engine = pApp.m_pMacFileSys;
    if (!info || !engine || entry.pCarveExtra || entry.qwDataAreaStart != 0
        || entry.bFileSystem != static_cast<uint8_t>(EntryFsCode::HfsPlus)
        || (entry.bEntryFlags & EntryFlag::SecondarySource) || CamcorderMovie(entry))
        return false;
    if (info->qwResourceSize != 0 || IsMacSymbolicLink(&entry))
        return false;
    if (entry.qwEntryId >= MacFileSys::kForeignIdBase)
        return true;
    // A compressed file is decoded here, to a size its catalog record does
    // not tell.
    const uint32_t id = static_cast<uint32_t>(entry.qwEntryId);
    return engine->ExtendedAttributes(id).empty() && engine->CompressionAttribute(id).isEmpty();
}

void QSavingFilesThread::SettleHeld(bool all)
{
    FileWriterPool* pool = m_pipeline->pool.get();
    if (!pool)
        return;
    if (all)
        pool->Drain(PausePoint);
    std::deque<HeldFile>& held = m_pipeline->held;
    while (!held.empty() && pool->Finished(*held.front().file)) {
        const HeldFile file = std::move(held.front());
        held.pop_front();
        SettleHeldFile(file);
    }
}

void QSavingFilesThread::SettleHeldFile(const HeldFile& held)
{
    const FileWriterPool::File& file = *held.file;
    Outcome outcome = static_cast<Outcome>(held.outcome);
    unsigned long long zeros = held.zeros;
    QString savedAs = held.tally->folder->Path() + QLatin1Char('/') + file.name;
    bool kept = file.state == FileWriterPool::State::Written;
    switch (file.state) {
    case FileWriterPool::State::Queued:
    case FileWriterPool::State::Written:
        break;
    case FileWriterPool::State::NotBegun:
        // Given after the destination filled: never begun, as after any stop.
        m_report.unreadableSectors -= zeros;
        ++m_report.notSaved;
        FileSettled(held.tally, false);
        return;
    case FileWriterPool::State::CreateFailed:
        if (file.error == EEXIST) {
            outcome = WriteHeldAfterClash(held, &savedAs, &kept);
            break;
        }
        NoteWriteFailure(file.error);
        outcome = Outcome::Failed;
        break;
    case FileWriterPool::State::WriteFailed:
        NoteWriteFailure(file.error);
        outcome = Outcome::Failed;
        break;
    }
    if (!kept) {
        // Nothing of it was kept, zeros neither.
        m_report.unreadableSectors -= zeros;
        zeros = 0;
    } else if (outcome == Outcome::Failed) {
        KeepCutFile(*held.tally->folder, savedAs.mid(held.tally->folder->Path().size() + 1), savedAs);
    }
    FileSettled(held.tally, Settle(held.entry, outcome, zeros, savedAs));
}

QSavingFilesThread::Outcome QSavingFilesThread::WriteHeldAfterClash(const HeldFile& held, QString* savedAs,
                                                                     bool* kept)
{
    // The question is asked with the writers standing still, in the folder
    // of the file.
    m_pipeline->pool->Drain(PausePoint);
    const FileWriterPool::File& file = *held.file;
    m_folders.push_back(held.tally->folder);
    m_lastOutcome = Outcome::Failed;
    QString target;
    const int fd = OpenTarget(SavingEntries::Name(*held.entry), &target);
    Outcome outcome = m_lastOutcome;
    if (fd >= 0) {
        bool written = WriteAll(fd, file.data.data(), file.data.size());
        if (written && file.dated) {
            const timespec times[2] = {file.modified, file.modified};
            ::futimens(fd, times);
        }
        written &= ::close(fd) == 0;
        if (!written)
            CurrentFolder().RemoveFile(target);
        else if (!file.besideName.isEmpty())
            WriteFinderInfoFile(FinderInfoName(target),
                                QByteArray(reinterpret_cast<const char*>(file.besideData.data()),
                                           static_cast<int>(file.besideData.size())),
                                file.dated ? &file.modified : nullptr);
        *kept = written;
        outcome = written ? static_cast<Outcome>(held.outcome) : Outcome::Failed;
    }
    *savedAs = CurrentFolder().Path() + QLatin1Char('/') + target;
    m_folders.pop_back();
    return outcome;
}

void QSavingFilesThread::FileSettled(const std::shared_ptr<FolderTally>& tally, bool saved)
{
    tally->complete &= saved;
    --tally->pending;
    FinishFolders(tally);
}

void QSavingFilesThread::FinishFolders(std::shared_ptr<FolderTally> tally)
{
    while (tally && tally->walked && tally->pending == 0) {
        if (tally->complete) {
            if (tally->listed)
                QueueMark(tally->id, 0, tally->code, true);
            QueueMark(tally->id, 0, tally->code, false);
            if (pApp.m_nMarkedFolders)
                --pApp.m_nMarkedFolders;
        }
        // Dated once everything in it is made.
        timespec modified{};
        if (!tally->rootCall && tally->entry && SavedFileTime(tally->entry, &modified))
            tally->folder->SetTimes(QString(), modified);
        const std::shared_ptr<FolderTally> parent = tally->parent;
        if (parent) {
            parent->complete &= tally->complete;
            --parent->pending;
        }
        tally = parent;
    }
}
