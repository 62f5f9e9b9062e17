// The quiet JPEG decode of the previews, thumbnails and cover flow over a
// damaged photo.

#include "platform/pictures/PictureFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QImage picture = DecodeJpeg(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    if (!picture.isNull() && (picture.width() <= 0 || picture.height() <= 0))
        __builtin_trap();
    return 0;
}
