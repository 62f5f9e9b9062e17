#pragma once

#include <QByteArray>

// A minimal Canon CR3 laid out from the public ISO base-media description
// and the CR3 box notes: "ftyp", "moov" (uuid with CNCV, CMT1 to CMT4 and
// THMB; mvhd; the first trak with stsz and co64), a top-level uuid with PRVW
// and a 64-bit "mdat" whose first sample is the full-size JPEG.
namespace Cr3Writer {

struct Parts
{
    QByteArray thumbnail;
    QByteArray preview;
    QByteArray full;
};

struct Places
{
    int thmbType = 0;  // position of the "THMB" type
    int prvwType = 0;
    int moovType = 0;
    int mdatType = 0;
    int coType = 0;    // position of the "co64" type
};

QByteArray Write(const Parts& parts, Places* places = nullptr);

} // namespace Cr3Writer
