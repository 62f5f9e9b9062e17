// The preview extraction of camera-RAW files: the JPEG images a RAW file
// embeds, found and written out.

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const NamedMemoryFile raw(QStringLiteral("IMG_0001.CR2"), data, size);
    ZuderazTalwickApp app;
    app.m_TempFolderPath = app.RunSubfolder(QStringLiteral("RepairedFiles"));
    app.bRepairInProgress = 1;
    jpg_repair(app).ScanCR2(raw.Path());
    return 0;
}
