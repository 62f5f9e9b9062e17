#include "recovery/saving/AppleDouble.h"

#include <QtEndian>

#include <cstring>

namespace {

void PutBig32(QByteArray& data, int at, quint32 value)
{
    qToBigEndian(value, reinterpret_cast<uchar*>(data.data()) + at);
}

}

QByteArray AppleDoubleFinderInfo(const unsigned char* finderInfo, uint32_t resourceLength)
{
    // Header: magic, version, 16 bytes of filler, the entry descriptors
    // (id 9, Finder information, 32 bytes right after them; id 2, the
    // resource fork, after the Finder information, last in the file).
    const int entries = resourceLength ? 2 : 1;
    const int header = 26 + 12 * entries;
    QByteArray data(header + 32, '\0');
    PutBig32(data, 0, 0x00051607);
    PutBig32(data, 4, 0x00020000);
    data[24] = 0;
    data[25] = static_cast<char>(entries);
    PutBig32(data, 26, 9);
    PutBig32(data, 30, static_cast<quint32>(header));
    PutBig32(data, 34, 32);
    if (resourceLength) {
        PutBig32(data, 38, 2);
        PutBig32(data, 42, static_cast<quint32>(header + 32));
        PutBig32(data, 46, resourceLength);
    }
    for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = finderInfo[part * 4 + i];
            if (c == 0)
                break;
            data[header + part * 4 + i] = static_cast<char>(c);
        }
    }
    return data;
}

bool KnownTypeAndCreator(const unsigned char* finderInfo)
{
    // Only type and creator go into the AppleDouble file (Finder flags,
    // window location and the extended information are the Finder's
    // bookkeeping and are written as zero), so they alone decide whether
    // one is worth writing. A type or creator of zeros or "????" is the
    // "unknown" code: the one HFS+ keeps for files made outside the Finder
    // and the one the Linux hfs and hfsplus drivers stamp. "UNIX" (hfsutils)
    // and "unix" (the HFS part of hybrid disc makers) name the tool that
    // copied the file in, with "TEXT" for a file it took as text and an
    // unknown type otherwise. "hlnk"/"hfs+" marks the catalog record of a
    // hard link, which is saved as the plain file it leads to.
    const auto code = [finderInfo](int at, const char* text) { return std::memcmp(finderInfo + at, text, 4) == 0; };
    const auto unknown = [&code](int at) { return code(at, "\0\0\0\0") || code(at, "????"); };
    const bool toolCreator = code(4, "UNIX") || code(4, "unix");
    if (unknown(0) && (unknown(4) || toolCreator))
        return false;
    if (code(0, "TEXT") && toolCreator)
        return false;
    return !(code(0, "hlnk") && code(4, "hfs+"));
}
