/*
 * Adds to an HFS scan's folder tree what other file systems left on the same source: FAT and exFAT
 * folders in one pass, NTFS records as sectors holding them are handed in. The parsing is left to
 * shared readers; small adapters lend them the engine's ids, progress signals, sector reading and
 * hand-over of found entries. Both adapters draw ids from m_nNextForeignId, so FAT and NTFS finds
 * are numbered in one sequence.
 */
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignExFatDirectories.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"

void MacFileSys::AddFATFilesAndFolders()
{
    // Leaving here, before anything is assigned, keeps the current results window and cluster size
    // when there is nothing to read or the user has stopped.
    if ((m_fatCandidates.empty() && m_formerVolumes.Fat().empty() && m_formerVolumes.ExFat().empty())
        || pApp.m_bStopProcess)
        return;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // The larger count is used because the source can reach past the recorded end of the HFS
    // volume.
    const uint64_t sectors = std::max(m_nTotalSectors, m_nSourceSectors);
    m_nForeignFATSectorsPerCluster = ::FindFATSpc(m_fatCandidates, sectors * SectorBytes());
    emit ProcessInfo(tr("Searching FAT files and folders"));
    // The engine as the reader of former FAT folders.
    class Source : public ForeignFatSource
    {
    public:
        explicit Source(MacFileSys& engine) : m_engine(engine) {}
        unsigned long long NextId() override { return m_engine.m_nNextForeignId++; }
        bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
        {
            // The reader's sector numbers are relative to the volume, so its start is added here;
            // a negative one is refused, as it would land ahead of the volume.
            return sector >= 0
                   && m_engine.ReadSectors(static_cast<long long>(m_engine.m_nStartSector) + sector, count, buffer);
        }
        void AddFilesEntry(tagNTDIR* entry, QChar* name) override
        {
            HandOverFoundEntry(m_engine.FoundEntryRules(), entry, name);
        }
        void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgress(maximum); }
        void SetProgressValue(unsigned long value) override { emit m_engine.SetProgress(value); }

    private:
        MacFileSys& m_engine;
    } source(*this);
    ForeignFatRules rules;
    rules.sectorBytes = SectorBytes();
    rules.volumeSectors = static_cast<long long>(sectors);
    rules.sectorsPerCluster = m_nForeignFATSectorsPerCluster;
    rules.clusterSizeProven = FATSpcProven(m_fatCandidates, m_nForeignFATSectorsPerCluster);
    rules.entryFlags = 0x05;
    rules.groupId = FolderGroups::kFatFoldersId;
    rules.groupParent = 2;
    rules.volumes = m_formerVolumes.Fat();
    ForeignFatDirectories reader(rules, m_tree, source);
    reader.AddFATFilesAndFolders(m_fatCandidates);
    ForeignExFatDirectories(rules, m_tree, source, rules.volumes.size()).AddFilesAndFolders(m_formerVolumes.ExFat());
}

class MacFileSys::ForeignNtfsHandOver : public ForeignNtfsTarget
{
public:
    explicit ForeignNtfsHandOver(MacFileSys& engine) : m_engine(engine) {}
    unsigned long long NextId() override { return m_engine.m_nNextForeignId++; }
    FoundFolderTree& Tree() override { return m_engine.m_tree; }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override
    {
        HandOverFoundEntry(m_engine.FoundEntryRules(), entry, name);
    }

private:
    MacFileSys& m_engine;
};

void MacFileSys::TakeNtfsRecords(long long sector, unsigned char* data, size_t available)
{
    const ForeignNtfsRecordReader reader = NtfsRecordReader();
    if (!reader)
        return;
    // Set again on each call, because AdoptFormatSectors can change both the multiplier and the
    // sector counts.
    m_ntfsRecords.sectorMultiplier = m_nSectorMultiplier;
    m_ntfsRecords.volumeSectors = static_cast<long long>(std::max(m_nTotalSectors, m_nSourceSectors));
    ForeignNtfsHandOver target(*this);
    reader(m_ntfsRecords, target, sector, data, available);
}
