/*
 * Passes sectors that may hold records of a former NTFS volume to the shared NTFS parser while an
 * exFAT engine scans. The parser reaches back through a small target object, drawing ids from the
 * engine's counter and adding folders and files to the engine's own results.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

namespace {

// The engine as the owner of the former NTFS volume's folders and files.
class ExFatNtfsTarget : public ForeignNtfsTarget
{
public:
    explicit ExFatNtfsTarget(CexFAT& engine) : m_engine(engine) {}
    unsigned long long NextId() override { return m_engine.m_nNextId++; }
    FoundFolderTree& Tree() override { return m_engine.m_tree; }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override { m_engine.AddFilesEntry(entry, name); }

private:
    CexFAT& m_engine;
};

}  // namespace

void CexFAT::TakeNtfsRecords(long long sector, unsigned char* data, size_t available)
{
    // The NTFS object is made on first use and kept in pApp, so later calls find it there.
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    m_ntfsRecords.sectorMultiplier = m_nSectorMultiplier;
    m_ntfsRecords.volumeSectors = m_nTotalSectors;
    ExFatNtfsTarget target(*this);
    NTFileSys::TakeForeignRecords(m_ntfsRecords, target, sector, data, available);
    m_nNtfsRecordCount = m_ntfsRecords.records.size();
}

void CexFAT::FindNTFSSpc()
{
    m_ntfsRecords.FindNTFSSpc();
    m_nNtfsSectorsPerCluster = m_ntfsRecords.sectorsPerCluster;
}
