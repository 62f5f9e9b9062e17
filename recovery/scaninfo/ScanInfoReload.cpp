// Reading a saved scan back into the results window.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "platform/disk/DeviceIdentity.h"
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scaninfo/ScanInfoDriveCheck.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoVolumeCheck.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace ScanInfoFormat;

namespace {

// An engine object made on this worker belongs to the GUI thread like the
// ones the pages make.
template <class Engine>
Engine* EngineObject(Engine*& slot)
{
    if (!slot) {
        slot = new Engine;
        if (QCoreApplication::instance())
            slot->moveToThread(QCoreApplication::instance()->thread());
    }
    return slot;
}

// The per-entry file-system code of the nodes of an engine's file.
unsigned int EntryCode(quint8 engine)
{
    switch (engine) {
    case kEngineHfsPlus: return 5;
    case kEngineFat: return 1;
    case kEngineExFat: return 3;
    case kEngineNtfs: return 2;
    case kEngineApfs: return 6;
    case kEngineT2M1: return 7;
    default: return 0;
    }
}

}  // namespace

bool ThreadForSavingScanInfo::GetConnectedDeviceInfo(ScanInfoReader& reader)
{
    const RecordedVolume volume(reader);
    m_lastSourceFound = FindScannedSource(reader.Drive(), volume, &m_strFoundSource);
    if (m_lastSourceFound == SourceFound::Found)
        return true;
    m_strFoundSource.clear();
    pApp.m_strDriveHint.clear();
    const QString name = DriveHintName(reader.Drive());
    if (!name.isEmpty()) {
        pApp.m_strDriveHint = name;
        emit HintOfDrive(name);
    }
    return false;
}

bool ThreadForSavingScanInfo::OpenChecked(QFile& file, ScanInfoReader*& reader)
{
    reader = nullptr;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto checked = std::make_unique<ScanInfoReader>(file);
    // The whole layout is checked here, before anything of the shown result
    // is given up for it.
    if (!checked->ReadHeader(ScanInfoIdentity()) || !checked->ReadDriveAndDetails()
        || checked->Details().wKind != kKindScanInfo || !checked->MapEngineLists())
        return false;
    reader = checked.release();
    return true;
}

bool ThreadForSavingScanInfo::AsksForPassword(QString path)
{
    QFile file(path);
    ScanInfoReader* raw = nullptr;
    const bool valid = OpenChecked(file, raw);
    std::unique_ptr<ScanInfoReader> reader(raw);
    return valid && reader->Engine() == kEngineApfs && QAPFS::SoftwareEncrypted(reader->Drive());
}

void ThreadForSavingScanInfo::SetPassword(const QString& password)
{
    WipeText(m_strPassword);
    m_strPassword = password;
}

bool ThreadForSavingScanInfo::CheckIfDriveConnected(QString path)
{
    QFile file(path);
    ScanInfoReader* raw = nullptr;
    const bool valid = OpenChecked(file, raw);
    std::unique_ptr<ScanInfoReader> reader(raw);
    if (!valid) {
        // A file that cannot be read is no scan either.
        emit NotValidFile();
        return false;
    }
    return GetConnectedDeviceInfo(*reader);
}

void ThreadForSavingScanInfo::OpenDriveUsingScan()
{
    pApp.m_nFilesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nBytesFound = 0;
    pApp.m_nEntriesFound = 0;
    pApp.m_pCurrentDrive = nullptr;
    // The engines are emptied in place: windows and threads keep pointers
    // to them, so they are not replaced.
    if (pApp.m_pDosPartition)
        pApp.m_pDosPartition->CleanUp();
    if (pApp.m_pNTFileSys)
        pApp.m_pNTFileSys->CleanUp();
    if (pApp.m_pExFAT)
        pApp.m_pExFAT->CleanUp();
    if (pApp.m_pAPFSEngine)
        pApp.m_pAPFSEngine->CleanUp();
    if (pApp.m_pT2M1ChipEngine)
        pApp.m_pT2M1ChipEngine->CleanUp();
}

void ThreadForSavingScanInfo::RunReload()
{
    if (!CheckIfDriveConnected(m_strPath))
        return;
    OpenDriveUsingScan();
    pApp.m_bScanInfoSaved = 1;
    pApp.m_bScanInfoLoaded = 1;
    pApp.m_bScanFailed = 0;
    CreateTreeUsingScanInformation(m_strPath);
    WipeText(m_strPassword);
    emit HideMacFileSysWidget(pApp.GetSizeString(static_cast<long long>(pApp.m_nBytesFound),
                                                 static_cast<unsigned long>(pApp.m_nFilesFound),
                                                 static_cast<unsigned long>(pApp.m_nFoldersFound)));
    emit SetExpandedTree();
    emit ShowRootChildItems(!pApp.m_bStopProcess);
}

bool ThreadForSavingScanInfo::CreateTreeUsingScanInformation(QString path)
{
    pApp.m_nProgressCount = 0;
    QFile file(path);
    ScanInfoReader* raw = nullptr;
    const bool valid = OpenChecked(file, raw);
    std::unique_ptr<ScanInfoReader> reader(raw);
    if (!valid)
        return false;

    std::memcpy(&m_drive, &reader->Drive(), sizeof m_drive);
    // The drive is looked for again: it may have gone, or come under another
    // name, since the window asked.
    if (!GetConnectedDeviceInfo(*reader))
        return false;
    reader->SeekTo(ScanInfoBlock{reader->nodesAt, 0, 0});
    const QString source = m_strFoundSource;
    // The record names the device as it was named when the scan was saved,
    // a name that may be another disk's now, or no disk's: the volume is
    // read, and saved from, under the name it was found by.
    if (source != DevicePathOf(&m_drive))
        m_drive.dwDevicePathLength = PutUtf16(m_drive.wszDevicePath, 64, source);
    pApp.m_pCurrentDrive = &m_drive;
    // A volume found in a file in fragments reads through them, or nothing.
    TakeVolumeFragmentsFor(&m_drive);
    m_strSource = source;
    m_strSourceIdentity = DeviceIdentity::Of(DeviceNames::Resolve(source));

    bool restored = true;
    switch (reader->Engine()) {
    case kEngineHfsPlus:
        EngineObject(pApp.m_pMacFileSys);
        restored = RestoreHfs(*reader);
        break;
    case kEngineFat:
        EngineObject(pApp.m_pDosPartition);
        restored = RestoreFat(*reader);
        break;
    case kEngineExFat:
        EngineObject(pApp.m_pExFAT);
        restored = RestoreExFat(*reader);
        break;
    case kEngineNtfs:
        // Only a file that names its MFT, its records or the NTFS state.
        if (reader->Field64(139) != 0 || reader->Field32(20) != 0 || reader->Field8(88) == 7) {
            EngineObject(pApp.m_pNTFileSys);
            restored = RestoreNtfs(*reader);
        }
        break;
    case kEngineApfs:
        EngineObject(pApp.m_pAPFSEngine);
        restored = RestoreApfs(*reader);
        break;
    case kEngineT2M1:
        EngineObject(pApp.m_pT2M1ChipEngine);
        restored = RestoreT2M1(*reader);
        break;
    default:
        // No engine of this build reads the file's engine code: the nodes
        // are read and passed over.
        break;
    }
    // The source is read where the drive list (or the image file) says it
    // is now, not where the file says it was.
    pApp.m_strSourcePath = source;
    pApp.m_strSaveSourcePath = source;
    if (!restored)
        return false;
    BuildTree(*reader);
    return true;
}

void ThreadForSavingScanInfo::BuildTree(ScanInfoReader& reader)
{
    const QString progressText = QLatin1Char(' ') + tr("Entries Found");
    const unsigned int code = EntryCode(reader.Engine());
    const bool known = code != 0 && m_pSink;
    const unsigned long maximum = reader.Header().dwEntryCount;
    const bool pidNotices = code == 1 && pApp.m_nEdition == 32 && !pApp.m_bCDMode && m_drive.dwParentId == 0
                            && (m_drive.dwDiskType == 1 || m_drive.dwDiskType == 5 || m_drive.dwDiskType == 8
                                || m_drive.dwDiskType == 9);
    m_nPidSignals = 0;
    // The entries of a classic HFS volume keep local times; files saved
    // before they were marked so carry no mark.
    const bool classicHfs =
        reader.Engine() == kEngineHfsPlus && pApp.m_pMacFileSys && pApp.m_pMacFileSys->m_byVolumeKind == 1;
    auto node = std::make_unique<ScanInfoNode>();
    while (!pApp.m_bStopProcess && reader.NextNode(*node)) {
        tagNTDIR& r = node->record;
        if (!known)
            continue;
        if (classicHfs && r.bFileSystem == 5)
            r.bEntryFlags |= EntryFlag::LocalClock;
        QChar* name = reinterpret_cast<QChar*>(node->name);
        if (r.bAttributes & 0x10) {
            if (!pApp.m_pNTDirHead) {
                emit SetMaxProgressValue(maximum);
                pApp.m_nProgressCount = 1;
                emit SetProgressValue(1);
                // The stored root stands first; the files stored before the
                // first folder hang under it, so the root and its tree item
                // are made here at once: making the root item later would
                // start the list again without them.
                ++pApp.m_nEntriesFound;
                pApp.m_nFoldersFound = 1;
                m_pSink->AddDirTreeRootItem(code);
                emit SetStatusMsg(false);
            } else {
                ++pApp.m_nEntriesFound;
                ++pApp.m_nFoldersFound;
                m_pSink->SetDirToTree(&r, name, code);
            }
        } else if (r.bAttributes != 0 && pApp.m_pNTDirHead) {
            ++pApp.m_nFilesFound;
            ++pApp.m_nEntriesFound;
            pApp.m_nBytesFound += static_cast<unsigned long long>(r.llFileSize);
            // The blocks read for this node go to the record the sink makes.
            if (node->hasFork) {
                r.pHfsExtra = static_cast<HFSCatalogInfo*>(std::malloc(sizeof(HFSCatalogInfo)));
                if (r.pHfsExtra)
                    std::memcpy(r.pHfsExtra, &node->fork, sizeof node->fork);
            }
            // A carved file's places, or the thumbnails the scan located in
            // a deleted or foreign photo.
            static const tagExtentInfo kNone{};
            if (node->hasLocation && std::memcmp(&node->location, &kNone, sizeof kNone) != 0) {
                r.pCarveExtra = static_cast<tagExtentInfo*>(std::malloc(sizeof(tagExtentInfo)));
                if (r.pCarveExtra)
                    std::memcpy(r.pCarveExtra, &node->location, sizeof node->location);
            }
            m_pSink->SetDirToTree(&r, name, code);
        }
        if (pApp.m_nEntriesFound % 100 == 0) {
            emit ProcessInfo(QString::number(pApp.m_nEntriesFound) + progressText);
            emit SetProgressValue(static_cast<unsigned long>(pApp.m_nProgressCount));
            emit SetStatusMsg(false);
        }
        ++pApp.m_nProgressCount;
        if (pidNotices) {
            if (m_nPidSignals < 101 || m_nPidSignals % 2048 == 0)
                emit FileFoundForPID();
            ++m_nPidSignals;
        }
    }
    if (pidNotices)
        emit FileFoundForPID();
}
