/*
 * Drives the scan of one optical disc and keeps the records it leaves. ReadCD links a zeroed scan
 * record for each session it reaches, adds a session folder and hands the tracks to WalkTracks,
 * which adds audio and whole tracks as files and sends data tracks to the ISO, UDF and HFS
 * readers. What the readers find lands in the scan record's copy of the session and is then copied
 * back to the drive's own record. Counters, results and the device descriptor are shared through
 * pApp. SetParameters belongs before ReadCD, because the image mode decides whether a device is
 * opened.
 */
#include "recovery/filesystems/optical/CDFilesys.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/core/BackgroundFree.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/HFSFileSys.h"
#include "recovery/filesystems/optical/UDFileSys.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

CDFilesys::CDFilesys(QObject* parent) : QObject(parent)
{
    pApp.m_nFilesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nEntriesFound = 0;
    pApp.m_nBytesFound = 0;
}

CDFilesys::~CDFilesys()
{
    CleanUp();
}

void CDFilesys::SetParameters(unsigned char imageMode)
{
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    // The length is bounded at 260 bytes, so a path field without a terminator is not read past
    // that. The QByteArray holds its own copy and does not depend on the drive record afterwards.
    m_sourcePath = drive ? QByteArray(drive->szDevicePath, int(qstrnlen(drive->szDevicePath, 260))) : QByteArray();
    // The sector reads depend on the kind of medium also when the disc is
    // not walked (a disc of audio tracks only).
    m_bMediaClass = drive ? drive->bMediaClass : 0;
    m_bImageMode = imageMode;
}

// The argument is not read: the call resets the four counters, raises the loaded flag and reports
// success.
int CDFilesys::SetParametersFromScanFile(void*)
{
    pApp.m_nFilesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nEntriesFound = 0;
    pApp.m_nBytesFound = 0;
    pApp.m_bScanInfoLoaded = 1;
    return 1;
}

// ReadCD empties the set at its start, so sectors of an earlier scan do not count as read.
bool CDFilesys::CheckForReadSector(uint32_t sector) const
{
    return m_visited.Contains(sector);
}

// Counts up to the terminator but stops at 255 units, so an unterminated name is not followed
// further. A null name has length 0.
int CDFilesys::GetUnicodeFileNameLen(const char16_t* name)
{
    int length = 0;
    while (name && length < 255 && name[length])
        ++length;
    return length;
}

// Minutes, seconds and frames to a sector number, at 75 frames a second; byte 0 is ignored. The
// first 150 frames lie before sector 0, so 0:02:00 gives 0 and 1:00:00 gives 4500 - 150 = 4350. A
// time below two seconds would wrap, as the result is unsigned.
unsigned long CDFilesys::AddressToSectors(const unsigned char* msf)
{
    return static_cast<unsigned long>(msf[1] * 4500L + msf[2] * 75L + msf[3] - 150L);
}

// The next sector of a chain in the allocation table of a compound document:
// the first 109 table sectors are named in the header, the rest in further
// table sectors of 127 entries each.
unsigned long CDFilesys::GetChainsNextAddress(unsigned long sector, const unsigned char* header,
                                              const unsigned char* fat, unsigned long fatBytes)
{
    // A 512-byte table sector holds 128 entries of four bytes, so sector 130 is entry 2, at bytes
    // 8 to 11, and the buffer must hold at least 12 bytes. A null pointer or a shorter buffer
    // gives 0xFFFFFFFE, the end-of-chain mark of compound documents.
    const unsigned long entry = sector % 128;
    if (!header || !fat || (entry + 1) * 4 > fatBytes)
        return 0xFFFFFFFEul;
    (void)header;
    const unsigned char* p = fat + entry * 4;
    return static_cast<unsigned long>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// Values of b from 0xFFFFFFFC to 0xFFFFFFFF are markers, not addresses: a quarter of them is
// 0x3FFFFFFF, and they give false whatever a is.
bool CDFilesys::InvalidAddress(unsigned long a, unsigned long b)
{
    return b / 4 != 0x3FFFFFFF && a < b;
}

// Reads the session at the tail of the list, so a scan record must have been linked before this is
// called; there is no null check.
void CDFilesys::FillEntry(tagNTDIR& entry) const
{
    const _CD_SESSION_INFO& s = m_pSessionTail->session;
    entry.bCameraModel = s.bSessionMode;      // the read kind of the entry's data
    entry.bRecordSlot = s.bSessionNumber;
}

void CDFilesys::ReadCD()
{
    m_visited.clear();
    m_nBlankNotice = 0;
    m_nPlainImage = 0;
    CCDInfo* info = pApp.m_pCDInfo;
    _CD_DRIVE_RECORD* drive = info ? info->m_pSelectedDrive : nullptr;
    if (!drive)
        return;
    m_bDriveId = drive->bDriveId;
    m_bMediaClass = drive->bMediaClass;
    pApp.m_bCDReadStarted = 1;
    pApp.m_bStopProcess = 0;
    // A descriptor that is already open is used as it is. m_bOpenedDevice remembers that the
    // device was opened here, so that CleanUp closes it and leaves a device opened elsewhere
    // alone.
    if (!m_bImageMode && !OpticalDevices::Get(pApp.m_nCDDescriptor)) {
        pApp.m_nCDDescriptor = OpticalDevices::Open(QString::fromUtf8(drive->szDevicePath));
        m_bOpenedDevice = pApp.m_nCDDescriptor > 0;
    }

    emit ProcessInfo(tr("Searching critical information..."));
    // Allows about 50 steps a session: 300000 sectors in 2 sessions give 300000 / 100 = 3000. A
    // drive without sessions gives 0 instead of a division by zero.
    const long long perStep = drive->bSessions ? drive->llDiscSectors / (drive->bSessions * 50LL) : 0;
    emit SetMaxProgressValue(static_cast<unsigned long>(perStep > 0 ? perStep : 0));
    pApp.m_nProgressCount = 1;
    emit SetProgressValue(1);
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    ScanResults* results = pApp.m_pResultsWindow;
    if (!results)
        return;

    // Runs on across the sessions, so tracks of a later session do not start at 1 again.
    unsigned int trackNumber = 1;
    _CD_SESSION_INFO* source = drive->pSessions;
    // Both the session count and the end of the list bound the walk, so a count larger than the
    // list does no harm.
    for (unsigned int number = 1; number <= drive->bSessions && source && !Stopped(); ++number, source = source->pNext) {
        m_nSessionIsoDirs = m_nSessionUcsDirs = 0;
        auto* scan = static_cast<_CD_SESSION_SCAN_RECORD*>(std::calloc(1, sizeof(_CD_SESSION_SCAN_RECORD)));
        if (!scan)
            return;
        // A shallow copy: the track list stays shared with the drive's record, which is why
        // CleanUp frees the scan record without touching the tracks. The link is cleared because
        // the copy joins a different list.
        scan->session = *source;
        scan->session.pNext = nullptr;
        if (m_pSessionTail)
            m_pSessionTail->pNext = scan;
        else
            m_pSessionHead = scan;
        // The record has to be the tail before FillEntry and the child readers run, since they
        // take the current session from there.
        m_pSessionTail = scan;

        tagNTDIR entry{};
        entry.bAttributes = 0x10;
        entry.llFileSize = source->nSize;
        entry.qwStartLocation = source->dwStart;
        FillEntry(entry);
        // The first session found also creates the tree's root, which is counted as a folder and
        // an entry of its own; after that session both counters stand at 2 before its tracks are
        // added.
        if (pApp.m_nEntriesFound == 0) {
            pApp.m_nEntriesFound = 1;
            ++pApp.m_nFoldersFound;
            results->AddDirTreeRootItem();
            emit SetStatusMsg(false);
        }
        ++pApp.m_nEntriesFound;
        ++pApp.m_nFoldersFound;
        results->AddSessionTrackFileToTree(&entry, 1, static_cast<unsigned char>(source->bSessionNumber), nullptr);
        if (source->bTrackCount && !Stopped())
            WalkTracks(&scan->session, trackNumber);

        const _CD_SESSION_INFO& found = scan->session;
        // The UDF fields are copied as one block, from dwUdfVirtualMap up to but not including
        // dwPvdRootExtent. This depends on their order in _CD_SESSION_INFO: a field moved into or
        // out of that range changes what is copied.
        if (found.nUdfSeen) {
            std::memcpy(&source->dwUdfVirtualMap, &found.dwUdfVirtualMap,
                        offsetof(_CD_SESSION_INFO, dwPvdRootExtent) - offsetof(_CD_SESSION_INFO, dwUdfVirtualMap));
        }
        if (found.nHfsSeen) {
            source->bHfsKind = found.bHfsKind;
            source->dwHfsVolumeStartSector = found.dwHfsVolumeStartSector;
            source->dwCatalogHeaderSector = found.dwCatalogHeaderSector;
            source->dwExtentsHeaderSector = found.dwExtentsHeaderSector;
            source->dwAllocationBlockSize = found.dwAllocationBlockSize;
            source->dwCatalogNodeSize = found.dwCatalogNodeSize;
            source->dwTotalBlocks = found.dwTotalBlocks;
        }
        auto le32 = [](const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); };
        // Byte 2 of an ISO 9660 directory record starts its extent in little-endian order. The
        // scan record came zeroed from calloc, so a descriptor that was not filled leaves 0 here.
        source->dwPvdRootExtent = le32(scan->pvd.abyRootRecord + 2);
        source->dwPvdPathTable = scan->pvd.dwLPathTable;
        source->dwSvdRootExtent = le32(scan->svd.abyRootRecord + 2);
        source->dwSvdPathTable = scan->svd.dwLPathTable;
    }
}

// Tracks of other modes are passed over and do not advance the number. An audio track sets it from
// its own number, so after audio track 3 the next data track is 4.
void CDFilesys::WalkTracks(_CD_SESSION_INFO* session, unsigned int& trackNumber)
{
    for (_CD_TRACK_INFO* track = session->pTracks; track && !Stopped(); track = track->pNext) {
        if (track->bMode == 15) {
            // An audio track of a disc that holds data too (the probe marks
            // only those so): a file of the session, beside the data
            // tracks' file systems, wherever it lies among them.
            AddAudioTrack(*session, *track);
            trackNumber = track->bTrackNumber + 1u;
        } else if (track->bMode == 1 || track->bMode == 2) {
            ReadDataTrack(session, track, trackNumber);
            ++trackNumber;
        } else if (track->bMode == 60) {
            AddWholeTrack(track, trackNumber);
            ++trackNumber;
        }
    }
}

// Adds the track's folder first, then the file systems seen in its session. A track that is not
// readable gets no UDF walk, and no ISO walk either when the session has both; HFS depends on the
// session alone.
void CDFilesys::ReadDataTrack(_CD_SESSION_INFO* session, _CD_TRACK_INFO* track, unsigned int trackNumber)
{
    tagNTDIR entry{};
    entry.bAttributes = 0x10;
    entry.llFileSize = track->dwSize;
    entry.qwStartLocation = track->dwStart;
    FillEntry(entry);
    // Replaces the session's read kind, just set by FillEntry, with the track's own.
    entry.bCameraModel = track->bMode;
    ++pApp.m_nEntriesFound;
    ++pApp.m_nFoldersFound;
    pApp.m_pResultsWindow->AddSessionTrackFileToTree(&entry, 101, static_cast<unsigned char>(trackNumber), nullptr);
    emit SetStatusMsg(false);
    const bool iso = session->nIsoSeen, udf = session->nUdfSeen;
    if (iso && !udf)
        FillAllPVDSVD();
    else if (udf && !iso && track->bReadable)
        ReadUDF();
    else if (iso && udf && track->bReadable) {
        FillAllPVDSVD();
        ReadUDF();
    }
    if (session->nHfsSeen)
        ReadHFS();
}

void CDFilesys::AddWholeTrack(_CD_TRACK_INFO* track, unsigned int trackNumber)
{
    const QString name = tr("Track") + QLatin1Char(' ') + QString::number(trackNumber);
    tagNTDIR entry{};
    entry.bAttributes = 0x80;
    // Mode 2 form 2 sectors hold 2324 bytes of data each.
    entry.llFileSize = int64_t(track->dwSize) * 2324;
    entry.qwStartLocation = track->dwStart;
    entry.qwParentId = static_cast<uint64_t>(g_SessionID);
    // Takes the next free id from the counter that HFSFileSys also starts from and moves on, so
    // that entries of different views keep separate ids.
    entry.qwEntryId = m_nNextEntryId++;
    FillEntry(entry);
    entry.bCameraModel = 60;
    ++pApp.m_nFilesFound;
    ++pApp.m_nEntriesFound;
    pApp.m_nBytesFound += static_cast<unsigned long long>(entry.llFileSize);
    pApp.m_pResultsWindow->AddDirsToTree(&entry, name);
    emit SetProgressValue(static_cast<unsigned long>(++pApp.m_nProgressCount));
    emit SetStatusMsg(false);
    emit ProcessInfo(QString::number(pApp.m_nEntriesFound) + QLatin1Char(' '));
}

// The reader is reachable through pApp for the length of the walk, and the pointer is cleared once
// it is deleted. Its signals are passed straight on as this object's own, so listeners need to
// connect to CDFilesys alone.
void CDFilesys::ReadUDF()
{
    delete pApp.m_pUDFileSys;
    auto* reader = new UDFileSys;
    pApp.m_pUDFileSys = reader;
    connect(reader, &UDFileSys::SetMaxProgressValue, this, &CDFilesys::SetMaxProgressValue);
    connect(reader, &UDFileSys::SetProgressValue, this, &CDFilesys::SetProgressValue);
    connect(reader, &UDFileSys::ProcessInfo, this, &CDFilesys::ProcessInfo);
    connect(reader, &UDFileSys::SetStatusMsg, this, &CDFilesys::SetStatusMsg);
    connect(reader, &UDFileSys::StopProcess, this, &CDFilesys::StopProcess);
    reader->SetParameters(0);
    reader->ReadMedia(this);
    reader->CleanUp();
    delete reader;
    pApp.m_pUDFileSys = nullptr;
}

void CDFilesys::ReadHFS()
{
    delete pApp.m_pHFSFileSys;
    auto* reader = new HFSFileSys;
    pApp.m_pHFSFileSys = reader;
    connect(reader, &HFSFileSys::SetMaxProgressValue, this, &CDFilesys::SetMaxProgressValue);
    connect(reader, &HFSFileSys::SetProgressValue, this, &CDFilesys::SetProgressValue);
    connect(reader, &HFSFileSys::ProcessInfo, this, &CDFilesys::ProcessInfo);
    connect(reader, &HFSFileSys::SetStatusMsg, this, &CDFilesys::SetStatusMsg);
    connect(reader, &HFSFileSys::StopProcess, this, &CDFilesys::StopProcess);
    reader->SetParameters(m_bImageMode);
    reader->ReadMedia(this);
    reader->CleanUp();
    delete reader;
    pApp.m_pHFSFileSys = nullptr;
}

// Frees the two lists but not the record, which is embedded in a scan record. The head moves on
// before its node is freed, and both heads end null, so a second call finds nothing.
void CDFilesys::CleanVolDesc(_VOL_DESCRIPTOR_RECORDS* record)
{
    if (!record)
        return;
    while (_PATH_TABLE_NODE* node = record->pPathTable) {
        record->pPathTable = node->pNext;
        std::free(node->pName);
        std::free(node);
    }
    while (_ROOT_DIR_RECORDS* node = record->pDirectories) {
        record->pDirectories = node->pNext;
        std::free(node->pName);
        std::free(node);
    }
}

void CDFilesys::CleanUp()
{
    if (m_bOpenedDevice) {
        OpticalDevices::Close(pApp.m_nCDDescriptor);
        pApp.m_nCDDescriptor = 0;
        m_bOpenedDevice = false;
    }
    // A large disc leaves hundreds of thousands of small blocks: they are
    // freed on the freeing thread, not where the results are given up.
    FreeInBackground([sessions = m_pSessionHead, old = m_pOldHead]() mutable {
        while (_CD_SESSION_SCAN_RECORD* scan = sessions) {
            sessions = scan->pNext;
            CleanVolDesc(&scan->pvd);
            CleanVolDesc(&scan->svd);
            std::free(scan);
        }
        while (_OLD_FS_RECORD* node = old) {
            old = node->pNext;
            std::free(node);
        }
    });
    m_pSessionHead = m_pSessionTail = nullptr;
    m_pOldHead = m_pOldTail = nullptr;
    FreeContentsInBackground(m_oldTables, m_visited, m_badSectors);
    m_frames = {};
    m_directoryBuffers.clear();
    m_linkTargets.clear();
    m_continuation = {};
    m_continuationCount = 0;
}
