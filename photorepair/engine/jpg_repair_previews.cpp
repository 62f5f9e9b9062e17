// Camera-RAW previews: each embedded JPEG the locator finds becomes a JPEG
// file of its own in the repaired-files folder.

#include "photorepair/engine/jpg_repair.h"

#include "photorepair/engine/OutputNames.h"
#include "photorepair/engine/PictureData.h"
#include "photorepair/raw/RawPreviewExtractor.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

using RawPreview::Format;

// A name is listed only once its file is completely written; a name already
// taken in the folder (two inputs of one run with the same base name) gets
// the clash rule's " (2)". Outputs are listed in the order of their numbers.
void jpg_repair::WritePreviews(Format format, const QString& path)
{
    EnsureRepairedFolder();
    const RawPreview::Extraction found = RawPreview::Extract(format, path, m_app.bStopFlag);
    if (found.images.empty())
        return;
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return;
    std::vector<std::pair<int, QString>> written;
    for (const RawPreview::Image& image : found.images) {
        const int lead = image.leadingFF ? 1 : 0;
        QByteArray bytes(lead + int(image.length), '\0');
        if (lead)
            bytes[0] = char(0xFF);
        // An image running past the end of the input keeps its zero tail.
        if (input.seek(qint64(image.offset)))
            input.read(bytes.data() + lead, image.length);
        const QString target = OutputNames::UniquePath(m_app.m_TempFolderPath + found.base + "_"
                                                       + QString::number(image.number)
                                                       + found.extension);
        QFile out(target);
        // NewOnly: a link planted under the free name is never followed.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            out.remove();
            continue;
        }
        out.close();
        // What the located size holds must be a picture: a stub of text or
        // another record where a camera left no preview is nothing to offer.
        if (!JpegDecodes(target)) {
            QFile::remove(target);
            continue;
        }
        written.emplace_back(image.number, QFileInfo(target).fileName());
    }
    std::sort(written.begin(), written.end());
    for (const auto& output : written)
        m_app.m_RepairedPathList.append(output.second);
}

void jpg_repair::ScanCR2(QString path) { WritePreviews(Format::CR2, path); }
void jpg_repair::ScanNRW(QString path) { WritePreviews(Format::NRW, path); }
void jpg_repair::ScanARW(QString path) { WritePreviews(Format::ARW, path); }
void jpg_repair::ScanNEF(QString path) { WritePreviews(Format::NEF, path); }
void jpg_repair::ScanSR2(QString path) { WritePreviews(Format::SR2, path); }
void jpg_repair::ScanSRF(QString path) { WritePreviews(Format::SRF, path); }
void jpg_repair::ScanTIFF(QString path) { WritePreviews(Format::TIFF, path); }
void jpg_repair::ScanCRW(QString path) { WritePreviews(Format::CRW, path); }
void jpg_repair::ScanPEF(QString path) { WritePreviews(Format::PEF, path); }
void jpg_repair::ScanORF(QString path) { WritePreviews(Format::ORF, path); }
void jpg_repair::ScanRAF(QString path) { WritePreviews(Format::RAF, path); }
void jpg_repair::ScanRW2(QString path) { WritePreviews(Format::RW2, path); }
void jpg_repair::ScanDNG(QString path) { WritePreviews(Format::DNG, path); }
void jpg_repair::ScanERF(QString path) { WritePreviews(Format::ERF, path); }
void jpg_repair::ScanMRW(QString path) { WritePreviews(Format::MRW, path); }
void jpg_repair::ScanCR3Size(QString path) { WritePreviews(Format::CR3, path); }
