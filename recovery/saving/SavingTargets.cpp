// The services every saver shares: the name-clash step, creating the target,
// writing it, the abort question, its dates and its Finder type and creator.
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/saving/AppleDouble.h"
#include "recovery/saving/CamcorderMovie.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SafeName.h"
#include "recovery/saving/SavingEntries.h"
#include "recovery/saving/SavingPipeline.h"
#include "recovery/scan/EntryTime.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

int QSavingFilesThread::Handle_FileAlreadyExist(QString* newName, const QString& name)
{
    const DestinationFolder& folder = CurrentFolder();
    if (!folder.Exists(name)) {
        *newName = name;
        return 0;
    }
    if (!pApp.m_bOverwriteAll && !pApp.m_bRenameAll && !pApp.m_bSkipAll) {
        // Never asked while the person answers a Stop.
        JobPause::Instance().Point();
        emit FileExistAction(newName, name, folder.Descriptor());
    }
    if (pApp.m_bOverwriteAll || pApp.m_bOverwriteFile) {
        *newName = name;
    } else if (pApp.m_bRenameAll) {
        *newName = DestinationFolder::FirstFreeCopyName(folder.Descriptor(), name);
        if (newName->isEmpty()) {
            NoteDestinationFailure(errno);
            return -1;
        }
    } else if (pApp.m_bRenameFile) {
        // The dialog tested the typed name; it still has to be one safe
        // component, and creation refuses it if it was taken meanwhile.
        *newName = SafeName(*newName);
    }
    return 1;
}

int QSavingFilesThread::OpenTarget(const QString& wanted, QString* finalName, bool mayHold)
{
    const QString name = SafeName(wanted);
    pApp.m_bSkipFile = 0;
    pApp.m_bRenameFile = 0;
    pApp.m_bOverwriteFile = 0;
    if (mayHold && m_pipeline->holdNext) {
        // A writer creates it exclusively; a name found taken then comes
        // back here to go the way of the clash.
        m_pipeline->inHand = std::make_shared<FileWriterPool::File>();
        m_pipeline->inHand->name = name;
        *finalName = name;
        return kHeldTarget;
    }
    // Most names are free: the exclusive creation tests and takes the name in
    // one step, and only a name already taken goes the way of the clash.
    const int created = CurrentFolder().CreateFile(name);
    if (created >= 0 || errno != EEXIST) {
        *finalName = name;
        if (created < 0) {
            NoteWriteFailure(errno);
            m_lastOutcome = Outcome::Failed;
        } else {
            m_strLastTarget = name;
        }
        return created;
    }
    QString resolved;
    const int taken = Handle_FileAlreadyExist(&resolved, name);
    if (taken < 0) {
        *finalName = name;
        m_lastOutcome = Outcome::Failed;
        return -1;
    }
    const bool overwrite = taken && (pApp.m_bOverwriteAll || pApp.m_bOverwriteFile);
    const bool answered = pApp.m_bOverwriteAll || pApp.m_bOverwriteFile || pApp.m_bRenameAll || pApp.m_bRenameFile;
    // A clash the user did not settle is never written over.
    if (pApp.m_bSkipFile || (taken && pApp.m_bSkipAll) || (taken && !answered)) {
        m_lastOutcome = Outcome::Skipped;
        return -1;
    }
    if (overwrite)
        CurrentFolder().RemoveFile(resolved);
    *finalName = resolved;
    const int fd = CurrentFolder().CreateFile(resolved);
    if (fd < 0) {
        NoteWriteFailure(errno);
        m_lastOutcome = Outcome::Failed;
    } else {
        m_strLastTarget = resolved;
    }
    return fd;
}

bool QSavingFilesThread::WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            NoteWriteFailure(written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

QSavingFilesThread::CopyResult QSavingFilesThread::CopyPieces(int fd, const QString& target, const PieceSource& next,
                                                              const std::function<void(size_t)>& step,
                                                              const tagNTDIR* dated)
{
    CopyResult result;
    const unsigned char* data = nullptr;
    size_t size = 0;
    // The pieces of a held file are kept for its writer.
    FileWriterPool::File* held = fd == kHeldTarget ? m_pipeline->inHand.get() : nullptr;
    unsigned long long shortReads = ShortReadsOnThisThread();
    while (next) {
        if (!PollAbort(target, &result.lastAnswer)) {
            result.aborted = true;
            break;
        }
        if (!next(&data, &size))
            break;
        // A piece that could not be read whole: unreadable sectors are
        // written as zeros, but a source that stopped reading ends the save.
        if (SourceLostSince(&shortReads)) {
            result.aborted = true;
            break;
        }
        if (held) {
            held->data.insert(held->data.end(), data, data + size);
        } else if (!WriteAll(fd, data, size)) {
            result.written = false;
            break;
        }
        step(size);
    }
    // Dated through the open descriptor: no second look-up of the name.
    timespec modified{};
    if (held) {
        held->dated = dated && SavedFileTime(dated, &held->modified);
        return result;
    }
    if (dated && SavedFileTime(dated, &modified)) {
        const timespec times[2] = {modified, modified};
        ::futimens(fd, times);
    }
    result.written &= ::close(fd) == 0;
    m_bTargetCut |= !result.written;
    return result;
}

bool QSavingFilesThread::SourceLostSince(unsigned long long* shortReads)
{
    if (ShortReadsOnThisThread() == *shortReads)
        return false;
    *shortReads = ShortReadsOnThisThread();
    if (!m_sourceWatch.Lost())
        return false;
    m_report.stop = SavingReport::Stop::SourceLost;
    m_bTargetCut = true;
    return true;
}

bool QSavingFilesThread::CamcorderMovie(const tagNTDIR& entry)
{
    return CamcorderEntry::From(entry).IsCamcorderMovie();
}

bool QSavingFilesThread::PollAbort(const QString& name, int* lastAnswer)
{
    JobPause::Instance().Point();
    if (!pApp.m_bStopProcess)
        return true;
    int answer = -1;
    emit AbortSaving(name, &answer);
    // A question closed without an answer takes the stop back, as "Continue
    // Saving" does: left standing, it would be asked again at every piece.
    if (answer < 0)
        answer = 0;
    if (answer == 0 || answer == 1) {
        pApp.m_bStopProcess = 0;
        pApp.m_bThreadBusy = 1;
        *lastAnswer = answer;
    } else if (answer == 2) {
        pApp.m_bStopProcess = 1;
        pApp.m_bThreadBusy = 0;
        *lastAnswer = answer;
        return false;
    }
    return true;
}

void QSavingFilesThread::FinishAbortAnswer(int lastAnswer)
{
    if (lastAnswer == 1) {
        pApp.m_bStopProcess = 1;
        pApp.m_bThreadBusy = 0;
    }
}

bool QSavingFilesThread::SavedFileTime(const tagNTDIR* entry, timespec* modified)
{
    if (!entry)
        return false;
    const EntryTimes times = pApp.m_bCDMode ? SelectOpticalEntryTimes(*entry) : SelectEntryTimes(*entry);
    if (!times.hasModified)
        return false;
    // Read back as a local time, to the second and the part of a second the
    // volume keeps; Linux keeps no creation date that a program could set.
    const _SYSTEMTIME& st = times.modified;
    int64_t seconds = 0;
    if (!m_localSeconds.Convert(st, &seconds))
        return false;
    *modified = timespec{};
    modified->tv_sec = static_cast<time_t>(seconds);
    modified->tv_nsec = static_cast<long>(st.wMilliseconds % 1000) * 1000000L;
    return true;
}

void QSavingFilesThread::ChageDateTimeOfSavedFile(const tagNTDIR* entry, const QString& name)
{
    timespec modified{};
    if (SavedFileTime(entry, &modified))
        CurrentFolder().SetTimes(name, modified);
}

void QSavingFilesThread::WriteFinderInfo(const tagNTDIR* entry, const QString& name)
{
    if (!entry || !entry->pHfsExtra)
        return;
    // Without a resource fork the file would hold the type and creator alone.
    const unsigned char* info = entry->pHfsExtra->abyFinderInfo;
    if (!KnownTypeAndCreator(info))
        return;
    const QString sidecar = FinderInfoName(name);
    const QByteArray data = AppleDoubleFinderInfo(info);
    // A file held for the writers takes it along, to be written after it.
    if (FileWriterPool::File* held = m_pipeline->inHand.get()) {
        held->besideName = sidecar;
        held->besideData.assign(data.cbegin(), data.cend());
        return;
    }
    timespec modified{};
    WriteFinderInfoFile(sidecar, data, SavedFileTime(entry, &modified) ? &modified : nullptr);
}

QString QSavingFilesThread::FinderInfoName(const QString& name)
{
    return SafeName(QStringLiteral("._") + name);
}

void QSavingFilesThread::WriteFinderInfoFile(const QString& sidecar, const QByteArray& data, const timespec* modified)
{
    const int fd = CurrentFolder().CreateFile(sidecar);
    if (fd < 0)
        return;
    if (WriteAll(fd, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()))
        && modified) {
        const timespec times[2] = {*modified, *modified};
        ::futimens(fd, times);
    }
    ::close(fd);
}
