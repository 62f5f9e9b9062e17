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

// One decoded line into the picture: RGB and grey as they come; CMYK as
// Adobe writes it (inverted), multiplied out.
void StoreJpegLine(const jpeg_decompress_struct& info, const JSAMPLE* line, QImage& picture, int y)
{
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
        const JSAMPLE* p = line + x * static_cast<JDIMENSION>(info.output_components);
        if (info.output_components == 1) {
            out[x] = qRgb(p[0], p[0], p[0]);
        } else if (info.output_components == 4) {
            const int k = p[3];
            out[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
        } else {
            out[x] = qRgb(p[0], p[1], p[2]);
        }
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
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else if (info.jpeg_color_space == JCS_GRAYSCALE)
        info.out_color_space = JCS_GRAYSCALE;
    else
        info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    // Pictures beyond 2^28 pixels are not shown: the memory would not be there.
    if (info.output_width == 0 || info.output_height == 0
        || static_cast<unsigned long long>(info.output_width) * info.output_height > (1ull << 28)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    picture = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    lineBuffer.resize(static_cast<int>(info.output_width) * 4);
    if (picture.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    picture.fill(Qt::white);
    jpeg_start_decompress(&info);
    auto* line = reinterpret_cast<JSAMPLE*>(lineBuffer.data());
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            break;
        StoreJpegLine(info, line, picture, y);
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
