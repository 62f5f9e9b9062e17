/*
 * Tells whether a repair changed anything a JPEG decoder reads, by reducing both files to their
 * decoder bytes and comparing the results. A file that cannot be opened reads as empty: as input
 * it counts as rebuilt, as output it differs from any readable photo.
 */
#include "photorepair/engine/HeaderChange.h"

#include <QFile>

namespace {

constexpr unsigned char kMark = 0xFF;
constexpr unsigned char kSos = 0xDA;
constexpr unsigned char kEoi = 0xD9;
constexpr unsigned char kCom = 0xFE;

unsigned char At(const QByteArray& bytes, int i)
{
    // QByteArray holds plain chars, which may be signed; uncast, a byte FF could compare as -1 and
    // never equal kMark.
    return static_cast<unsigned char>(bytes[i]);
}

bool IsMetadata(unsigned char code)
{
    return (code >= 0xE0 && code <= 0xEF) || code == kCom;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray JpegDecoderBytes(const QByteArray& bytes)
{
    const int size = bytes.size();
    if (size < 4 || At(bytes, 0) != kMark || At(bytes, 1) != 0xD8)
        return QByteArray();
    QByteArray kept;
    int p = 2;
    while (p + 4 <= size) {
        if (At(bytes, p) != kMark)
            return QByteArray();
        const unsigned char code = At(bytes, p + 1);
        if (code == kMark) {
            ++p; // fill byte
            continue;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // ends before 20, where the next marker is expected.
        const int length = (At(bytes, p + 2) << 8) | At(bytes, p + 3);
        if (code == kEoi || length < 2 || p + 2 + length > size)
            return QByteArray();
        if (code == kSos) {
            // Inside the scan data FF is followed by 00 or a restart code:
            // the first FF D9 is the end marker.
            const int end = bytes.indexOf(QByteArray("\xFF\xD9", 2), p + 2 + length);
            // The end marker is left out, so a cut scan and the same scan closed with FF D9 give
            // equal bytes.
            return kept + bytes.mid(p, end < 0 ? -1 : end - p);
        }
        if (!IsMetadata(code))
            kept += bytes.mid(p, 2 + length);
        p += 2 + length;
    }
    return QByteArray();
}

bool JpegRebuilt(const QString& input, const QString& output)
{
    const QByteArray before = JpegDecoderBytes(ReadAll(input));
    return before.isEmpty() || before != JpegDecoderBytes(ReadAll(output));
}
