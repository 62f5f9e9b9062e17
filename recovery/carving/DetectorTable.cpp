/*
 * Maps a one-byte type id to a function that runs the matching size detector. The detectors take
 * different arguments, so small adapters with one common signature hand on what theirs needs and
 * drop the rest. BuildTable fills an array by id at the first lookup, and DetectorFor then only
 * indexes it. Ids that are not bound stay null, so a caller has to test the pointer before calling
 * through it.
 */
#include "recovery/carving/DetectorTable.h"

#include "recovery/carving/RawFileSys.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <array>

namespace {

// The detector gets just the record and the limit. Path and start sector are dropped here, so it
// cannot learn from this call where the candidate lies.
bool SizeLimit(RawFileSys& d, tagNTDIR* r, const QString&, long long, const tagAppendHdrFile& s, bool*)
{
    return d.HeaderWithoutExactSize(r, s.dwMaxSizeKB);
}
bool Jpeg(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool* exact)
{
    return d.JPEG(r, path, sector, exact);
}
// The exact flag is not handed on, so it keeps the value the caller gave it. This holds for every
// adapter that leaves its last parameter unnamed, which is why a caller should set the flag before
// the call.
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
    // The detector is a template argument, so each one yields a plain function whose address fits
    // DetectorCall. A detector whose parameter list differs from the one in the template does not
    // compile here and needs an adapter of its own. The parentheses are required because a call
    // binds tighter than .* does.
    return (d.*Detect)(r, path, sector);
}
// Kind is fixed at compile time, since the common signature has no room for a variant number. A
// new variant needs another instantiation in BuildTable.
template <unsigned char Kind>
bool Kodak(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.Kodak(r, path, sector, Kind);
}
bool Rw2(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool* exact)
{
    return d.RAW_FORMAT(r, path, sector, exact);
}

// The limit is widened to long long but not scaled, so the detector receives it in the unit the
// record uses.
bool Rar(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile& s, bool*)
{
    return d.RAR(r, path, sector, static_cast<long long>(s.dwMaxSizeKB));
}

// This one needs both extras, the size limit and the exact flag, so neither Raw nor Exact can
// serve it.
bool Zip(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile& s, bool* exact)
{
    return d.Zip(r, path, sector, static_cast<long long>(s.dwMaxSizeKB), exact);
}

bool SevenZip(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile& s,
              bool* exact)
{
    return d.SevenZip(r, path, sector, s.dwMaxSizeKB, exact);
}

bool BZip2(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile& s, bool* exact)
{
    return d.BZip2(r, path, sector, s.dwMaxSizeKB, exact);
}

// The kinds 0, 1 and 2 belong to the ids 127, 128 and 129 in that order.
template <char Kind>
bool FileMaker(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.GetFileMakerSize(r, path, sector, Kind);
}

// A detector that takes the core's exact flag.
template <bool (RawFileSys::*Detect)(void*, QString, long long, bool*)>
bool Exact(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool* exact)
{
    // The caller's own pointer goes through, so whatever the detector writes there reaches the
    // caller directly.
    return (d.*Detect)(r, path, sector, exact);
}

bool Au(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile& s, bool*)
{
    return d.GetAUFileSize(r, path, sector, s.dwMaxSizeKB);
}

// Kind does not follow the type id: 33 uses 1, 49 uses 0, 59 uses 2, and 57 and 60 share 3. Check
// the bindings before renumbering either side.
template <char Kind>
bool Mp4(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.GetMP4FileSize(r, path, sector, Kind);
}

template <char Kind>
bool Asf(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile&, bool*)
{
    return d.GetASF_WMV_WMAFileSize(r, path, sector, Kind);
}
bool Mkv(RawFileSys& d, tagNTDIR* r, const QString& path, long long sector, const tagAppendHdrFile& s, bool*)
{
    return d.MKVFileSize(r, path, sector, s.dwMaxSizeKB);
}

std::array<DetectorCall, 256> BuildTable()
{
    // The empty braces set all 256 entries to null, which is what marks an id as having no
    // detector.
    std::array<DetectorCall, 256> table{};
    // Both ends are included, so bind(15, 16, ...) fills two entries. A second binding of an id
    // would silently replace the first; at present no id is bound twice, so the order of the calls
    // below does not matter.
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
    // Kinds run 1, 3, 2 over the ids 7, 8 and 9; sorting them would swap the variants of ids 8 and
    // 9.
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
    // Ids 24 and 150 share one detector, so a change to DNG affects both. The same goes for 28
    // with 169 and 30 with 170.
    bind(150, 150, Raw<&RawFileSys::DNG>);
    bind(27, 27, Rw2);
    bind(28, 28, Raw<&RawFileSys::MOSFileSize>);
    bind(169, 169, Raw<&RawFileSys::MOSFileSize>);
    bind(102, 102, Raw<&RawFileSys::EPSON>);
    bind(174, 174, Raw<&RawFileSys::MEF>);
    bind(92, 92, Zip);
    bind(93, 94, Raw<&RawFileSys::SIT>);
    bind(95, 95, BZip2);
    bind(96, 96, SevenZip);
    bind(97, 97, Rar);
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
    bind(29, 29, Raw<&RawFileSys::GetWAVFileSize>);
    bind(30, 30, Exact<&RawFileSys::GetAIFFFileSize>);
    bind(170, 170, Exact<&RawFileSys::GetAIFFFileSize>);
    bind(31, 31, Raw<&RawFileSys::GetRPSFileSize>);
    bind(32, 32, Exact<&RawFileSys::GetMIDIFileSize>);
    bind(34, 34, Au);
    bind(47, 47, Exact<&RawFileSys::GetAVIFileSize>);
    bind(33, 33, Mp4<1>);
    bind(49, 49, Mp4<0>);
    bind(59, 59, Mp4<2>);
    bind(60, 60, Mp4<3>);
    // The run stops at 56 because 57 to 60 belong to the MP4 detector; id 126 further down returns
    // to this one.
    bind(50, 56, Exact<&RawFileSys::GetMOVFileSize>);
    // 3GP and 3G2 files are of the MP4 family: the QuickTime detector takes
    // only QuickTime brands and would never measure them.
    bind(57, 57, Mp4<3>);
    bind(58, 58, Mp4<4>);
    bind(126, 126, Exact<&RawFileSys::GetMOVFileSize>);
    bind(35, 35, Exact<&RawFileSys::GetOGGFileSize>);
    bind(36, 36, Asf<1>);
    bind(48, 48, Asf<0>);
    bind(61, 61, Exact<&RawFileSys::MXF>);
    bind(62, 62, Mkv);
    bind(64, 64, Raw<&RawFileSys::DIVxFileSize>);
    bind(65, 65, Raw<&RawFileSys::GetOGMFileSize>);
    bind(74, 74, Raw<&RawFileSys::PDF>);
    bind(77, 77, Raw<&RawFileSys::AIVersion9PDF>);
    bind(71, 71, Raw<&RawFileSys::MSOffice2004>);
    bind(72, 72, Exact<&RawFileSys::MSOffice2008>);
    bind(76, 76, Exact<&RawFileSys::PSD>);
    bind(81, 81, Exact<&RawFileSys::INDD>);
    // Ids 43, 44 and 171 to 173 use MP3, while 45 and 46 between them go to GetMp3Size, so the two
    // ranges cannot be merged into one.
    bind(43, 44, Exact<&RawFileSys::MP3>);
    bind(171, 173, Exact<&RawFileSys::MP3>);
    bind(45, 46, Exact<&RawFileSys::GetMp3Size>);
    bind(86, 86, Raw<&RawFileSys::iCal>);
    bind(87, 88, Raw<&RawFileSys::iPhoto>);
    bind(90, 91, Raw<&RawFileSys::Entourage>);
    bind(37, 37, Exact<&RawFileSys::AAC>);
    bind(63, 63, Exact<&RawFileSys::MTSFileSize>);
    bind(67, 67, Exact<&RawFileSys::GetVOBFileSize>);
    bind(68, 69, Exact<&RawFileSys::MPEG>);
    bind(78, 79, Raw<&RawFileSys::EPS_AI>);
    bind(80, 80, Raw<&RawFileSys::Adobe_AI>);
    bind(26, 26, Raw<&RawFileSys::PCTFileSize>);
    bind(41, 41, Raw<&RawFileSys::RAFileSize>);
    bind(42, 42, Raw<&RawFileSys::RealMedia>);
    bind(66, 66, Raw<&RawFileSys::MOI>);
    bind(157, 157, Raw<&RawFileSys::PostScript2>);
    bind(158, 158, Raw<&RawFileSys::PostScript>);
    bind(159, 159, Raw<&RawFileSys::CoralDraw>);
    bind(166, 166, Raw<&RawFileSys::PageMaker>);
    bind(168, 168, Raw<&RawFileSys::QuarkEPS>);
    bind(151, 151, Raw<&RawFileSys::FreeHand3>);
    bind(152, 152, Raw<&RawFileSys::FreeHand5>);
    bind(153, 153, Raw<&RawFileSys::FreeHand7>);
    bind(154, 154, Raw<&RawFileSys::FreeHand8>);
    bind(155, 155, Raw<&RawFileSys::FreeHand9>);
    bind(156, 156, Raw<&RawFileSys::FreeHand11>);
    bind(25, 25, Raw<&RawFileSys::PSPFileSize>);
    bind(161, 161, Raw<&RawFileSys::iTunesLibrary>);
    bind(162, 162, Raw<&RawFileSys::MCD>);
    bind(163, 163, Raw<&RawFileSys::VWX>);
    bind(165, 165, Raw<&RawFileSys::LotusNotes>);
    bind(160, 160, Raw<&RawFileSys::ENCORE>);
    bind(164, 164, Raw<&RawFileSys::MUS>);
    bind(167, 167, Raw<&RawFileSys::PTF>);
    // These four runs cover 107 to 123 without a gap, and the Motorola and Intel variants go to
    // separate detectors.
    bind(107, 109, Raw<&RawFileSys::QXDMotorola>);
    bind(110, 111, Raw<&RawFileSys::QXDIntel>);
    bind(112, 116, Raw<&RawFileSys::QXPMotorola>);
    bind(117, 123, Raw<&RawFileSys::QXPIntel>);
    // Types whose size is their record's limit.
    bind(20, 21, SizeLimit);
    bind(38, 40, SizeLimit);
    bind(70, 70, SizeLimit);
    bind(83, 83, SizeLimit);
    bind(85, 85, SizeLimit);
    bind(101, 101, SizeLimit);
    // The range ends at 235 because GrowsBySectors begins at 236. Extending it would give a fixed
    // limit to types that are meant to grow.
    bind(175, 235, SizeLimit);
    // Of the types grown sector by sector, those whose header says where they end.
    bind(236, 236, Exact<&RawFileSys::TAR>);
    // Ids 236 and 240 have a detector although GrowsBySectors is true for them, so that test alone
    // does not tell whether an entry is null. The ids 237 to 239 and 241 to 255 remain null.
    bind(240, 240, Exact<&RawFileSys::SQLite>);
    return table;
}

} // namespace

// An unsigned char cannot exceed 255, so the index needs no range check against the 256 entries.
DetectorCall DetectorFor(unsigned char typeId)
{
    // The table is built once, on the first call, and is constant afterwards. The language
    // guarantees that concurrent first calls wait for that one construction.
    static const std::array<DetectorCall, 256> table = BuildTable();
    return table[typeId];
}
