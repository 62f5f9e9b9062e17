// The HEIC repair: the check for a sound photo, the parse of a damaged one,
// the rebuild from the stored templates and the rebuild with the same bytes
// as the sample.

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/heic/HeicIntegrity.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HeicIntegrity::Intact(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    const NamedMemoryFile photo(QStringLiteral("IMG_0001.HEIC"), data, size);
    ZuderazTalwickApp app;
    app.m_TempFolderPath = app.RunSubfolder(QStringLiteral("RepairedFiles"));
    {
        jpg_repair engine(app);
        engine.CheckingImageType(photo.Path());
        if (engine.Heic(photo.Path()))
            engine.WriteFileData(engine.writeFileWithoutRef(photo.Path()));
    }
    jpg_repair engine(app);
    engine.WriteFileData(engine.writeFileWithRef(photo.Path(), photo.Path()));
    return 0;
}
