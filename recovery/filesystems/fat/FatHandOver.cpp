/*
 * Builds the rules for handing a found file entry to the results, then emits the preview signal
 * when the result asks for it. The firstDataSector callback turns an entry into the absolute disk
 * sector of its first data, or 0 when there is none to probe, and readSector reads one sector by
 * the same absolute numbering.
 */
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/tagNTDIR.h"

void CDosPartition::AddFilesEntry(void* entryPtr, QChar* name)
{
    HandOverRules rules;
    rules.rootId = 1;
    rules.rootCode = 1;
    rules.sectorMultiplier = m_nSectorMultiplier;
    rules.volumeSectors = m_nTotalSectors;
    // TakeNtfsRecord sets this size once a file's length matches its clusters; until then 0 stands
    // for unknown.
    rules.ntfsClusterSizeKnown = m_nNtfsSectorsPerCluster != 0;
    const AbsoluteSectorRead read = [this](long long sector, unsigned long count, unsigned char* buffer) {
        return ReadSourceSectors(m_nSectorMultiplier, m_bFromImage != 0, sector, count, buffer, 0);
    };
    // Deleted FAT files are probed at their first cluster, NTFS records met
    // by the deep scan at the first cluster their FILE record names.
    rules.firstDataSector = [this, read](const tagNTDIR& e) -> long long {
        if (e.bFileSystem == 2)
            return ForeignNtfsDataSector(e, m_nSectorMultiplier, m_nNtfsSectorsPerCluster, m_nStartSector, read);
        // Files of a former exFAT volume carry its geometry.
        if (FormerFatEntry(e))
            return e.bSectorsPerCluster == 0 ? 0
                                             : static_cast<long long>(e.bSectorsPerCluster * e.qwStartLocation
                                                                      + e.qwDataAreaStart)
                                                   + m_nStartSector;
        // Live files (flag 0x01 clear) are not probed, and cluster numbers below 2 name no data.
        if (e.bFileSystem != 1 || !(e.bEntryFlags & 0x01) || e.qwStartLocation < 2)
            return 0;
        // GetSectorNoForClusterNo counts from the volume start, while `read` expects disk sectors,
        // hence the added start sector.
        return m_nStartSector + GetSectorNoForClusterNo(static_cast<long long>(e.qwStartLocation));
    };
    rules.readSector = [read](long long sector, unsigned char* buffer) { return read(sector, 1, buffer); };
    rules.signatureCheck = CarverSignatureCheck(m_carver);
    const HandOverResult result = HandOverFoundEntry(rules, static_cast<tagNTDIR*>(entryPtr), name);
    if (result.previewDue)
        emit FAT_RunningPreview(result.record, result.name);
}
