// The photo repair jobs end to end: the repair of a damaged photo (walk,
// stored tables, rebuild and thumbnails) and the repair with a reference
// photo. An input holding a second image start after an image end,
// FF D9 FF D8, is a reference photo followed by the damaged one; any other
// input is the damaged photo alone.

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int split = bytes.indexOf(QByteArray("\xFF\xD9\xFF\xD8", 4));
    ZuderazTalwickApp app;
    app.m_TempFolderPath = app.RunSubfolder(QStringLiteral("RepairedFiles"));
    app.bRepairInProgress = 1;
    if (split < 0) {
        const NamedMemoryFile photo(QStringLiteral("IMG_0001.jpg"), data, size);
        app.m_CurrentFilePath = photo.Path();
        app.m_CurrentFileName = QStringLiteral("IMG_0001.jpg");
        app.m_CurrentSuffix = QStringLiteral("jpg");
        jpg_repair(app).repairing(app.m_CurrentFilePath);
    } else {
        const size_t cut = static_cast<size_t>(split) + 2;
        const NamedMemoryFile reference(QStringLiteral("reference.jpg"), data, cut);
        const NamedMemoryFile photo(QStringLiteral("IMG_0002.jpg"), data + cut, size - cut);
        app.m_RefFilePath = reference.Path();
        jpg_repair(app).ScanRefFile(reference.Path(), photo.Path());
    }
    return 0;
}
