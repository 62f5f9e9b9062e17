#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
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
    rules.ntfsClusterSizeKnown = m_nNtfsSectorsPerCluster != 0;
    // Deleted FAT files are probed at their first cluster.
    rules.firstDataSector = [this](const tagNTDIR& e) -> long long {
        if (e.bFileSystem != 1 || !(e.bEntryFlags & 0x01) || e.qwStartLocation < 2)
            return 0;
        return m_nStartSector + GetSectorNoForClusterNo(static_cast<long long>(e.qwStartLocation));
    };
    rules.readSector = [this](long long sector, unsigned char* buffer) {
        return ReadSourceSectors(m_nSectorMultiplier, m_bFromImage != 0, sector, 1, buffer, 0);
    };
    rules.signatureCheck = [this](unsigned char* sector, tagNTDIR* entry, long long sectorNumber) {
        if (!m_pRawFileSys)
            return;
        QChar typeName[260] = {};
        int measuring = 0;
        bool exact = false;
        m_carver.CompareFilesList(sector, typeName, 0, &measuring, entry, sectorNumber, 0, &exact);
    };
    const HandOverResult result = HandOverFoundEntry(rules, static_cast<tagNTDIR*>(entryPtr), name);
    if (result.previewDue)
        emit FAT_RunningPreview(result.record, result.name);
}
