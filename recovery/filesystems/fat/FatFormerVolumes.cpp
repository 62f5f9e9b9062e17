#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignExFatDirectories.h"
#include "recovery/filesystems/fat/CDosPartition.h"

namespace {

// The FAT engine as the reader of former exFAT volumes.
class FatFormerSource : public ForeignFatSource
{
public:
    explicit FatFormerSource(CDosPartition& engine) : m_engine(engine) {}
    unsigned long long NextId() override { return m_engine.m_nNextId++; }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        return m_engine.ReadSectors(sector, count, buffer, 0);
    }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override { m_engine.AddFilesEntry(entry, name); }
    void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgressValue(maximum); }
    void SetProgressValue(unsigned long value) override { emit m_engine.SetProgressValue(value); }

private:
    CDosPartition& m_engine;
};

}  // namespace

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
    rules.groupId = 0xFFFFFC;
    rules.groupParent = 1;
    FatFormerSource source(*this);
    ForeignExFatDirectories(rules, m_tree, source, 0).AddFilesAndFolders(m_formerVolumes.ExFat());
}
