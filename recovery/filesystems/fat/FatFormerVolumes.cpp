#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/EngineFatSource.h"
#include "recovery/filesystems/common/ForeignExFatDirectories.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"
#include "recovery/filesystems/fat/CDosPartition.h"

void CDosPartition::AddFormerExFatVolumes()
{
    // A former FAT volume met here is read as this volume's own folders.
    if (m_formerVolumes.ExFat().empty() || pApp.m_bStopProcess)
        return;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    emit ProcessInfo(tr("Searching FAT files and folders"));
    ForeignFatRules rules;
    rules.sectorBytes = SectorBytes();
    rules.volumeSectors = m_nTotalSectors;
    rules.entryFlags = 0x05;
    rules.groupId = FolderGroups::kFatFoldersId;
    rules.groupParent = 1;
    EngineFatSource<CDosPartition> source(*this);
    ForeignExFatDirectories(rules, m_tree, source, 0).AddFilesAndFolders(m_formerVolumes.ExFat());
}
