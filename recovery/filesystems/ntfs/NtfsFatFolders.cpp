#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

void NTFileSys::FindFATSpc()
{
    m_nFatDirCount = m_fatDirs.count;
    const unsigned long long volumeBytes = static_cast<unsigned long long>(m_nVolumeSectors) * SectorBytes();
    m_nFatSectorsPerCluster = m_fatDirs.head ? FatSectorsPerClusterOf(m_fatDirs, volumeBytes) : 0;
}

void NTFileSys::AddFATFilesAndFolders()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    SetPhase(tr("Phase 4 of 5"), 5);
    emit ProcessInfo(tr("Searching FAT files and folders"));
    ForeignFatRules rules;
    rules.sectorBytes = SectorBytes();
    rules.volumeSectors = m_nVolumeSectors;
    rules.sectorsPerCluster = m_nFatSectorsPerCluster;
    // The drive record's kind 2 is a FAT32 volume, whose entries carry creation dates.
    rules.fat32Dates = m_nDriveFsKind == 2;
    rules.groupId = Ntfs::kFatFoldersId;
    rules.nextId = [this] { return NextFreeId(); };
    rules.readSectors = [this](long long sector, unsigned int count, unsigned char* buffer) {
        return ReadVolume(sector, count, buffer);
    };
    rules.addFilesEntry = [this](tagNTDIR* entry, QChar* name) { AddFilesEntry(entry, name); };
    rules.setMaxProgress = [this](unsigned long value) { emit SetMaxProgressValue(value); };
    rules.setProgress = [this](unsigned long value) { emit SetProgressValue(value); };
    rules.stopped = [] { return pApp.m_bStopProcess != 0; };
    ForeignFatDirectories reader(rules, m_tree);
    reader.AddFATFilesAndFolders(m_fatDirs);
}
