#include "platform/pictures/PictureFile.h"

#include "platform/pictures/QuietJpegErrors.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <cstring>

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

constexpr int kExifMarker = JPEG_APP0 + 1;

unsigned ReadUnsigned(const JOCTET* at, int bytes, bool bigEndian)
{
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | at[bigEndian ? i : bytes - 1 - i];
    return value;
}

// The orientation (tag 0x0112) of the first image directory of an EXIF
// block; 1, upright, when there is none or it is out of range.
int ExifOrientation(const JOCTET* data, unsigned length)
{
    if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const JOCTET* tiff = data + 6;
    const unsigned size = length - 6;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    const unsigned directory = ReadUnsigned(tiff + 4, 4, big);
    if (directory > size - 2)
        return 1;
    const unsigned entries = ReadUnsigned(tiff + directory, 2, big);
    for (unsigned i = 0; i < entries && directory + 2 + 12 * (i + 1) <= size; ++i) {
        const JOCTET* entry = tiff + directory + 2 + 12 * i;
        if (ReadUnsigned(entry, 2, big) == 0x0112 && ReadUnsigned(entry + 2, 2, big) == 3) {
            const unsigned value = ReadUnsigned(entry + 8, 2, big);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// The picture turned upright as its EXIF orientation says, the way Qt's
// reader turns it: mirrored or flipped first, then a quarter turn clockwise.
QImage Upright(const QImage& picture, int orientation)
{
    // For orientations 1 to 8: mirror, flip, quarter turn.
    static const bool kSteps[9][3] = {{}, {false, false, false}, {true, false, false}, {true, true, false},
                                      {false, true, false}, {false, true, true}, {false, false, true},
                                      {true, false, true}, {true, true, true}};
    const bool* step = kSteps[orientation];
    const QImage turned = picture.mirrored(step[0], step[1]);
    return step[2] ? turned.transformed(QTransform().rotate(90)) : turned;
}

// Only plain C state lives in this frame between setjmp and longjmp, so no
// destructor is skipped; the picture and the line buffer are the caller's.
// False on a fatal fault (the picture is then dropped, as Qt's reader drops it).
// `orientation` receives the picture's EXIF orientation.
bool DecodeJpegInto(const QByteArray& data, QImage& picture, QByteArray& lineBuffer, int* orientation)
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
    jpeg_save_markers(&info, kExifMarker, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == kExifMarker) {
            *orientation = ExifOrientation(marker->data, marker->data_length);
            break;
        }
    }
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

QImage DecodeJpeg(const QByteArray& data, int* orientation)
{
    QImage picture;
    QByteArray lineBuffer;
    int stored = 1;
    if (!IsJpeg(data) || !DecodeJpegInto(data, picture, lineBuffer, &stored))
        return QImage();
    if (orientation)
        *orientation = stored;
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

QImage ReadUprightPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    if (!IsJpeg(file.peek(3))) {
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        return reader.read();
    }
    int orientation = 1;
    const QImage picture = DecodeJpeg(file.readAll(), &orientation);
    return picture.isNull() ? picture : Upright(picture, orientation);
}
