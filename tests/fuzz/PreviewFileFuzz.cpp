// The preview of an extracted file: its bytes decoded as the picture or text
// its name says, scaled into the preview window; and the found name made safe
// for the preview folder.

#include "recovery/preview/ExtractionName.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/preview/QPreviewWindow.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QString>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kNames[] = {"a.jpg", "a.png", "a.gif", "a.bmp", "a.tif", "a.txt", "a.NEF", "a"};
    static PreviewFolder folder;
    static QPreviewWindow window;
    if (size < 1)
        return 0;

    // A name from the disk: UTF-16 units up to the first zero, at most 64.
    const size_t units = std::min<size_t>((size - 1) / 2, 64);
    const QString found = QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1), static_cast<int>(units));
    const QString safe = SafeExtractionName(found);
    if (safe.contains(QLatin1Char('/')) || safe == QLatin1String("..") || safe.isEmpty())
        __builtin_trap();
    GraphicsType(safe);
    DocumentType(safe);
    CheckFormatToConvert(safe);
    OtherThanPhotoFiles(found);

    QString path;
    const int fd = folder.CreateFile(QString::fromLatin1(kNames[data[0] % 8]), path);
    if (fd < 0)
        return 0;
    const ssize_t written = ::write(fd, data + 1, size - 1);
    ::close(fd);
    if (written == static_cast<ssize_t>(size - 1))
        FilePreview(window, path);
    ::unlink(path.toLocal8Bit().constData());
    return 0;
}
