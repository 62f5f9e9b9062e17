// The sessions and tracks of a disc, made from its table of contents.

#include "recovery/filesystems/optical/CCDInfo.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/filesystems/optical/CCDInfoRecords.h"

using namespace CCDInfoRecords;

// Turns the drive's track records into sessions with their tracks, sizes and file system names.
// TrackRule settles each record's kind, size and mode while the track lists are being read;
// afterwards either BuildDataSessions or BuildAudioSession makes the sessions. The data path sets
// m_pCurrentSession, reads track starts and probes the usual descriptor sectors, and
// NameFileSystem then sums up the flags the probes left. FirstSectorMode serves both stages and
// returns its preset when a sector can't be read.
unsigned char CCDInfo::FirstSectorMode(uint32_t start, unsigned char preset)
{
    unsigned char mode = preset;
    RawReadCD(m_nDevice, start, &mode);
    // A track that starts in the first 16 sectors with a form 2 sector is judged by sector 16,
    // where the volume descriptors begin.
    if (start <= 15 && mode == 60)
        RawReadCD(m_nDevice, 16, &mode);
    return mode;
}

void CCDInfo::TrackRule(OpticalDevice*, _CD_SESSION_TRACK_LBA_INFO* record, bool last)
{
    const _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    bool correct = false;
    // Kind 1 is given to the last track of an unfinished session, or on a one-session disc to a
    // track larger than the known volume size. Just these have their size corrected below.
    if (last && drive->bDiscStatus == 1 && drive->bLastSessionState == 1) {
        record->bKind = 1;
        correct = true;
    } else if (drive->bSessions == 1 && drive->llDiscSectors >= 2 && drive->llDiscSectors < int64_t(record->dwSize)) {
        record->bKind = 1;
        correct = true;
    } else {
        record->bKind = 3;
    }
    if (correct) {
        // The last recorded address is preferred to the next writable one. With a start of 1000
        // and an address of 1500 the size becomes 500; an address of 0, or one not past the start,
        // leaves the drive's size.
        const uint32_t a = record->dwLRAValid ? record->dwLastRecorded : record->dwNWAValid ? record->dwNextWritable : 0;
        if (a != 0) {
            if (record->dwStart == 0)
                record->dwSize = a;
            else if (a > record->dwStart)
                record->dwSize = a - record->dwStart;
        }
    }
    // An audio track's frames have no mode byte: it stays audio.
    if (record->bMode == 15)
        return;
    const unsigned char mode = FirstSectorMode(record->dwStart, 255);
    // 255 means the read failed and 0 that the header gave no data mode, so the mode from the
    // drive is kept in both cases.
    if (mode != 0 && mode != 255)
        record->bMode = mode;
}

void CCDInfo::BuildDataSessions()
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    for (unsigned s = 1; s <= drive->bSessions; ++s) {
        m_nTerminator = 0;
        // Marks of the session before would make ProbeSector pass over sectors this session shares
        // with it.
        m_probing.clear();
        auto* session = NewRecord<_CD_SESSION_INFO>();
        if (!session)
            return;
        Append(drive->pSessions, session);
        m_pCurrentSession = session;
        session->bSessionNumber = uint8_t(s);
        bool first = true;
        for (_CD_SESSION_TRACK_LBA_INFO* t = drive->pTocTracks; t; t = t->pNext) {
            if (t->bSession != s)
                continue;
            ++session->bTrackCount;
            // Overwritten by each track of the session, so the end, kind and addresses left are
            // those of its last track in the chain.
            session->dwEnd = t->dwStart + t->dwSize;
            session->bLastTrackKind = t->bKind;
            session->dwNextWritable = t->dwNextWritable;
            session->dwLastRecorded = t->dwLastRecorded;
            // Mode 2 needs a look at the sector to tell form 1 from form 2, and 255 is still
            // unknown. If that read fails, the track is taken as mode 1.
            const bool ask = t->bMode == 2 || t->bMode == 255;
            const unsigned char mode = ask ? FirstSectorMode(t->dwStart, 1) : t->bMode;
            if (first) {
                // The first track fixes the session mode, which RawReadCD uses to choose the mode
                // text and with it the user data offsets.
                session->dwStart = t->dwStart;
                session->bSessionMode = mode;
                first = false;
            }
            auto* track = NewRecord<_CD_TRACK_INFO>();
            if (!track)
                return;
            track->bMode = mode;
            track->bTrackNumber = t->bTrack;
            track->dwNWAValid = t->dwNWAValid;
            track->dwLRAValid = t->dwLRAValid;
            track->dwNextWritable = t->dwNextWritable;
            track->dwLastRecorded = t->dwLastRecorded;
            track->dwSize = t->dwSize;
            track->dwStart = t->dwStart;
            track->dwEnd = t->dwStart + t->dwSize;
            // An address marked valid but equal to 0 means nothing has been written, so the track
            // is not read below.
            track->bReadable = !((t->dwNWAValid && t->dwNextWritable == 0) || (t->dwLRAValid && t->dwLastRecorded == 0));
            Append(session->pTracks, track);
            if (drive->bVolumeKind == 3 && t->bMode != 1 && t->bMode != 2 && t->bMode != 60) {
                session->bLastAudioTrack = t->bTrack;
                if (!session->bFirstAudioTrack)
                    session->bFirstAudioTrack = t->bTrack;
            }
        }
        session->nSize = int32_t(session->dwEnd + 1 - session->dwStart);
        session->dwProbeStart = session->dwStart;
        for (_CD_TRACK_INFO* track = session->pTracks; track; track = track->pNext) {
            if (!track->bReadable)
                continue;
            // From here the flag means that the first sector was really read, so it is cleared
            // before the attempt.
            track->bReadable = 0;
            // File systems stand on mode 1 or mode 2 form 1 tracks: a video
            // CD's form 2 tracks or a disc's audio tracks after them do not
            // move the probe away from its file system.
            if (track->bMode == 1 || track->bMode == 2)
                session->dwProbeStart = track->dwStart;
            // This read also probes the sector and compares it with dwProbeStart, so the start has
            // to be moved before it. It does not mark the sector in m_probing, which leaves the
            // later look open.
            if (RawReadCD(m_nDevice, track->dwStart, nullptr)) {
                track->bReadable = 1;
                if (m_nSizeFromTrack)
                    break;
            }
        }
        // The track reads above may have set this for a start that was since moved; the probes
        // below decide it anew.
        session->nHfsSeen = 0;
        ProbeSector(session->dwProbeStart);
        const QByteArray media(drive->szMediaType);
        // Rewritable media other than CDs get a look at sector 15, where ProbeDescriptors searches
        // for a table pointer. "DVD-RW" passes, "CD-RW" does not.
        if ((!media.startsWith('C') && media.contains("RW")) || media.contains("RE"))
            ProbeSector(15);
        // Descriptors are counted from the session's own start: a probe start of 11400 covers
        // 11416 to 11431.
        for (uint32_t i = 16; i <= 31; ++i)
            ProbeSector(session->dwProbeStart + i);
        // The session start once more (its HFS check needs the descriptors'
        // volume name) and the sector 256 past it, as separate looks.
        m_probing.remove(session->dwProbeStart);
        ProbeSector(session->dwProbeStart);
        ProbeSector(session->dwProbeStart + 256);
        ProbeUdfBlocks(session);
        // Comes last because it reads the flags, counts and roots that the probes have gathered.
        NameFileSystem(session);
    }
}

// Puts the disc's whole track list into one session, whatever the session count, and reads no
// sector. ReadTOC must have run, as m_nTocTrackCount and pTocTracks come from it.
void CCDInfo::BuildAudioSession()
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    auto* session = NewRecord<_CD_SESSION_INFO>();
    if (!session)
        return;
    drive->pSessions = session;
    m_pCurrentSession = session;
    session->bSessionMode = 15;
    session->bSessionNumber = drive->bSessions;
    drive->bTracks = uint8_t(m_nTocTrackCount);
    session->bTrackCount = uint8_t(m_nTocTrackCount);
    drive->nBootable = 0;
    CopyText(drive->szDiscType, 64, "CD-DA/CD-ROM");
    CopyText(session->szFileSystemName, 64, "CDDA");
    CopyText(session->szVolumeName, 64, "Audio CD");
    CopyText(drive->szModeText, 64, "Audio Mode");
    for (_CD_SESSION_TRACK_LBA_INFO* t = drive->pTocTracks; t; t = t->pNext) {
        auto* track = NewRecord<_CD_TRACK_INFO>();
        if (!track)
            return;
        track->bMode = t->bMode;
        track->bTrackNumber = t->bTrack;
        track->dwStart = t->dwStart;
        track->dwSize = t->dwSize;
        track->dwEnd = t->dwStart + t->dwSize;
        Append(session->pTracks, track);
        session->dwEnd = track->dwEnd;
    }
    session->nSize = int32_t(session->dwEnd + 1);
    session->bLastTrackKind = drive->bLastSessionState;
}

void CCDInfo::NameFileSystem(_CD_SESSION_INFO* s)
{
    // Combinations are tested before single systems, so a disc with ISO and HFS is not named by
    // one alone. Equal primary and supplementary roots mean one shared tree: 20 and 20 give "ISO
    // 9660:1999", 20 and 30 give "ISO 9660+Joliet".
    const char* name = nullptr;
    const bool iso = s->nIsoSeen, udf = s->nUdfSeen, hfs = s->nHfsSeen;
    if (iso && udf)
        name = hfs ? "HFS/UDF/ISO 9660" : "ISO 9660/UDF";
    else if (iso && hfs)
        name = "HFS/ISO 9660";
    else if (udf)
        name = "UDF";
    else if (hfs)
        name = "HFS";
    else if (!iso)
        name = "CDFS";
    else if (s->dwPrimaryCount && !s->dwSupplementaryCount)
        name = "ISO 9660";
    else if (s->dwPrimaryCount)
        name = s->dwPrimaryRoot == s->dwSupplementaryRoot ? "ISO 9660:1999" : "ISO 9660+Joliet";
    else if (s->dwSupplementaryCount)
        name = "Joliet";
    // Stays null when an ISO identifier was seen but no primary or supplementary descriptor, for
    // example just a terminator; the name field is then left as it was.
    if (name)
        CopyText(s->szFileSystemName, sizeof s->szFileSystemName, name);
}
