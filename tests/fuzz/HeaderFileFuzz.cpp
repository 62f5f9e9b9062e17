// The reader of HeaderFile.cfg (the signature records) and the lookup
// indexes made from what it read.

#include "recovery/core/GlobalApp.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemorySource source(data, size);
    pApp.m_strHeaderFilePath = source.Path();
    // Both editions: the photo edition keeps only some groups.
    pApp.m_nEdition = size > 0 && (data[0] & 1) ? 32 : 16;
    pApp.CreateList();
    return 0;
}
