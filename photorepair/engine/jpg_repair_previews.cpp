// Camera-RAW previews and HEIC: until their own engines land, every RAW
// format shares one extraction of the complete JPEG images the file embeds,
// and HEIC parsing reports that it found nothing.

#include "photorepair/engine/jpg_repair.h"

#include "photorepair/engine/JpegMarkers.h"
#include "photorepair/engine/OutputNames.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QFile>
#include <QFileInfo>

using namespace JpegMarker;

namespace {

unsigned WordAt(const uchar* data, qint64 size, qint64 at)
{
    if (at < 0 || at + 1 >= size)
        return 0;
    return (unsigned(data[at]) << 8) | data[at + 1];
}

// End (one past the EOI) of the JPEG whose SOI is at `start`: segments are
// stepped by their lengths up to the first SOS, then the scan data runs to
// the first EOI. 0 when the image is not complete.
qint64 ImageEnd(const uchar* data, qint64 size, qint64 start)
{
    qint64 p = start + 2;
    while (p + 4 <= size) {
        const unsigned w = WordAt(data, size, p);
        if ((w >> 8) != 0xFF)
            return 0;
        const unsigned length = WordAt(data, size, p + 2);
        if (length < 2)
            return 0;
        p += 2 + length;
        if (w == SOS)
            break;
    }
    for (; p + 1 < size; ++p) {
        if (WordAt(data, size, p) == EOI)
            return p + 2;
    }
    return 0;
}

} // namespace

void jpg_repair::ExtractPreviews(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    const uchar* data = file.map(0, size);
    if (!data)
        return;
    const QString stem = QFileInfo(path).fileName().section('.', 0, 0);
    int written = 0;
    for (qint64 p = 0; p + 3 < size && written < 3 && !Stopped(); ++p) {
        if (WordAt(data, size, p) != SOI || !IsImageStartFollower(WordAt(data, size, p + 2)))
            continue;
        const qint64 end = ImageEnd(data, size, p);
        if (end == 0)
            continue;
        const QString target = OutputNames::UniquePath(m_app.m_TempFolderPath + stem + "_"
                                                       + QString::number(written + 1) + ".jpg");
        QFile out(target);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(reinterpret_cast<const char*>(data + p), end - p);
            out.close();
            m_app.m_RepairedPathList.append(QFileInfo(target).fileName());
            ++written;
        }
        p = end - 1;
    }
}

void jpg_repair::ScanCR2(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanNRW(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanARW(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanNEF(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanSR2(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanSRF(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanTIFF(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanCRW(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanPEF(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanORF(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanRAF(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanRW2(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanDNG(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanERF(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanMRW(QString path) { ExtractPreviews(path); }
void jpg_repair::ScanCR3Size(QString path) { ExtractPreviews(path); }

bool jpg_repair::Heic(QString path)
{
    m_strHeicWork = path;
    return false;
}
