// The NTFS FILE-record parsers on one record: stride repair, names, hard
// links, parent, times, sizes, the names of alternate data streams, the data or index attribute, every run-list
// decoder, the attribute list and its extension records, the unnamed data's
// runs as the lost-volume search reads them; then the same bytes as LZNT1 data. An input of 4096 bytes or more is a 4096-byte record, a
// shorter one a 1024-byte record padded with zeros.

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/Lznt1.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsFileAtCluster.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The parsers repair the stride ends in place: each call gets a fresh copy.
struct Record
{
    Record(const uint8_t* data, size_t size, size_t bytes) : original(bytes, 0)
    {
        std::memcpy(original.data(), data, size < bytes ? size : bytes);
    }
    unsigned char* Fresh()
    {
        copy = original;
        return copy.data();
    }
    std::vector<unsigned char> original;
    std::vector<unsigned char> copy;
};

void FreeRunBuffer()
{
    std::free(pApp.m_pMftRunBuffer);
    pApp.m_pMftRunBuffer = nullptr;
    pApp.m_nMftRunBufferSize = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 48)
        return 0;
    const size_t bytes = size >= 4096 ? 4096 : 1024;
    Record record(data, size, bytes);

    NTFileSys engine;
    // No source: reads of extension records or list clusters fail plainly.
    pApp.m_strSourcePath.clear();
    engine.m_bFromImage = 1;
    engine.m_nSectorMultiplier = bytes == 4096 ? 8 : 1;
    engine.m_nRecordBytes = static_cast<unsigned int>(bytes);
    // One cluster is one record: the non-resident list reader reads whole clusters of the input.
    engine.m_nSectorsPerCluster = bytes == 4096 ? 1 : 2;
    // A small volume: the run tables are bounded by its clusters.
    engine.m_nVolumeSectors = 8192;
    engine.m_bHasAttributeList = 1;

    std::free(engine.GetLFN(record.Fresh()));
    std::free(engine.GetShortFileName(record.Fresh()));
    unsigned long parent = 0;
    engine.GetParentId(record.Fresh(), &parent);
    unsigned long ch = 0, cl = 0, mh = 0, ml = 0;
    engine.FindDateTimeBytes(record.Fresh(), &ch, &cl, &mh, &ml);
    long long size64 = 0;
    engine.GetSizeOfDeletedMetaData(record.Fresh(), &size64, 0);
    engine.GetSizeOfDeletedMetaData(record.Fresh(), &size64, 1);
    engine.GetSizeInSpecialCase(record.Fresh(), &size64);
    engine.RecordStreamNames(record.Fresh());
    QString name;
    std::vector<NtfsLink> links;
    engine.RecordNameAndParent(record.Fresh(), &name, &parent, &links);
    engine.HardLinks(record.Fresh(), parent, name, links);
    FreeChain(engine.FindFileRefrenceOfBreakMft(record.Fresh()));
    FreeChain(engine.FindFileRefrenceOfNonResidentBreakMft(record.Fresh(), 1));

    for (int directory = 0; directory < 2; ++directory) {
        tagRoffset roffset{};
        unsigned char* rec = record.Fresh();
        const bool found = directory ? engine.CalculateRoffsetOfDir(rec, &roffset) : engine.CalculateRoffset(rec, &roffset);
        if (!found)
            continue;
        engine.GetStartCluster(rec, &roffset);
        unsigned long first = 0;
        engine.GetNumberOfClustersInMFT(rec, &roffset, &first);
        engine.GetSizeFromRunInfo(rec, &size64, &roffset);
        unsigned long count = 0;
        tagRunTotals totals{};
        engine.InterpretFat(rec, &roffset, &count, false, &totals);
        engine.InterpretFat(rec, &roffset, &count, true, &totals);
        FreeRunBuffer();
        engine.InterpretFatPreview(nullptr, rec, &roffset, &count, false, &totals);
        unsigned long sectors = 0;
        FreeChain(engine.InterpretFatReturnList(record.Fresh(), &roffset, &sectors));
        engine.InterpretFatForCompressed(rec, &roffset, &count, false, &totals);
        engine.InterpretFatForCompressed(rec, &roffset, &count, true, &totals);
        FreeRunBuffer();
    }

    bool inUse = false;
    uint64_t initialized = 0;
    UnnamedDataRuns(record.Fresh(), static_cast<uint32_t>(bytes), &inUse, &initialized);

    // The bytes as compressed data of one compression unit.
    std::vector<unsigned char> out(16 * 4096);
    unsigned long outLength = static_cast<unsigned long>(out.size());
    NTFileSys::NTFSDecompress(out.data(), &outLength, const_cast<unsigned char*>(data),
                              static_cast<unsigned long>(size));
    return 0;
}
