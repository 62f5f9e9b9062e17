#pragma once

// JPEG markers as big-endian words, and the marker sets of the segment walk.
namespace JpegMarker {

enum : unsigned {
    SOF0 = 0xFFC0, SOF1 = 0xFFC1, SOF2 = 0xFFC2, DHT = 0xFFC4,
    SOI = 0xFFD8, EOI = 0xFFD9, SOS = 0xFFDA, DQT = 0xFFDB, DRI = 0xFFDD,
    APP0 = 0xFFE0, APP1 = 0xFFE1, APP2 = 0xFFE2, APP3 = 0xFFE3, APP4 = 0xFFE4,
    APP5 = 0xFFE5, APP11 = 0xFFEB, APP12 = 0xFFEC, APP13 = 0xFFED, APP14 = 0xFFEE,
    APP15 = 0xFFEF, COM = 0xFFFE
};

// Markers the walk knows: SOFn, DHT, JPG, RSTn, EOI, SOS, DQT, DRI, APPn, COM.
inline bool IsKnown(unsigned w)
{
    if (w >= 0xFFC0 && w <= 0xFFCB) return true;
    if (w == 0xFFCD || w == 0xFFCE || w == 0xFFCF) return true;
    if (w >= 0xFFD0 && w <= 0xFFD7) return true;
    if (w == EOI || w == SOS || w == DQT || w == DRI) return true;
    if (w >= APP0 && w <= APP15) return true;
    return w == COM;
}

// An SOI starts an image only when one of these follows it.
inline bool IsImageStartFollower(unsigned w)
{
    return w == DQT || w == DHT || w == APP0 || w == APP1 || w == APP2 || w == APP3
        || w == SOF0 || w == SOS || w == APP13 || w == APP14;
}

// Start of an image embedded in an application segment: the marker after the
// SOI and its length field must look like a real header segment.
inline bool PassesEmbeddedStart(unsigned w, unsigned length)
{
    switch (w) {
    case DQT: return length <= 197;
    case DHT: return length <= 418;
    case APP0: return length <= 16;
    case SOF0: return length <= 17;
    case SOS: return length <= 12;
    case APP13: return length <= 12;
    case APP14: case APP2: case APP1: return true;
    default: return false;
    }
}

// Inside entropy-coded data FF00 and every known marker are allowed; any
// other FFxx pair is damage.
inline bool IsAllowedInData(unsigned w)
{
    return w == 0xFF00 || IsKnown(w);
}

inline bool IsApp(unsigned w) { return w >= APP0 && w <= APP15; }

// Start-of-frame markers: FFC0 to FFCF but DHT (C4), JPG (C8) and DAC (CC).
inline bool IsFrame(unsigned w)
{
    return w >= 0xFFC0 && w <= 0xFFCF && w != DHT && w != 0xFFC8 && w != 0xFFCC;
}

} // namespace JpegMarker
