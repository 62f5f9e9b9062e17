// The segment walk of the JPEG repair over a damaged photo, as the repair job
// runs it before choosing its tables, and the reading of the bytes a decoder
// takes from it, by which a repair's result row says whether it changed any.

#include "photorepair/engine/HeaderChange.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JpegDecoderBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    const MemorySource source(data, size);
    ZuderazTalwickApp app;
    app.bRepairInProgress = 1;
    jpg_repair engine(app);
    engine.EmptyMemoryAllocation();
    app.m_CurrentFilePath = source.Path();
    app.m_JpegFile = std::fopen(QFile::encodeName(source.Path()).constData(), "rb");
    if (!app.m_JpegFile)
        return 0;
    app.m_CurrentFileSize = jpg_repair::GetFileSize(app.m_JpegFile);
    engine.TraverseExistingJpgFile(source.Path(), app.m_JpegFile, 0);
    std::fclose(app.m_JpegFile);
    app.m_JpegFile = nullptr;
    engine.EmptyMemoryAllocation();
    return 0;
}
