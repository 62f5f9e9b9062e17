#include "recovery/filesystems/exfat/CexFAT.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"

namespace {

// The exFAT engine as the reader of former FAT folders.
class ExFatForeignSource : public ForeignFatSource
{
public:
    explicit ExFatForeignSource(CexFAT& engine) : m_engine(engine) {}
    unsigned long long NextId() override { return m_engine.m_nNextId++; }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        return m_engine.ReadSectors(sector, count, buffer, 0);
    }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override { m_engine.AddFilesEntry(entry, name); }
    void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgressValue(maximum); }
    void SetProgressValue(unsigned long value) override { emit m_engine.SetProgressValue(value); }

private:
    CexFAT& m_engine;
};

}  // namespace

void CexFAT::FindFATSpc()
{
    const unsigned long long volumeBytes = static_cast<unsigned long long>(std::max<long long>(m_nTotalSectors, 0))
                                           * SectorBytes();
    m_nForeignFATSectorsPerCluster = ::FindFATSpc(m_fatCandidates, volumeBytes);
    m_nFATCandidateCount = m_fatCandidates.size();
}

void CexFAT::AddFATFilesAndFolders()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    ExFatForeignSource source(*this);
    ForeignFatRules rules;
    rules.sectorBytes = SectorBytes();
    rules.volumeSectors = m_nTotalSectors;
    rules.sectorsPerCluster = m_nForeignFATSectorsPerCluster;
    rules.clusterSizeProven = FATSpcProven(m_fatCandidates, m_nForeignFATSectorsPerCluster);
    rules.volumes = m_formerVolumes.Fat();
    rules.creationDates = m_nBootKind == 2;
    rules.entryFlags = 0x01;
    rules.groupId = FolderGroups::kFatFoldersId;
    rules.groupParent = 1;
    ForeignFatDirectories reader(rules, m_tree, source);
    reader.AddFATFilesAndFolders(m_fatCandidates);
}
