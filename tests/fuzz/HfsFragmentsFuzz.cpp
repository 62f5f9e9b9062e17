// HFS+ B-tree nodes met by the FAT, exFAT and NTFS deep scans in a volume's
// free space: every sector of the input goes through the node collector
// (journal window, node reads before the sector, catalog and extents leaf
// tests, fragment merging), then the HFS+ engine infers the block size from
// the fragments' file records, walks them into a folder list and found
// entries, and the first pieces of the found files' forks are read through
// the saver's fork reader.

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FolderRecords.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filesystems/common/HfsFragmentCollector.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/MacForkReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

ScanResults* g_results = nullptr;
volatile unsigned char g_sink = 0;

constexpr int kFilesRead = 32;
constexpr int kPiecesRead = 2;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    g_results = new ScanResults;
    pApp.m_nEdition = 16;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4096)
        return 0;
    const MemorySource source(data, size);
    g_results->CleanList();
    g_results->OnInit();
    pApp.m_pResultsWindow = g_results;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bDeepScan = 1;
    pApp.m_strSourcePath = source.Path();

    const uint64_t sectors = size / 512;
    HfsFragmentCollector found;
    found.Reset(512, 0, sectors, 8);
    const auto read = [&](uint64_t sector, uint32_t count, unsigned char* buffer) {
        return _ReadDisk(1, source.Path(), static_cast<long long>(sector), buffer, count * 512, 0) > 0;
    };
    for (uint64_t s = 0; s < sectors; ++s)
        found.TakeSector(s, data + s * 512, read);

    FolderList folders;
    MacFileSys engine;
    MacFileSys::ForeignVolume volume;
    volume.sectorCount = sectors;
    volume.fromImage = true;
    MacFileSys::ForeignTarget target;
    target.rootId = 1;
    target.addFolder = [&](MyNTDirList* folder) { folders.Append(folder); };
    target.addFile = [](tagNTDIR* entry, QChar* name) {
        HandOverFoundEntry(HandOverRules(), entry, name);
    };
    engine.RecoverForeignCatalog(found, volume, target);

    int files = 0;
    for (const tagNTDIR* r = pApp.m_pNTDirHead; r && files < kFilesRead; r = r->pNext) {
        if (r->bAttributes & 0x10)
            continue;
        ++files;
        const int64_t dataSize = r->llFileSize;
        for (unsigned char fork : {0x00, 0xFF}) {
            MacForkReader reader(engine, r->qwEntryId, dataSize > 0 ? static_cast<uint64_t>(dataSize) : 0,
                                 r->pHfsExtra, fork);
            const unsigned char* piece = nullptr;
            size_t length = 0;
            unsigned char last = 0;
            for (int n = 0; n < kPiecesRead && reader.Next(&piece, &length); ++n)
                last ^= length ? piece[length - 1] : 0;
            g_sink = g_sink ^ last;
        }
    }
    folders.Free();
    engine.CleanList();
    g_results->CleanList();
    return 0;
}
