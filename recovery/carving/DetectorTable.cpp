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

// A detector without extra arguments.
template <bool (RawFileSys::*Detect)(void*, QString, long long)>
bool Raw(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return (d.*Detect)(r, path, sector);
}
template <unsigned char Kind>
bool Kodak(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.Kodak(r, path, sector, Kind);
}
bool Rw2(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool* exact)
{
    return d.RAW_FORMAT(r, path, sector, exact);
}

bool Zip(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile& s, bool* exact)
{
    return d.Zip(r, path, sector, static_cast<long long>(s.dwMaxSizeKB), exact);
}

template <char Kind>
bool FileMaker(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.GetFileMakerSize(r, path, sector, Kind);
}

std::array<DetectorCall, 256> BuildTable()
{
    std::array<DetectorCall, 256> table{};
    auto bind = [&table](int first, int last, DetectorCall call) {
        for (int id = first; id <= last; ++id)
            table[static_cast<size_t>(id)] = call;
    };
    bind(0, 1, Raw<&RawFileSys::Nikon>);
    bind(2, 2, Raw<&RawFileSys::CanonCRW>);
    bind(3, 3, Raw<&RawFileSys::CannonCR2>);
    bind(4, 4, Raw<&RawFileSys::Olympus>);
    bind(5, 5, Raw<&RawFileSys::Sony>);
    bind(6, 6, Raw<&RawFileSys::SRF>);
    bind(7, 7, Kodak<1>);
    bind(8, 8, Kodak<3>);
    bind(9, 9, Kodak<2>);
    bind(10, 10, Raw<&RawFileSys::FUJI>);
    bind(11, 11, Minolta);
    bind(12, 12, Raw<&RawFileSys::Pantax>);
    bind(13, 13, Raw<&RawFileSys::Sigma>);
    bind(14, 14, Jpeg);
    bind(15, 16, Tiff);
    bind(17, 17, Bmp);
    bind(18, 18, Gif);
    bind(19, 19, Png);
    bind(22, 22, Raw<&RawFileSys::KDCIntel>);
    bind(23, 23, Raw<&RawFileSys::ARW>);
    bind(24, 24, Raw<&RawFileSys::DNG>);
    bind(150, 150, Raw<&RawFileSys::DNG>);
    bind(27, 27, Rw2);
    bind(28, 28, Raw<&RawFileSys::MOSFileSize>);
    bind(169, 169, Raw<&RawFileSys::MOSFileSize>);
    bind(102, 102, Raw<&RawFileSys::EPSON>);
    bind(174, 174, Raw<&RawFileSys::MEF>);
    bind(92, 92, Zip);
    bind(93, 94, Raw<&RawFileSys::SIT>);
    bind(97, 97, Raw<&RawFileSys::RAR>);
    bind(98, 98, Raw<&RawFileSys::HQX>);
    bind(89, 89, Raw<&RawFileSys::SCPT>);
    bind(73, 73, Raw<&RawFileSys::CWK>);
    bind(82, 82, Raw<&RawFileSys::SWF>);
    bind(99, 99, Raw<&RawFileSys::QBB>);
    bind(84, 84, Raw<&RawFileSys::FLV>);
    bind(100, 100, Raw<&RawFileSys::NBP>);
    bind(130, 149, Raw<&RawFileSys::GetEMLXFileSize>);
    bind(127, 127, FileMaker<0>);
    bind(128, 128, FileMaker<1>);
    bind(129, 129, FileMaker<2>);
    bind(103, 106, Raw<&RawFileSys::HTML>);
    bind(124, 125, Raw<&RawFileSys::QBW>);
    bind(75, 75, Raw<&RawFileSys::AdobeFlash>);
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
