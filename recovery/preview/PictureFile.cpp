#include "recovery/preview/PictureFile.h"

#include "platform/QuietJpegErrors.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

bool IsJpeg(const QByteArray& data)
{
    return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xD8
           && static_cast<unsigned char>(data[2]) == 0xFF;
}

// RGB and grey pictures are decoded straight into the picture's lines, in the
// byte order of its 32-bit pixels with an opaque alpha: a per-pixel copy made
// a damaged photo that claims a huge size (a few hundred bytes can) cost
// seconds before anything showed.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kPictureOrder = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kPictureOrder = JCS_EXT_ARGB;
#endif

// One decoded CMYK line into the picture, as Adobe writes it (inverted),
// multiplied out.
void StoreCmykLine(const jpeg_decompress_struct& info, const JSAMPLE* line, QImage& picture, int y)
{
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
        const JSAMPLE* p = line + x * 4;
        const int k = p[3];
        out[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
    }
}

// Only plain C state lives in this frame between setjmp and longjmp, so no
// destructor is skipped; the picture and the line buffer are the caller's.
// False on a fatal fault (the picture is then dropped, as Qt's reader drops it).
bool DecodeJpegInto(const QByteArray& data, QImage& picture, QByteArray& lineBuffer)
{
    jpeg_decompress_struct info;
    QuietJpegErrors errors;
    info.err = UseQuietJpegErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : kPictureOrder;
    jpeg_calc_output_dimensions(&info);
    // Pictures beyond 2^28 pixels are not shown: the memory would not be there.
    if (info.output_width == 0 || info.output_height == 0
        || static_cast<unsigned long long>(info.output_width) * info.output_height > (1ull << 28)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    picture = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (cmyk)
        lineBuffer.resize(static_cast<int>(info.output_width) * 4);
    if (picture.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    picture.fill(Qt::white);
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW line = reinterpret_cast<JSAMPLE*>(cmyk ? lineBuffer.data() : reinterpret_cast<char*>(picture.scanLine(y)));
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            break;
        if (cmyk)
            StoreCmykLine(info, line, picture, y);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& data)
{
    QImage picture;
    QByteArray lineBuffer;
    if (!IsJpeg(data) || !DecodeJpegInto(data, picture, lineBuffer))
        return QImage();
    return picture;
}

QImage ReadPictureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    if (!IsJpeg(file.peek(3)))
        return QImage(path);
    return DecodeJpeg(file.readAll());
}
