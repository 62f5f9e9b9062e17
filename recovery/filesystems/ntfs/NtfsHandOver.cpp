#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/tagNTDIR.h"

#include <vector>

void NTFileSys::AddFilesEntry(void* entryPtr, QChar* name)
{
    HandOverRules rules;
    rules.rootId = Ntfs::kRootId;
    rules.rootCode = 2;
    rules.sectorMultiplier = m_nSectorMultiplier;
    rules.volumeSectors = m_nVolumeSectors;
    rules.ntfsClusterSizeKnown = m_nSectorsPerCluster != 0;
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    // Deleted photos are probed at their first data sector, which their FILE
    // record names; FAT entries found on the volume at their first cluster.
    // Entries that are not probed skip the photo check altogether.
    const bool fat = entry && entry->bFileSystem == 1;
    const bool deletedRecord = entry && entry->bFileSystem == 2 && (entry->bEntryFlags & EntryFlag::Deleted);
    if (fat || deletedRecord) {
        rules.firstDataSector = [this](const tagNTDIR& e) -> long long {
            if (e.bFileSystem == 1)
                return static_cast<long long>(e.bSectorsPerCluster * e.qwStartLocation + e.qwDataAreaStart)
                       + m_nVolumeStart;
            std::vector<unsigned char> unit(UnitBytes());
            unsigned int offset = 0;
            QMutexLocker locker(&m_recordLock);
            if (!ReadEntryRecord(e, unit.data(), &offset))
                return 0;
            const unsigned long cluster = DataClusterOfRecord(unit.data() + offset);
            return cluster ? static_cast<long long>(cluster) * m_nSectorsPerCluster + m_nVolumeStart : 0;
        };
        rules.readSector = [this](long long sector, unsigned char* buffer) {
            return ReadVolume(sector - m_nVolumeStart, 1, buffer);
        };
        rules.signatureCheck = CarverSignatureCheck(m_carver);
    }
    const HandOverResult result = HandOverFoundEntry(rules, entry, name);
    if (result.previewDue)
        emit NTFS_RunningPreview(result.record, result.name);
}

void NTFileSys::NTFSRunningPreview(void* entry, QString name, long long)
{
    if (RunningPreviewDue(name))
        emit NTFS_RunningPreview(entry, name);
}

unsigned long NTFileSys::DataClusterOfRecord(unsigned char* record)
{
    tagRoffset r{};
    // Locating the data attribute must not change what the engine knows of
    // the attribute list of the record it is reading.
    const unsigned char list = m_bHasAttributeList;
    const bool located = CalculateRoffset(record, &r);
    m_bHasAttributeList = list;
    if (!located || r.bResident || r.wPosition == 0)
        return 0;
    return GetStartCluster(record, &r);
}

unsigned long NTFileSys::DataClusterOfForeignRecord(unsigned char* record)
{
    return pApp.m_pNTFileSys ? pApp.m_pNTFileSys->DataClusterOfRecord(record) : 0;
}
