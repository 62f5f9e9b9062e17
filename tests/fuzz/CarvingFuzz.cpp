// Signature carving of one sector: the shipped signature records pick the
// detector (pictures, camera-RAW files, archives and the grown types), which
// measures the file from the source.

#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    pApp.m_nEdition = 16;
    pApp.m_strHeaderFilePath = ShippedHeaderFile();
    pApp.CreateList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemorySource source(data, size);
    pApp.m_strSourcePath = source.Path();
    pApp.m_bStopProcess = 0;
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
    pApp.m_strCarvingName.clear();

    RawFileSys detectors;
    SignatureCarver carver;
    // The last input bit picks 4096-byte sectors.
    carver.m_nSectorMultiplier = size > 0 && (data[size - 1] & 1) ? 8 : 1;
    detectors.SetPhysicalSectorSize(carver.m_nSectorMultiplier, false);
    carver.m_pRawFileSys = &detectors;
    carver.m_bFromImage = true;

    std::vector<unsigned char> sector(carver.SectorBytes(), 0);
    std::memcpy(sector.data(), data, std::min(size, sector.size()));
    alignas(8) tagNTDIR record{};
    alignas(8) tagExtentInfo extent{};
    record.pCarveExtra = &extent;
    QChar typeName[256] = {};
    bool exact = false;
    int measuring = 0;
    carver.CompareFilesList(sector.data(), typeName, 0, &measuring, &record, 0, 0, &exact);
    return 0;
}
