// Ogg sound (Vorbis, Speex, Opus, FLAC), measured page by page, and Advanced
// Systems Format files (WMA, WMV, ASF), measured by their header objects.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/OggPages.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kOggWindowSectors = 50;
constexpr uint64_t kAsfWindowSectors = 512;
constexpr uint64_t kAsfTitleBytes = 128;

const char kHeaderObject[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11";
const char kDataObject[] = "\x36\x26\xB2\x75\x8E\x66\xCF\x11";
const char kFileProperties[] = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";
const char kCodecList[] = "\x40\x52\xD1\x86\x1D\x31\xD0\x11\xA3\xA4\x00\xA0\xC9\x03\x48\xF6";
const char kContentDescription[] = "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";

// Most codec entries of a codec list looked at.
constexpr uint32_t kMostCodecs = 64;

// ASF sizes are 64-bit little-endian fields.
uint64_t U64(const SourceWindow& w, uint64_t at)
{
    return uint64_t(w.U32(at + 4, false)) << 32 | w.U32(at, false);
}

} // namespace

bool RawFileSys::GetOGGFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, kOggWindowSectors * S);
    if (!w.Load(0))
        return false;
    // Files that also carry video, in whichever stream, are the Ogg video detector's.
    if (!w.Matches(29, "vorbis", 6) && !w.Matches(29, "peex", 4) && !w.Matches(28, "OpusHead", 8)
        && !w.Matches(28, "\x7F" "FLAC", 5))
        return false;
    if (w.Matches(87, "theora", 6) || OggCarriesVideo(w))
        return false;
    if (StopRequested())
        return true;
    OggComments comments;
    uint64_t P = 0;
    while (w.Load(P) && w.Matches(P, "OggS", 4)) {
        if (exact)
            *exact = true;
        if (!comments.Taken())
            comments.Read(w, P);
        P = OggPageEnd(w, P);
        if (StopRequested())
            break;
    }
    comments.Name(pApp.m_strCarvingName);
    result.SetSize(P);
    return true;
}

bool RawFileSys::GetASF_WMV_WMAFileSize(void* record, QString sourcePath, long long startSector, char kind)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, kAsfWindowSectors * S);
    if (!w.Load(0) || !w.Matches(0, kHeaderObject, 8))
        return false;
    const uint64_t H = U64(w, 16);
    uint64_t E = H;
    if (w.Load(H) && w.Matches(H, kDataObject, 8) && w.Contains(H + 16, 8))
        E = H + U64(w, H + 16);
    if (!w.Load(0) || StopRequested())
        return false;
    QString& name = pApp.m_strCarvingName;
    // The file is measured by its File Properties Object; its codec count
    // tells sound from video whichever of the two objects comes first.
    bool sized = false;
    bool kindMatches = true;
    bool codecsSeen = false;
    // Only the header object holds these objects: the scan ends with it, not
    // in the media data or a file behind it.
    for (uint64_t i = 8; i + 16 <= H && w.Contains(i, 16);) {
        if (w.Matches(i, kFileProperties, 16) && w.Contains(i, 44)) {
            result.SetSize(std::max(E, U64(w, i + 40)));
            sized = true;
            i += 40;
        } else if (w.Matches(i, kCodecList, 16) && w.Contains(i, 44)) {
            const uint32_t codecs = w.U32(i + 40, false);
            // Each codec entry states whether it codes video (1) or sound
            // (2): a file with a video codec is a video, with or without
            // sound. Entries beyond the window leave the codec count to
            // decide: a sound file has one codec, a video file more.
            bool video = codecs != 1;
            uint64_t e = i + 44;
            uint32_t read = 0;
            bool anyVideo = false;
            for (; read < codecs && read < kMostCodecs && w.Contains(e, 4); ++read) {
                anyVideo = anyVideo || w.U16(e, false) == 1;
                e += 4 + 2ull * w.U16(e + 2, false);
                if (!w.Contains(e, 2))
                    break;
                e += 2 + 2ull * w.U16(e, false);
                if (!w.Contains(e, 2))
                    break;
                e += 2 + w.U16(e, false);
            }
            if (codecs != 0 && (anyVideo || read == codecs))
                video = anyVideo;
            const unsigned char k = static_cast<unsigned char>(kind);
            kindMatches = k == 1 ? !video : k == 0 ? video : true;
            codecsSeen = true;
            i += 40;
        } else if (w.Matches(i, kContentDescription, 16)) {
            uint64_t N = w.U16(i + 24, false);
            if (N == 0)
                N = w.U16(i + 26, false);
            if (N == 0)
                break;
            if (w.Contains(i + 34, N)) {
                QByteArray text;
                for (uint64_t c = 0; c < std::min(N, kAsfTitleBytes) / 2; ++c)
                    text += static_cast<char>(w.U8(i + 34 + 2 * c));
                name = QString::fromLatin1(CarvedNameText::UpToNul(text));
                CarvedNameText::AppendSector(name, startSector);
            }
            if ((sized && codecsSeen) || StopRequested())
                break;
            i += 34;
        } else {
            ++i;
        }
    }
    const bool r = sized && kindMatches;
    return r;
}
