#include "photorepair/engine/PictureData.h"

#include "platform/pictures/QuietJpegErrors.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// The warnings libjpeg gave while decoding the whole picture, or -1 when it
// could not decode it. Its messages go to the quiet manager, never to stderr.
// Plain C state only between setjmp and longjmp: no destructor is skipped.
// The row comes from libjpeg's own pool, as wide as the frame, so that a
// small picture is checked in little memory.
long DecodeWarnings(FILE* file)
{
    jpeg_decompress_struct info;
    QuietJpegErrors trap;
    info.err = UseQuietJpegErrors(trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The colour conversion cannot hide a data fault; the cheapest output
    // keeps the check quick on large photos.
    if (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_GRAYSCALE)
        info.out_color_space = JCS_GRAYSCALE;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    const long warnings = trap.manager.num_warnings;
    jpeg_destroy_decompress(&info);
    return warnings;
}

long DecodeWarnings(const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return -1;
    const long warnings = DecodeWarnings(file);
    std::fclose(file);
    return warnings;
}

} // namespace

bool JpegPictureDataIntact(const QString& path)
{
    return DecodeWarnings(path) == 0;
}

bool JpegDecodes(const QString& path)
{
    return DecodeWarnings(path) >= 0;
}

bool JpegHasScanStart(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    bool lastWasFF = false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (lastWasFF && static_cast<unsigned char>(chunk[0]) == 0xDA)
            return true;
        if (chunk.contains(QByteArray("\xFF\xDA", 2)))
            return true;
        lastWasFF = static_cast<unsigned char>(chunk.back()) == 0xFF;
    }
    return false;
}
