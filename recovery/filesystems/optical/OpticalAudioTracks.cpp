// The tracks of an audio disc, and the audio run of a mixed disc. Linux
// mounts no file system for audio, so the tracks themselves are the disc's
// files: each is listed with its raw 2352-byte sectors, which the savers
// write behind an AIFF header.
#include "recovery/filesystems/optical/CDFilesys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

namespace {

// GetPieces tests this same bit and then counts in 2352-byte sectors, so an entry marked with it
// needs its start as a sector number and its size in raw bytes.
constexpr unsigned char kAudioTrack = 0x40;
constexpr uint64_t kRawSector = 2352;

} // namespace

// Takes the drive's id and media class into the reader before the shared listing runs. Without a
// selected drive nothing is changed.
void CDFilesys::ReadAudioCD(int all, int first, int last)
{
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    if (!drive)
        return;
    m_bDriveId = drive->bDriveId;
    m_bMediaClass = drive->bMediaClass;
    pApp.m_bCDReadStarted = 1;
    ReadAudioImage(all, first, last);
}

// With `all` at 0 the range is 1 up to the session's track count, and `first` and `last` are
// ignored; otherwise both ends are included. The tracks come from the first session in the drive's
// chain.
void CDFilesys::ReadAudioImage(int all, int first, int last)
{
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    emit ProcessInfo(tr("Reading Audio Tracks..."));
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    const _CD_SESSION_INFO* session = drive ? drive->pSessions : nullptr;
    if (!session || !pApp.m_pResultsWindow)
        return;
    int from = first, to = last;
    if (all == 0) {
        from = 1;
        to = session->bTrackCount;
    }
    // A session with a track count of 0 gives the range 1 to 0 and ends here.
    if (to < from)
        return;
    for (const _CD_TRACK_INFO* track = session->pTracks; track && !Stopped(); track = track->pNext) {
        if (track->bTrackNumber < from)
            continue;
        // Relies on the chain being in ascending track order: a lower number after this one would
        // be missed.
        if (track->bTrackNumber > to)
            break;
        AddAudioTrack(*session, *track);
    }
}

void CDFilesys::AddAudioTrack(const _CD_SESSION_INFO& session, const _CD_TRACK_INFO& track)
{
    ScanResults* results = pApp.m_pResultsWindow;
    // The session folder is added only while no entry has been counted, so later tracks skip it,
    // as does audio listed after other entries.
    if (pApp.m_nEntriesFound == 0) {
        emit SetMaxProgressValue(session.bTrackCount);
        emit SetProgressValue(1);
        tagNTDIR folder{};
        folder.bAttributes = 0x10;
        folder.llFileSize = session.nSize;
        folder.qwStartLocation = session.dwStart;
        folder.bRecordSlot = session.bSessionNumber;
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        results->AddDirTreeRootItem();
        results->AddSessionTrackFileToTree(&folder, 1, 1, nullptr);
        emit SetStatusMsg(false);
    }
    tagNTDIR entry{};
    // An audio track (saved with its AIFF header), read raw: kind 0.
    entry.bAttributes = kAudioTrack;
    // The product needs 64 bits: beyond 1,826,091 sectors it no longer fits in 32. 10,000 sectors
    // give 23,520,000 bytes.
    entry.llFileSize = int64_t(track.dwSize) * int64_t(kRawSector);
    entry.qwStartLocation = track.dwStart;
    entry.bCameraModel = 0;
    entry.bRecordSlot = session.bSessionNumber;
    entry.qwParentId = static_cast<uint64_t>(g_SessionID);
    entry.qwEntryId = m_nNextEntryId++;
    ++pApp.m_nFilesFound;
    ++pApp.m_nEntriesFound;
    const QString name = tr("Track") + QLatin1Char(' ') + QString::number(track.bTrackNumber);
    results->AddDirsToTree(&entry, name);
    emit SetProgressValue(static_cast<unsigned long>(++pApp.m_nProgressCount));
    emit SetStatusMsg(false);
    emit ProcessInfo(QString::number(pApp.m_nEntriesFound) + QLatin1Char(' ') + tr("Entries Found"));
}
