#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/carving/RawDataListAdder.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"

namespace {

// Ids of the folders made for carved files: far above the catalog ids of
// any real volume.
constexpr unsigned long long kFirstRawId = 0xE0000000ull;

}  // namespace

void MacFileSys::MakeCarver()
{
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys;
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = m_bSourceIsImage != 0;
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
    m_nNextRawId = kFirstRawId;
}

void MacFileSys::_SignatureSearch(unsigned long block, long long sector, unsigned char* data, int descriptor,
                                  bool* exact, unsigned long* size)
{
    Q_UNUSED(block)
    // A carved file is saved from its absolute sector, which the hit keeps
    // in place of a cluster number.
    m_carver.SignatureSearch(m_rawHits, static_cast<unsigned long>(sector), sector, data, descriptor, exact, size,
                             sector);
}

std::vector<uint8_t> MacFileSys::ReadAllocationBitmap()
{
    std::vector<uint8_t> bitmap;
    const HfsFork& fork = m_header.allocationFile;
    // A block size that is no power of two, or larger than any volume is
    // made with, comes from a damaged header: no bitmap is read through it.
    if (m_byVolumeKind == 1 || m_nBlockSize == 0 || fork.logicalSize == 0 || (m_nBlockSize & (m_nBlockSize - 1)) != 0
        || m_nBlockSize > (1u << 24))
        return bitmap;
    // One bit per block: the bitmap is never larger than the volume asks.
    const uint64_t blocks = m_nSectorsPerBlock ? std::max(m_nTotalSectors, m_nSourceSectors) / m_nSectorsPerBlock : 0;
    const uint64_t wanted = std::min<uint64_t>(fork.logicalSize, (blocks + 7) / 8);
    std::vector<HfsExtent> runs;
    uint64_t covered = 0;
    for (const HfsExtent& e : fork.extents) {
        if (e.count == 0 || covered >= wanted)
            break;
        runs.push_back(e);
        covered += static_cast<uint64_t>(e.count) * m_nBlockSize;
    }
    if (covered < wanted)
        GetFurtherExtents(6, kDataFork, runs);
    std::vector<uint8_t> block(m_nBlockSize);
    for (const HfsExtent& e : runs) {
        for (uint32_t i = 0; i < e.count && bitmap.size() < wanted && !pApp.m_bStopProcess; ++i) {
            if (!ReadSectors(SectorOfBlock(static_cast<uint64_t>(e.start) + i), static_cast<unsigned long>(m_nSectorsPerBlock),
                             block.data()))
                return {};   // a bitmap with a hole would hide free blocks
            bitmap.insert(bitmap.end(), block.begin(), block.end());
        }
    }
    if (bitmap.size() < wanted)
        return {};
    bitmap.resize(static_cast<size_t>(wanted));
    return bitmap;
}

void MacFileSys::AddRawFilesAndFolders()
{
    // Made-up folders go into the folder tree, carved files through the
    // engine's own hand-over.
    class Target : public RawListTarget
    {
    public:
        explicit Target(MacFileSys& engine) : m_engine(engine) {}
        unsigned long long NextId() override { return m_engine.m_nNextRawId++; }
        void AddRawFolder(unsigned long long id, unsigned long long parentId, const QString& name, bool) override
        {
            m_engine.m_tree.m_folders.Append(NewFolderRecord(id, 0, parentId, {}, 0, name, 5));
        }
        unsigned long FolderKeyCount() const override { return 0; }
        void AddFilesEntry(tagNTDIR* record, const QString& name) override
        {
            QString text = name;
            HandOverFoundEntry(m_engine.FoundEntryRules(), record, text.data());
        }
        void ProcessInfo(const QString& text) override { emit m_engine.ProcessInfo(text); }
        void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgress(maximum); }
        void SetProgressValue(unsigned long value) override { emit m_engine.SetProgress(value); }

    private:
        MacFileSys& m_engine;
    } target(*this);
    RawListRules rules;
    rules.rawDataParent = 2;
    rules.fileSystemCode = 5;
    rules.sectorInCluster = false;
    rules.hfsPhase = true;
    ::AddRawFilesAndFolders(m_rawHits, target, rules);
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
}
