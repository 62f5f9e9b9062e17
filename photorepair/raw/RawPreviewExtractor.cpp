/*
 * Opens a RAW or TIFF file and returns where its embedded JPEGs lie, with the base name and
 * extension for the output. CR3 has its own extractor; the other formats go through a locator that
 * fills numbered slots, a check for the JPEG start marker, and a marker scan when no slot passes.
 * The result holds offsets and lengths only, and the file is closed again before the caller gets
 * it.
 */
#include "photorepair/raw/RawPreviewExtractor.h"

#include "photorepair/raw/RawLocate.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace RawPreview {

namespace {

struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};

// The file name up to its first dot, leading dots skipped.
QString StemOf(const QString& path)
{
    const QStringList pieces = QFileInfo(path).fileName().split('.', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

// Must agree with the locators: for these formats MultiScan writes slots 0 and 1, so the vector
// needs two elements.
bool TwoImages(Format f)
{
    return f == Format::NRW || f == Format::ARW || f == Format::SR2 || f == Format::PEF;
}

// The images of every format but CR3: locate, check, fall back on the marker
// scan, then keep what the write rule accepts.
std::vector<Image> ExtractFramed(Format format, RawSource& s, Stop stop)
{
    std::vector<Located> located;
    ScanRule rule;
    bool leadingFF = false;
    switch (format) {
    case Format::CR2: case Format::NRW: case Format::ARW: case Format::NEF:
    case Format::SR2: case Format::SRF: case Format::TIFF:
        LocateTiffRaw(format, s, stop, located, rule);
        break;
    case Format::PEF: case Format::ORF: case Format::RAF: case Format::RW2: case Format::DNG:
        LocateMoreTiffRaw(format, s, stop, located, rule);
        break;
    case Format::CRW:
        LocateCrw(s, stop, located, rule);
        break;
    // ERF and MRW arrive here. Their image gets an FF byte in front when written, so the FFD8
    // check and the scan below are skipped for it.
    default:
        located.assign(1, LocateMakerNotePreview(format, s, stop));
        leadingFF = true;
        break;
    }
    if (!leadingFF) {
        bool all0 = true;
        for (Located& image : located) {
            if (s.Word(image.offset) != 0xFFD8)
                image = Located();
            all0 = all0 && image.Empty();
        }
        // One good slot is enough to skip the scan; the cleared ones then stay empty.
        if (all0) {
            if (TwoImages(format))
                MultiScan(s, stop, rule, &located[0], &located[1]);
            else
                located[0] = SingleScan(s, stop, rule);
        }
    }
    std::vector<Image> images;
    for (size_t k = 0; k < located.size(); ++k) {
        const Located& image = located[k];
        if (image.length == 0 || image.length >= s.Size() || image.offset >= s.Size())
            continue;
        // The number comes from the slot, not from the count of accepted images: if slot 0 is
        // dropped, slot 1 still becomes number 2.
        images.push_back({int(k) + 1, image.offset, image.length, leadingFF});
    }
    return images;
}

} // namespace

Extraction Extract(Format format, const QString& path, const std::atomic<unsigned char>& stop)
{
    Extraction result;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    // A file that cannot be opened gives empty names and no images.
    if (!file)
        return result;
    RawSource source(file.get());
    result.base = format == Format::MRW ? QFileInfo(path).fileName() : StemOf(path);
    result.extension = format == Format::PEF ? ".jpeg" : ".jpg";
    result.images = format == Format::CR3 ? ExtractCr3(source, stop)
                                          : ExtractFramed(format, source, stop);
    return result;
}

} // namespace RawPreview
