#include "photorepair/engine/PictureData.h"

#include "platform/pictures/QuietJpegErrors.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// The warnings libjpeg gave while decoding the whole picture, or -1 when it
// could not decode it. Its messages go to the quiet manager, never to stderr.
// Plain C state only between setjmp and longjmp: no destructor is skipped.
long DecodeWarnings(FILE* file, JSAMPLE* row, JDIMENSION rowBytes)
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
    if (info.output_width * info.output_components > rowBytes) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &row, 1);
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
    // The widest row a JPEG frame header can give: 65535 samples of at most
    // four components.
    std::vector<JSAMPLE> row(65535 * 4);
    const long warnings = DecodeWarnings(file, row.data(), static_cast<JDIMENSION>(row.size()));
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
