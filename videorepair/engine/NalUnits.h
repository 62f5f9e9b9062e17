#pragma once
#include <QtGlobal>

// NAL header bytes of the H.264 units the sample scanners accept after a
// 4-byte length: slices, SEI and picture parameter sets as encoders write them.
inline bool isAvcNalHeader(quint8 b)
{
    switch (b) {
    case 0x01: case 0x06: case 0x21: case 0x25: case 0x27: case 0x28: case 0x41: case 0x65: case 0x68:
        return true;
    default:
        return false;
    }
}
