#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Minimal camera-RAW files laid out from the public TIFF/EP, EXIF, DNG, CIFF
// and maker descriptions, with real JPEG previews given by the caller. Each
// fixture knows its true size, the places of its previews and the name text
// a carving detector gives it (without the start-sector piece).
namespace RawFixtureBuilder {

struct Previews
{
    QByteArray large; // a JPEG, the big preview
    QByteArray small; // a JPEG, the thumbnail (kept below 60 KiB: it may go into an APP1 segment)
};

struct Options
{
    bool bigEndian = false;
    int strips = 1;     // raw strips (NEF, ORF, DNG)
    int subIfds = 2;    // NEF: 1, 2 or 3 sub-directories; Kodak: 1 or 2
    bool tiles = false; // DNG: tiled raw data
    bool rawInIfd0 = false; // DNG: the raw image in IFD0 and no sub-directories, as phones write it
    bool baselineExposure = true; // DNG with the raw image in IFD0: BaselineExposure among its tags
    bool dngMark = false;
    QByteArray make;    // overrides the format's camera, when given
    QByteArray model;
    QByteArray quality = "RAW"; // NEF maker-note quality text
    QByteArray date = "2007:01:02 03:04:05";
    uint32_t crwRawBytes = 6000; // CRW: raw data ahead of the heap directories
    uint32_t width = 3872;
    uint32_t height = 2592;
    uint32_t rafJpegAt = 0; // RAF: where the embedded JPEG starts (0: right after the header's directory)
    // NEF: the maker note behind the raw data; CR2: a third directory in the
    // chain (the small RGB image) whose strip lies behind the raw data. As
    // some cameras lay them out: the file ends with what the raw directory
    // does not name.
    bool blocksBehindRaw = false;
};

struct Place
{
    uint32_t offset = 0;
    uint32_t length = 0;
};

struct Fixture
{
    QString format;    // NEF, CR2, CRW, ORF, SR2, SRF, KDC, KDCIntel, RAF, PEF, X3F, ARW, DNG, RW2, MOS, ERF, MEF, NRW
    QString extension; // the extension the shipped signature table gives it
    QByteArray bytes;
    uint64_t size = 0; // measured size (the whole file)
    Place preview;     // first preview (offset 0: none)
    Place thumbnail;   // second preview (offset 0: none)
    QString nameText;  // name text before the start-sector piece; empty when none
    QByteArray make;
    QByteArray model;
    QByteArray date;
};

Fixture Nef(const Previews& p, const Options& o = Options());
Fixture Cr2(const Previews& p, const Options& o = Options());
Fixture Crw(const Previews& p, const Options& o = Options());
Fixture Orf(const Previews& p, const Options& o = Options());
Fixture Sr2(const Previews& p, const Options& o = Options());
Fixture Srf(const Previews& p, const Options& o = Options());
Fixture KodakDcr(const Previews& p, const Options& o = Options());
Fixture KodakKdc(const Previews& p, const Options& o = Options());
Fixture Raf(const Previews& p, const Options& o = Options());
Fixture Pef(const Previews& p, const Options& o = Options());
Fixture X3f(const Previews& p, const Options& o = Options());
Fixture Arw(const Previews& p, const Options& o = Options());
Fixture Dng(const Previews& p, const Options& o = Options());
Fixture Rw2(const Previews& p, const Options& o = Options());
Fixture Mos(const Previews& p, const Options& o = Options());
Fixture Erf(const Previews& p, const Options& o = Options());
Fixture Mef(const Previews& p, const Options& o = Options());
Fixture Nrw(const Previews& p, const Options& o = Options());

// `frames` DV frames of 120000 bytes.
QByteArray DvStream(int frames);
// A JPEG with an EXIF segment (little-endian) holding Make, Model, DateTime
// and the thumbnail in IFD1; `thumbnailAt` gets the thumbnail's place from
// the JPEG's first byte.
QByteArray JpegWithExif(const QByteArray& jpeg, const QByteArray& thumbnail, const QByteArray& make,
                        const QByteArray& model, const QByteArray& date, bool bigEndian, Place* thumbnailAt);
// Repeatable filler bytes that hold no JPEG or TIFF marker.
QByteArray RawData(int bytes, uint32_t seed);

} // namespace RawFixtureBuilder
