#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignExFatDirectories.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsFormerHolders.h"

namespace {

// The NTFS engine as the reader of former FAT directories, which finds a
// former volume kept as a file of its volume along that file's runs.
class NtfsForeignSource : public ForeignFatSource
{
public:
    NtfsForeignSource(NTFileSys& engine, const NtfsFormerHolders& holders) : m_engine(engine), m_holders(holders) {}
    unsigned long long NextId() override { return m_engine.NextFreeId(); }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        return m_engine.ReadVolume(sector, count, buffer);
    }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override { m_engine.AddFilesEntry(entry, name); }
    void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgressValue(maximum); }
    void SetProgressValue(unsigned long value) override { emit m_engine.SetProgressValue(value); }
    long long FormerSectors(size_t volume, long long sector, unsigned long long count) override
    {
        return m_holders.Sectors(volume, sector, count);
    }

private:
    NTFileSys& m_engine;
    const NtfsFormerHolders& m_holders;
};

}  // namespace

void NTFileSys::FindFATSpc()
{
    m_nFatDirCount = m_fatDirs.size();
    const unsigned long long volumeBytes = static_cast<unsigned long long>(m_nVolumeSectors) * SectorBytes();
    m_nFatSectorsPerCluster = m_fatDirs.empty() ? 0 : ::FindFATSpc(m_fatDirs, volumeBytes);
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
    rules.clusterSizeProven = FATSpcProven(m_fatDirs, m_nFatSectorsPerCluster);
    rules.volumes = m_formerVolumes.Fat();
    // The drive record's kind 2 is a FAT32 volume, whose entries carry creation dates.
    rules.creationDates = m_nDriveFsKind == 2;
    rules.entryFlags = 0x05;
    // The result tree makes the "FAT Folders" group as it places the lost folders.
    rules.groupId = Ntfs::kFatFoldersId;
    // The FAT volumes by their numbers, then the exFAT ones.
    std::vector<long long> starts;
    for (const FatBootVolume& volume : rules.volumes)
        starts.push_back(volume.start);
    for (const ExFatBootVolume& volume : m_formerVolumes.ExFat())
        starts.push_back(volume.start);
    const NtfsFormerHolders holders(starts, SectorBytes(), [this](long long sector, unsigned long count, unsigned char* buffer) {
        return ReadVolume(sector, count, buffer);
    });
    NtfsForeignSource source(*this, holders);
    ForeignFatDirectories reader(rules, m_tree, source);
    reader.AddFATFilesAndFolders(m_fatDirs);
    ForeignExFatDirectories(rules, m_tree, source, rules.volumes.size()).AddFilesAndFolders(m_formerVolumes.ExFat());
}

void NTFileSys::ConfirmFormerVolumes()
{
    m_formerVolumes.Confirm(SectorBytes(), [this](long long sector, unsigned char* buffer) {
        return ReadVolume(sector, 1, buffer);
    });
}
