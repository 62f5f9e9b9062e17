#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

// Finds the JPEG images that a camera-RAW (or TIFF) file embeds: its
// thumbnail, preview and full-size rendering. Locating reads the input only;
// the repair engine writes what is found.
namespace RawPreview {

enum class Format { CR2, NRW, ARW, NEF, SR2, SRF, TIFF, CRW, PEF, ORF, RAF, RW2, DNG, ERF, MRW, CR3 };

struct Image
{
    int number = 0;          // 1, 2 or 3: the output is "<base>_<number><extension>"
    uint64_t offset = 0;
    uint32_t length = 0;     // bytes read from offset (zero-filled past the file's end)
    bool leadingFF = false;  // one byte FF is written before the image bytes
};

struct Extraction
{
    QString base;            // output base name
    QString extension;       // ".jpg" or ".jpeg"
    std::vector<Image> images; // accepted images, in the order they are written
};

// `stop` is the run's stop request, polled by the walks and scans.
Extraction Extract(Format format, const QString& path, const std::atomic<unsigned char>& stop);

} // namespace RawPreview
