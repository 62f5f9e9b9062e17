// The engine-call table: which engine each scan thread drives and how. Only
// the engines wired here can be scanned; every other worker is refused before
// a scan starts (ScanWorkerAvailable).
#include "recovery/scan/ScanThreads.h"
#include "recovery/scan/ScanRange.h"
#include "recovery/scan/WorkerChoice.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/carving/ResultsRawTreeSink.h"
#include "recovery/carving/WholeDiskScan.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/OpticalScanRun.h"

// The wired engines are named one by one, so a new ScanWorker value stays refused until it is
// added here. The APFS, T2/M1, HFS and optical requests below ask again before they start a job.
bool ScanWorkerAvailable(ScanWorker worker)
{
    return worker == ScanWorker::FileSys || worker == ScanWorker::ExFat || worker == ScanWorker::NTFS
           || worker == ScanWorker::MacFileSys || worker == ScanWorker::CDDVD || worker == ScanWorker::APFS
           || worker == ScanWorker::APFSPassword || worker == ScanWorker::T2M1;
}

namespace {

bool WholeDiskForSignatureScan(const tagDriveInfo* drive)
{
    // Only a top-level record, one with parent id 0, can count as a whole disk. A null record
    // gives false, so callers may pass the current drive unchecked.
    if (!drive || drive->dwParentId != 0)
        return false;
    const uint32_t kind = drive->dwDiskType;
    return kind == 1 || kind == 5 || kind == 8 || kind == 9;
}

// The NTFS and exFAT engines signal in one shape: their progress, phases and
// previews reach the job's thread on the engine's own thread.
template <class Engine, class Thread>
void RelayRangeEngine(Engine* engine, Thread* thread, void (Engine::*preview)(void*, QString),
                      void (Thread::*onPreview)(void*, QString))
{
    // Both engines declare these signals under the same names, so the template can connect them by
    // name and only the preview pair has to be passed in. Each call adds a fresh set of
    // connections, which is why the callers guard it with m_bRelaysMade.
    const auto direct = Qt::DirectConnection;
    QObject::connect(engine, &Engine::SetMaxProgressValue, thread, &Thread::SetProgressMaxValueForFile, direct);
    QObject::connect(engine, &Engine::SetProgressValue, thread, &Thread::SetProgressValueForSearching, direct);
    QObject::connect(engine, &Engine::ProcessInfo, thread, &Thread::ShowProcessInfo, direct);
    QObject::connect(engine, &Engine::StopProcess, thread, &Thread::OnStopProcess, direct);
    QObject::connect(engine, &Engine::ResetProgress, thread, &Thread::OnResetProgress, direct);
    QObject::connect(engine, preview, thread, onPreview, direct);
    QObject::connect(engine, &Engine::PhaseMsgEnd, thread, &Thread::PhaseMsgEnd, direct);
    QObject::connect(engine, &Engine::PhaseMsgStart, thread, &Thread::PhaseMsgStart, direct);
}

}

// ---- requests (GUI thread) ----

bool APFSThread::SetInitialSettings(QString password, bool deep)
{
    if (!ScanWorkerAvailable(ScanWorker::APFSPassword))
        return false;
    // The fields are filled before StartJob because Job reads them on the worker thread.
    m_strPassword = password;
    m_bHasPassword = 1;
    m_bDeep = deep;
    if (StartJob())
        return true;
    // A job that did not start will not reach the wipe in Job, so the password is cleared here
    // instead.
    WipeText(m_strPassword);
    return false;
}

bool APFSThread::SetInitialSettings(bool deep)
{
    if (!ScanWorkerAvailable(ScanWorker::APFS))
        return false;
    // Drops a password still held from an earlier request. With the flag at 0, Job also skips
    // SetPassword.
    WipeText(m_strPassword);
    m_bHasPassword = 0;
    m_bDeep = deep;
    return StartJob();
}

bool T2M1ChipThread::SetInitialSettings(QString path, bool deep)
{
    if (!ScanWorkerAvailable(ScanWorker::T2M1))
        return false;
    // This engine is given a volume path rather than a sector range, so there is no range to look
    // up and no record that could fail here.
    m_bDeep = deep;
    m_strVolumePath = path;
    return StartJob();
}

bool RangeScanThread::SetInitialSettings(bool deep)
{
    // The range comes first: when it cannot be read, no job starts and the depth of the previous
    // request stays as it was.
    if (!TakeRange())
        return false;
    m_bDeep = deep;
    return StartJob();
}

bool RangeScanThread::TakeRange()
{
    // The range is taken on the GUI thread before the job starts, so that a
    // record without a readable range ends the start with an error instead of
    // scanning the previous job's device.
    ScanRange range;
    if (!GetSectorOfDrive(pApp.m_pCurrentDrive, range))
        return false;
    // The lookup fills a local range and the members are copied only after it succeeds, so a
    // failed start does not leave them half changed.
    m_nStartSector = range.startSector;
    m_nEndSector = range.endSector;
    m_strDevicePath = range.devicePath;
    return true;
}

QNTFSThread::QNTFSThread(QObject* parent) : RangeScanThread(parent)
{
}

QExFatThread::QExFatThread(QObject* parent) : RangeScanThread(parent)
{
}

bool ThreadMacFileSys::SetMacFileSysInitialSettings(bool deep)
{
    if (!ScanWorkerAvailable(ScanWorker::MacFileSys))
        return false;
    // Taken on the GUI thread, as for the other ranged engines, so that a
    // record without a readable range ends the start with an error.
    ScanRange range;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!GetSectorOfDrive(drive, range))
        return false;
    m_nStartSector = range.startSector;
    // This engine takes a start and a count instead of a start and an end. The end is exclusive:
    // start 2048 and end 10240 give 8192 sectors.
    m_nSectorCount = range.endSector - range.startSector;
    m_strDevicePath = range.devicePath;
    m_bClassic = drive->bFileSystem == static_cast<uint8_t>(DriveFsCode::Hfs);
    // The drive list places classic HFS at its first allocation block and
    // keeps the volume's own start, where the master directory block lies,
    // as the HFS base.
    const uint64_t base = drive->llHFSBaseSector;
    // Moves the start back to the base and lengthens the count by the same distance, so the end
    // stays put. With base 1000, start 1010 and 5000 sectors, the scan covers 5010 sectors from
    // 1000. Whole-disk records, and a base that is not below the start, keep the range taken
    // above.
    if (m_bClassic && drive->dwParentId != 0 && base < drive->llStartSector) {
        m_nStartSector = static_cast<long long>(base);
        m_nSectorCount = static_cast<long long>(drive->llStartSector - base) + drive->llSectorCount;
    }
    const uint32_t multiplier = drive->dwSectorMultiplier;   // packed: copied before use
    // A record with no multiplier counts as 1, so the engine is not handed a zero.
    m_nSectorMultiplier = multiplier ? multiplier : 1;
    m_bDeep = deep;
    return StartJob();
}

bool QCDDVDScanThread::Init()
{
    // No range, path or depth is taken here: the job works on the reader that pApp.m_pCDFileSys
    // points to when it runs.
    if (!ScanWorkerAvailable(ScanWorker::CDDVD))
        return false;
    return StartJob();
}

// ---- jobs (worker thread) ----

void QFileSysThread::Job()
{
    // Without an engine the job ends here, before any relay is made or any signal is emitted from
    // this method.
    CDosPartition* engine = pApp.m_pDosPartition;
    if (!engine)
        return;
    // The same engine can serve several scans, and Qt accepts duplicate connections. Connecting
    // again on a second scan would deliver each progress step twice, so the flag allows one set
    // per thread object.
    if (!m_bRelaysMade) {
        // Direct: the relayed signal leaves from the worker thread, so it
        // reaches the window queued, in order with the end signals.
        const auto direct = Qt::DirectConnection;
        connect(engine, &CDosPartition::SetMaxProgressValue, this, &QFileSysThread::SetProgressMaxValueForFile, direct);
        connect(engine, &CDosPartition::SetProgressValue, this, &QFileSysThread::SetProgressValueForSearching, direct);
        connect(engine, &CDosPartition::ProcessInfo, this, &QFileSysThread::ShowProcessInfo, direct);
        connect(engine, &CDosPartition::StopProcess, this, &QFileSysThread::OnStopProcess, direct);
        connect(engine, &CDosPartition::ResetProgress, this, &QFileSysThread::OnResetProgress, direct);
        connect(engine, &CDosPartition::FAT_RunningPreview, this, &QFileSysThread::OnFATRunningPreview, direct);
        connect(engine, &CDosPartition::PhaseMsgEnd, this, &QFileSysThread::PhaseMsgEnd, direct);
        connect(engine, &CDosPartition::PhaseMsgStart, this, &QFileSysThread::PhaseMsgStart, direct);
        connect(engine, &CDosPartition::SetStatusMsg, this, &QFileSysThread::OnSetStatusMsg, direct);
        connect(engine, &CDosPartition::FileFoundForPID, this, &QFileSysThread::OnFileFoundForPID, direct);
        m_bRelaysMade = true;
    }
    if (m_bDeep) {
        // A deep scan cleans and initializes the engine before giving it the range. The quick
        // branch goes straight to SetParameters.
        engine->CleanUp();
        engine->OnInitialize();
        engine->SetParameters(m_nStartSector, m_nEndSector, m_strDevicePath, pApp.m_bImageSource);
        pApp.m_bDeepSearchRunning = 1;
        emit OnStopProcess(1);
        // In this edition a whole disk is searched by file signature. Its partitions, and drives
        // in other editions, go through the engine's own deep search. The choice comes after
        // SetParameters because the signature scan borrows the carver prepared there.
        if (pApp.m_nEdition == 32 && WholeDiskForSignatureScan(pApp.m_pCurrentDrive))
            SearchWholeDisk(*engine);
        else
            engine->_SearchDirsAdvance();
    } else {
        // Emitted ahead of the search call, so in the window's queue it stands before the progress
        // that the search reports.
        emit OnStopProcess(1);
        engine->SetParameters(m_nStartSector, m_nEndSector, m_strDevicePath, pApp.m_bImageSource);
        engine->_SearchDirsStandard();
    }
}

void QFileSysThread::SearchWholeDisk(CDosPartition& engine)
{
    // The photo edition's signature scan of a whole disk, with the FAT
    // engine's carver set up for the disk by SetParameters.
    ResultsRawTreeSink sink;
    // The sink is new on each call, so its relays need no made-once flag: Qt drops them when the
    // sink is destroyed at the end of this method.
    const auto direct = Qt::DirectConnection;
    connect(&sink, &ResultsRawTreeSink::OnProcessInfo, this, &QFileSysThread::ShowProcessInfo, direct);
    connect(&sink, &ResultsRawTreeSink::OnSetStatusMsg, this, &QFileSysThread::OnSetStatusMsg, direct);
    connect(&sink, &ResultsRawTreeSink::OnFileFoundForPID, this, &QFileSysThread::OnFileFoundForPID, direct);
    connect(&sink, &ResultsRawTreeSink::OnSetMaxProgressValue, this, &QFileSysThread::SetProgressMaxValueForFile,
            direct);
    connect(&sink, &ResultsRawTreeSink::OnSetProgressValue, this, &QFileSysThread::SetProgressValueForSearching,
            direct);
    // The scan works with the engine's carver and this sink. The sink is declared first, so it is
    // destroyed after the scan that uses it.
    WholeDiskScan scan(engine.m_carver, sink);
    scan.m_nStartSector = m_nStartSector;
    // The scan wants a length, so the exclusive end is turned into a count.
    scan.m_nSectorCount = m_nEndSector - m_nStartSector;
    scan.SearchPhysicalDiskForKnownFileTypes();
}

void QFileSysThread::AfterEndSignals()
{
    // Asks the same edition and whole-disk question as Job, but not about m_bDeep. A change to one
    // of the two tests has to be carried over to the other.
    if (pApp.m_nEdition == 32 && WholeDiskForSignatureScan(pApp.m_pCurrentDrive))
        emit OnFileFoundForPID();
}

void APFSThread::Job()
{
    QAPFS* engine = pApp.m_pAPFSEngine;
    if (!engine)
        return;
    if (!m_bRelaysMade) {
        const auto direct = Qt::DirectConnection;
        connect(engine, &QAPFS::ProcessInfo, this, &APFSThread::ProcessInfo, direct);
        connect(engine, &QAPFS::SetMaxProgress, this, &APFSThread::SetMaxProgress, direct);
        connect(engine, &QAPFS::SetProgress, this, &APFSThread::SetProgress, direct);
        // qOverload spells out the parameter list, which an overloaded signal needs before its
        // address can be taken.
        connect(engine, qOverload<void*, QString>(&QAPFS::APFSRunningPreview), this, &APFSThread::OnAPFSRunningPreview, direct);
        connect(engine, &QAPFS::FailedToScan, this, &APFSThread::OnFailedToScan, direct);
        connect(engine, &QAPFS::APFSExpandedTree, this, &APFSThread::APFSExpandedTree, direct);
        connect(engine, &QAPFS::PhaseMsgStart, this, &APFSThread::PhaseMsgStart, direct);
        connect(engine, &QAPFS::PhaseMsgEnd, this, &APFSThread::PhaseMsgEnd, direct);
        connect(engine, &QAPFS::ResetPixmap, this, &APFSThread::ResetPixmap, direct);
        m_bRelaysMade = true;
    }
    // Cleared at the start of each run, so a failure of the previous scan is not read as one of
    // this scan.
    pApp.m_bScanFailed = 0;
    // The previous scan's lists are released before the heads are reset, on
    // the quick start too.
    engine->CleanUp();
    // A quick scan announces itself before the engine is set up, a deep scan only once
    // SetParameters has succeeded. A deep scan that fails there therefore emits OnFailedToScan
    // without OnStopProcess.
    if (!m_bDeep)
        emit OnStopProcess(1);
    engine->OnInitialize();
    if (m_bHasPassword) {
        // The engine keeps its own copy for this one unlock; the thread's goes.
        engine->SetPassword(m_strPassword);
        // Wiped before SetParameters is tried, so the early return on failure leaves no password
        // behind in the thread.
        WipeText(m_strPassword);
    }
    // A refusal ends the job before either search: the flag is set first, so a slot that answers
    // the signal can already read it.
    if (!engine->SetParameters(pApp.m_bImageSource)) {
        pApp.m_bScanFailed = 1;
        emit OnFailedToScan();
        return;
    }
    if (m_bDeep) {
        pApp.m_bDeepSearchRunning = 1;
        emit OnStopProcess(1);
        engine->SearchDirsAdvance();
    } else {
        engine->SearchDirsStandard();
    }
}

void T2M1ChipThread::Job()
{
    T2M1ChipEngine* engine = pApp.m_pT2M1ChipEngine;
    if (!engine)
        return;
    if (!m_bRelaysMade) {
        // Direct slots run on the thread that emits, here the engine's, so the relays keep the
        // order in which the engine sent them.
        const auto direct = Qt::DirectConnection;
        connect(engine, &T2M1ChipEngine::ProcessInfo, this, &T2M1ChipThread::ProcessInfo, direct);
        connect(engine, &T2M1ChipEngine::SetMaxProgress, this, &T2M1ChipThread::SetMaxProgress, direct);
        connect(engine, &T2M1ChipEngine::SetProgress, this, &T2M1ChipThread::SetProgress, direct);
        connect(engine, &T2M1ChipEngine::SetStatusMsg, this, &T2M1ChipThread::OnSetStatusMsg, direct);
        connect(engine, &T2M1ChipEngine::FileFoundForPID, this, &T2M1ChipThread::OnFileFoundForPID, direct);
        connect(engine, &T2M1ChipEngine::SetExpandedCreatingTree, this, &T2M1ChipThread::OnSetExpandedCreatingTree,
                direct);
        connect(engine, qOverload<void*, QString>(&T2M1ChipEngine::T2M1ChipRunningPreview), this,
                &T2M1ChipThread::OnT2M1ChipRunningPreview, direct);
        connect(engine, qOverload<void*, QString>(&T2M1ChipEngine::T2M1ChipExistingPreview), this,
                &T2M1ChipThread::OnT2M1ChipExistingPreview, direct);
        m_bRelaysMade = true;
    }
    if (m_bDeep) {
        engine->CleanUp();
        engine->Initialize();
        pApp.m_bDeepSearchRunning = 1;
        emit OnStopProcess(1);
        // In both branches the parameters follow CleanUp and Initialize. Keep that order: a reset
        // placed after them could drop the path just given.
        engine->SetParameters(m_strVolumePath, pApp.m_bImageSource != 0);
        engine->SearchDirsAdvance();
    } else {
        // The previous scan's records are released before the heads are reset.
        engine->CleanUp();
        // Apart from the search call, the quick branch differs from the deep one in leaving
        // m_bDeepSearchRunning alone.
        engine->Initialize();
        emit OnStopProcess(1);
        engine->SetParameters(m_strVolumePath, pApp.m_bImageSource != 0);
        engine->SearchDirsStandard(false);
    }
}

void QNTFSThread::Job()
{
    NTFileSys* engine = pApp.m_pNTFileSys;
    if (!engine)
        return;
    if (!m_bRelaysMade) {
        // The preview signal carries the engine's name, so it is passed as a pair with the slot
        // that receives it.
        RelayRangeEngine(engine, this, &NTFileSys::NTFS_RunningPreview, &QNTFSThread::OnNTFSRunningPreview);
        m_bRelaysMade = true;
    }
    if (m_bDeep) {
        // The MFT a quick scan read serves the deep scan of the same volume
        // only: another volume's records would be read at this one's sectors.
        // The same path and sectors may hold another volume by now, which
        // the volume's own boot sector and first MFT records tell.
        const bool sameRange = engine->m_nOrigStart == m_nStartSector && engine->m_nOrigEnd == m_nEndSector
                               && pApp.m_strSourcePath == m_strDevicePath;
        // sameRange had to be worked out above this point: the calls from here on reset the engine
        // and give it the new range, after which the old values could no longer be compared.
        engine->CleanUp();
        engine->OnInit();
        engine->SetParameters(m_nStartSector, m_nEndSector, m_strDevicePath, pApp.m_bImageSource);
        // A different range drops the old records without looking at them. The same range is not
        // enough to keep them: after a quick scan of sectors 2048 to 10240, a deep scan of those
        // sectors still asks PoolIsOfThisVolume. That question comes after SetParameters, so the
        // engine already has the current device path.
        if (!sameRange || !engine->PoolIsOfThisVolume())
            engine->CleanHandle();
        // After OnInit, which clears it.
        pApp.m_bDeepSearchRunning = 1;
        emit OnStopProcess(1);
        engine->_SearchDirsAdvance();
    } else {
        // The quick start calls neither CleanUp nor CleanHandle itself; only the deep branch
        // decides whether earlier records may be kept.
        engine->OnInit();
        engine->SetParameters(m_nStartSector, m_nEndSector, m_strDevicePath, pApp.m_bImageSource);
        emit OnStopProcess(1);
        engine->_SearchDirsStandard();
    }
}

void QExFatThread::Job()
{
    CexFAT* engine = pApp.m_pExFAT;
    if (!engine)
        return;
    if (!m_bRelaysMade) {
        // The exFAT engine shares the NTFS relay helper, so a signal renamed in one engine must be
        // renamed in the other or the template no longer compiles.
        RelayRangeEngine(engine, this, &CexFAT::ExFAT_RunningPreview, &QExFatThread::OnExFATRunningPreview);
        m_bRelaysMade = true;
    }
    if (m_bDeep) {
        // Clean, initialize, set the range, then search: each step prepares the engine for the
        // next. The quick branch needs only the last two.
        engine->CleanUp();
        engine->OnInitialize();
        engine->SetParameters(m_nStartSector, m_nEndSector, m_strDevicePath, pApp.m_bImageSource);
        pApp.m_bDeepSearchRunning = 1;
        emit OnStopProcess(1);
        engine->_SearchDirsAdvance();
    } else {
        engine->SetParameters(m_nStartSector, m_nEndSector, m_strDevicePath, pApp.m_bImageSource);
        emit OnStopProcess(1);
        engine->_SearchDirsStandard();
    }
}

void ThreadMacFileSys::Job()
{
    MacFileSys* engine = pApp.m_pMacFileSys;
    if (!engine)
        return;
    if (!m_bRelaysMade) {
        const auto direct = Qt::DirectConnection;
        connect(engine, &MacFileSys::OnResetProgress, this, &ThreadMacFileSys::OnResetProgress, direct);
        connect(engine, &MacFileSys::ProcessInfo, this, &ThreadMacFileSys::ProcessInfo, direct);
        connect(engine, &MacFileSys::SetMaxProgress, this, &ThreadMacFileSys::SetMaxProgress, direct);
        connect(engine, &MacFileSys::SetProgress, this, &ThreadMacFileSys::SetProgress, direct);
        connect(engine, &MacFileSys::OnSetStatusMsg, this, &ThreadMacFileSys::OnSetStatusMsg, direct);
        connect(engine, &MacFileSys::HFS_PLUSRunningPreview, this, &ThreadMacFileSys::HFS_PLUSRunningPreview, direct);
        connect(engine, &MacFileSys::PhaseMsgStart, this, &ThreadMacFileSys::PhaseMsgStart, direct);
        connect(engine, &MacFileSys::PhaseMsgEnd, this, &ThreadMacFileSys::PhaseMsgEnd, direct);
        connect(engine, &MacFileSys::ResetPixmap, this, &ThreadMacFileSys::ResetPixmap, direct);
        m_bRelaysMade = true;
    }
    // The members are signed and the engine is given unsigned values, so both are converted once
    // for the two branches.
    const auto start = static_cast<uint64_t>(m_nStartSector);
    const auto sectors = static_cast<uint64_t>(m_nSectorCount);
    if (m_bDeep) {
        // Only the deep branch empties the engine's list here; OnInit and SetParameters are common
        // to both.
        engine->CleanList();
        engine->OnInit();
        engine->SetParameters(start, sectors, m_strDevicePath, pApp.m_bImageSource, m_bClassic, m_nSectorMultiplier);
        // Here the signal leaves before the deep flag is raised, while the other engines raise the
        // flag first. A slot connected directly would still see the old flag.
        emit OnStopProcess(1);
        pApp.m_bDeepSearchRunning = 1;
        engine->DeepScan();
    } else {
        engine->OnInit();
        engine->SetParameters(start, sectors, m_strDevicePath, pApp.m_bImageSource, m_bClassic, m_nSectorMultiplier);
        emit OnStopProcess(1);
        engine->StandardScan();
    }
}

void QCDDVDScanThread::Job()
{
    // Cleared before the engine is tested, so the flag is reset even when there is no reader.
    pApp.m_bScanInfoSaved = 0;
    CDFilesys* engine = pApp.m_pCDFileSys;
    if (!engine)
        return;
    // Compares pointers where the other jobs use a flag: a flag set by the first disc would leave
    // the next reader's signals unconnected.
    if (m_pRelayedEngine != engine) {
        // Each scan gets a new reader: its signals are relayed once.
        const auto direct = Qt::DirectConnection;
        connect(engine, &CDFilesys::SetMaxProgressValue, this, &QCDDVDScanThread::SetProgressMaxValueForFile, direct);
        connect(engine, &CDFilesys::SetProgressValue, this, &QCDDVDScanThread::SetProgressValueForSearching, direct);
        connect(engine, &CDFilesys::ProcessInfo, this, &QCDDVDScanThread::ShowProcessInfo, direct);
        connect(engine, &CDFilesys::SetStatusMsg, this, &QCDDVDScanThread::OnSetStatusMsg, direct);
        connect(engine, &CDFilesys::StopProcess, this, &QCDDVDScanThread::OnStopProcess, direct);
        // Remembered only for the comparison above; this method does not delete the reader.
        m_pRelayedEngine = engine;
    }
    // Called once the relays stand, so what the reader emits from its first step on is passed
    // along. There is no quick or deep branch for a disc.
    ReadSelectedDisc(engine);
}
