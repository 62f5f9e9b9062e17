#include "recovery/carving/DetectorTable.h"

#include "recovery/carving/RawFileSys.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <array>

namespace {

bool SizeLimit(RawFileSys& d, tagNTDIR* r, const QString&, long long, const tagAppendHdrFile& s, bool*)
{
    return d.HeaderWithoutExactSize(r, s.dwMaxSizeKB);
}
bool Jpeg(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool* exact)
{
    return d.JPEG(r, path, sector, exact);
}
bool Tiff(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.Tiff(r, path, sector);
}
bool Bmp(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.BMP(r, path, sector);
}
bool Gif(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.GIF(r, path, sector);
}
bool Png(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.PNG(r, path, sector);
}
bool Minolta(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.Minolta(r, path, sector);
}

std::array<DetectorCall, 256> BuildTable()
{
    std::array<DetectorCall, 256> table{};
    auto bind = [&table](int first, int last, DetectorCall call) {
        for (int id = first; id <= last; ++id)
            table[static_cast<size_t>(id)] = call;
    };
    bind(11, 11, Minolta);
    bind(14, 14, Jpeg);
    bind(15, 16, Tiff);
    bind(17, 17, Bmp);
    bind(18, 18, Gif);
    bind(19, 19, Png);
    // Types whose size is their record's limit.
    bind(20, 21, SizeLimit);
    bind(38, 40, SizeLimit);
    bind(70, 70, SizeLimit);
    bind(83, 83, SizeLimit);
    bind(85, 85, SizeLimit);
    bind(95, 96, SizeLimit);
    bind(101, 101, SizeLimit);
    bind(175, 235, SizeLimit);
    return table;
}

} // namespace

DetectorCall DetectorFor(unsigned char typeId)
{
    static const std::array<DetectorCall, 256> table = BuildTable();
    return table[typeId];
}
