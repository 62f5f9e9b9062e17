#include "recovery/saving/AppleDouble.h"

#include <QtEndian>

namespace {

void PutBig32(QByteArray& data, int at, quint32 value)
{
    qToBigEndian(value, reinterpret_cast<uchar*>(data.data()) + at);
}

}

QByteArray AppleDoubleFinderInfo(const unsigned char* finderInfo)
{
    // Header: magic, version, 16 bytes of filler, one entry descriptor
    // (id 9, Finder information, 32 bytes right after the header).
    constexpr int kHeader = 26 + 12;
    QByteArray data(kHeader + 32, '\0');
    PutBig32(data, 0, 0x00051607);
    PutBig32(data, 4, 0x00020000);
    data[24] = 0;
    data[25] = 1;
    PutBig32(data, 26, 9);
    PutBig32(data, 30, kHeader);
    PutBig32(data, 34, 32);
    for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = finderInfo[part * 4 + i];
            if (c == 0)
                break;
            data[kHeader + part * 4 + i] = static_cast<char>(c);
        }
    }
    return data;
}
