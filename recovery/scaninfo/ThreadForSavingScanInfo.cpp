/*
 * Runs one save or reload per request on a low-priority thread. SetInitialSettings stores the
 * path, the direction and the writer code, then starts the thread; run() hands over to RunSave or
 * RunReload. RunSave picks a writer by that code, and BeginFile and WriteNodes are the steps for
 * preparing the file and storing the list of found entries. Progress, the current drive and the
 * outcome are shared with the rest of the program through pApp.
 */
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/DiskManager/VolumeFragments.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/WipeText.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <QMutexLocker>

#include <cstring>

using namespace ScanInfoFormat;

ThreadForSavingScanInfo::ThreadForSavingScanInfo(QObject* parent, ResultsSink* sink) : QThread(parent), m_pSink(sink)
{
    pApp.m_bStopProcess = 0;
}

ThreadForSavingScanInfo::~ThreadForSavingScanInfo()
{
    m_condition.wakeAll();
    // The job uses this object's members, so it must have ended before they are destroyed.
    wait();
    WipeText(m_strPassword);
    // The current drive may point at the record inside this object, which is about to disappear.
    if (pApp.m_pCurrentDrive == &m_drive)
        pApp.m_pCurrentDrive = nullptr;
    ForgetVolumeRecord(&m_drive);
}

bool ThreadForSavingScanInfo::SetInitialSettings(const QChar* path, bool save, unsigned int requestId)
{
    QMutexLocker locker(&m_mutex);
    int units = 0;
    // Counts one unit past the limit at most: a path of 300 units stops at 256, which is enough to
    // refuse it.
    while (path && path[units] != QChar(0) && units <= static_cast<int>(kMaxNameUnits))
        ++units;
    // A longer path would name another file once cut: refused, not cut.
    if (units > static_cast<int>(kMaxNameUnits) || units == 0)
        return false;
    m_bSave = save;
    m_nRequestId = requestId;
    // The thread reads the path later, so it keeps its own copy instead of the caller's pointer.
    m_strPath = QString(path, units);
    if (save) {
        const tagDriveInfo* drive = pApp.m_pCurrentDrive;
        unsigned char code = drive ? drive->bFileSystem : 0xFF;
        // In this edition the kind of source can override the file system: CD mode is tested
        // first, then the listed disk types, which count only for a record with no parent.
        if (pApp.m_nEdition == 32) {
            if (pApp.m_bCDMode)
                code = 5;
            else if (drive && drive->dwParentId == 0
                     && (drive->dwDiskType == 1 || drive->dwDiskType == 5 || drive->dwDiskType == 8
                         || drive->dwDiskType == 9))
                code = 2;
        }
        // A plain HFS volume is scanned by the HFS+ engine, so its writer keeps it.
        if (code == 1)
            code = 0;
        m_nWriterCode = code;
    }
    if (isRunning()) {
        pApp.m_bStopProcess = 1;
        m_condition.wakeAll();
        return false;
    }
    start(QThread::LowPriority);
    return true;
}

void ThreadForSavingScanInfo::run()
{
    // Held for the whole job, so the stored request cannot change under it.
    QMutexLocker locker(&m_mutex);
    pApp.m_bThreadBusy = 1;
    if (m_bSave)
        RunSave();
    else
        RunReload();
    pApp.m_bThreadBusy = 0;
    pApp.m_bStopProcess = 0;
}

void ThreadForSavingScanInfo::RunSave()
{
    emit SaveScanMaxProgressValue(static_cast<unsigned long>(pApp.m_nEntriesFound));
    pApp.m_nProgressCount = 1;
    emit SaveScanProgressValue(1);
    bool saved = false;
    switch (m_nWriterCode) {
    case kEngineHfsPlus: saved = SaveScanInformationMac(); break;
    case kEngineFat: saved = SaveScanInformation(); break;
    case kEngineExFat: saved = SaveScanInformationEXFAT(); break;
    case kEngineNtfs: saved = SaveScanInformationNT(); break;
    case kEngineApfs: saved = SaveScanInformationAPFS(); break;
    case kEngineT2M1: saved = SaveScanInformationT2M1(); break;
    default:
        // No writer serves this source (an optical disc): nothing is saved,
        // and the window reports that from m_bScanInfoSaved.
        break;
    }
    // Set before the closing signal, so that a receiver can read it. A save that failed without a
    // stop request still ends in CompleteProcess.
    pApp.m_bScanInfoSaved = saved ? 1 : 0;
    if (pApp.m_bStopProcess)
        emit AbortProcess(m_nRequestId);
    else
        emit CompleteProcess(m_nRequestId);
}

bool ThreadForSavingScanInfo::BeginFile(ScanInfoWriter& writer, tagScanInfoHeader& header,
                                        tagScanInfoDetails& details, unsigned char engine)
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    // The drive is tested first, so a missing one does not truncate an existing file.
    if (!drive || !writer.Open()) {
        emit ScanFileStatus(tr("Invalid Handle"));
        return false;
    }
    const quint32 entries = engine == kEngineHfsPlus || engine == kEngineExFat
                                ? static_cast<quint32>(pApp.m_nEntriesFound)
                                : static_cast<quint32>(pApp.m_nFilesFound + pApp.m_nFoldersFound);
    // Fills the two structures in memory only; writing them is left to the caller, who can add
    // engine fields before that.
    FillCommonFields(header, details, *drive, engine, entries);
    return true;
}

void ThreadForSavingScanInfo::WriteNodes(ScanInfoWriter& writer)
{
    pApp.m_nProgressCount = 1;
    for (const tagNTDIR* e = pApp.m_pNTDirHead; e && !writer.Failed(); e = e->pNext) {
        if (IsStoredEntry(*e))
            writer.WriteNode(*e);
        // Skipped entries count too. The first entry gives 2, so 120 entries signal at 2, 50 and
        // 100.
        const unsigned long long count = ++pApp.m_nProgressCount;
        if (count == 2 || count % 50 == 0)
            emit SaveScanProgressValue(static_cast<unsigned long>(count));
    }
}
