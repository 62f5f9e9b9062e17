// The HFS engine's quick scan over a small volume image, HFS+ and classic
// HFS: volume header or master directory block (and the alternate header),
// B-tree header nodes, the overflow lookups of the two B-tree files, the
// node-size recovery and the catalog walk; then the first pieces of the forks
// of the found files are read through the saver's fork reader, which
// completes them through the overflow tree. HFS_DEEP_SCAN
// selects the deep scan (catalog-node search, block-size inference and,
// without a volume header, the proof of the volume's start by where its
// files' last blocks end). One
// sector, picked by the input's last two bytes, cannot be read: the catalog
// is then walked around it and the leaves beside it asked whose it was.

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/MacForkReader.h"
#include "tests/fuzz/FuzzSupport.h"

#ifndef HFS_DEEP_SCAN
#define HFS_DEEP_SCAN 0
#endif

namespace {

ScanResults* g_results = nullptr;
// Every piece's last byte ends here, so that each read is used whole.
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
    if (size < 2048)
        return 0;
    const MemorySource source(data, size);
    const UnreadableSector unreadable(source.Path(), data, size);
    for (bool classic : {false, true}) {
        g_results->CleanList();
        g_results->OnInit();
        pApp.m_pResultsWindow = g_results;
        pApp.m_bStopProcess = 0;
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bQuickScan = HFS_DEEP_SCAN ? 0 : 1;
        pApp.m_bDeepScan = HFS_DEEP_SCAN ? 1 : 0;
        MacFileSys engine;
        engine.SetParameters(0, size / 512, source.Path(), true, classic, 1);
        if (HFS_DEEP_SCAN)
            engine.DeepScan();
        else if (engine.FillAllStructureTypes())
            engine.GetRootDirHandle();
        int read = 0;
        for (const tagNTDIR* r = pApp.m_pNTDirHead; r && read < kFilesRead; r = r->pNext) {
            if (r->bAttributes & 0x10)
                continue;
            ++read;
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
        engine.CleanList();
    }
    g_results->CleanList();
    return 0;
}
