// The carving detectors that walk a file's own structure to its end: tape
// archives member by member, 7-Zip by its start header, bzip2 by the magic
// numbers of its blocks and streams, SQLite by its header; each measures the
// input from its first sector.

#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemorySource source(data, size);
    pApp.m_bStopProcess = 0;
    RawFileSys detectors;
    // The last input bit picks 4096-byte sectors.
    detectors.SetPhysicalSectorSize(size > 0 && (data[size - 1] & 1) ? 8 : 1, false);
    for (int detector = 0; detector < 4; ++detector) {
        alignas(8) tagNTDIR record{};
        alignas(8) tagExtentInfo extent{};
        record.pCarveExtra = &extent;
        bool exact = false;
        switch (detector) {
        case 0: detectors.TAR(&record, source.Path(), 0, &exact); break;
        case 1: detectors.SevenZip(&record, source.Path(), 0, 10240, &exact); break;
        case 2: detectors.BZip2(&record, source.Path(), 0, 10240, &exact); break;
        default: detectors.SQLite(&record, source.Path(), 0, &exact); break;
        }
    }
    return 0;
}
