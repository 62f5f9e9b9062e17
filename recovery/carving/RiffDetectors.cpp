// Chunk-structured sound and video: RIFF WAVE and AVI, IFF AIFF and RPS,
// Sun/NeXT sound and Standard MIDI files.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/WindowText.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
// The most bytes of embedded text that go into a carved name; a longer text is cut.
constexpr uint64_t kWavInfoText = 256;
constexpr uint64_t kMidiNameText = 128;
constexpr uint64_t kAiffAnnotation = 20;
constexpr uint64_t kAiffCopyright = 23;
// An unknown data length of a Sun/NeXT sound.
constexpr uint32_t kAuUnknownLength = 0xFFFFFFFFu;

// Latin-1 gives each byte one character, so text in an unknown encoding still converts.
QString Latin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

// Gives hh:mm:ss, so 3725 seconds become 01:02:05. Zero or less gives an empty string, which
// callers treat as no known duration.
QString RawFileSys::DisplayString(int seconds)
{
    if (seconds <= 0)
        return QString();
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The size comes from the RIFF header alone. The chunk walk behind it only looks for a name, so a
// chunk list that breaks off does not reject the file.
bool RawFileSys::GetWAVFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "RIFF", 4) || !w.Matches(8, "WAVE", 4) || !w.Matches(12, "fmt ", 4))
        return false;
    const uint64_t fmtLength = w.U32(16, false);
    // The chunk behind "fmt " starts at fmtLength + 20; its four-byte id must end before the end
    // of the first window.
    if (fmtLength + 24 >= 2 * S)
        return false;
    const uint64_t size = uint64_t(w.U32(4, false)) + 8;
    result.SetSize(size);
    // The whole file size is divided, header included: 1,764,044 bytes at 176,400 per second give
    // 10 seconds. A rate of 0 means no duration and must not reach the division.
    const uint32_t byteRate = w.U32(28, false);
    const QString duration = byteRate ? DisplayString(static_cast<int>(size / byteRate)) : QString();

    QString& name = pApp.m_strCarvingName;
    uint64_t P = fmtLength + 20;
    while (P < size && !StopRequested()) {
        if (!w.Load(P))
            break;
        const uint64_t length = w.U32(P + 4, false);
        if (w.Matches(P, "data", 4) || w.Matches(P, "smpl", 4) || w.Matches(P, "fact", 4)) {
            P += 8 + length;
        } else if (w.Matches(P, "LIST", 4) && w.Matches(P + 8, "INFO", 4)) {
            // The first INFO entry has its id at P + 12, its length at P + 16 and its text at P +
            // 20. Its text becomes the name whatever its id, unless an artist entry is followed by
            // a product entry.
            const uint64_t first = w.U32(P + 16, false);
            uint64_t text = P + 20;
            uint64_t textLength = first;
            // With an artist text of 5 bytes, the text ends at P + 25, a pad byte follows and the
            // product entry starts at P + 26.
            const uint64_t product = P + 21 + first;
            if (w.Matches(P + 12, "IART", 4) && w.Matches(product, "IPRD", 4)) {
                textLength = w.U32(product + 4, false);
                text = product + 8;
            }
            name = Latin1(WindowText(w, text, std::min(textLength, kWavInfoText)));
            break;
        } else if (w.Matches(P, "LIST", 4)) {
            P += 8 + length;
        } else {
            break;
        }
    }
    // replace() changes the string in place and duration is const, hence the copy. Colons are not
    // allowed in Windows file names.
    if (!duration.isEmpty())
        name += QString(duration).replace(QLatin1Char(':'), QLatin1Char('-'));
    CarvedNameText::AppendSector(name, startSector);
    return true;
}

// Steps over the known top-level chunks from offset 12; the first unknown one marks the end of the
// file.
bool RawFileSys::GetAVIFileSize(void* record, QString sourcePath, long long startSector, bool*)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "RIFF", 4) || !w.Matches(8, "AVI ", 4))
        return false;
    // These offsets fit a file whose header list comes first: the avih data then starts at 32,
    // with the width 32 bytes into it. They are read before the walk moves the window.
    const uint32_t width = w.U32(64, false);
    const uint32_t height = w.U32(68, false);
    if (StopRequested())
        return false;
    static const char* const kStepped[] = {"LIST", "JUNK", "idx1", "DISP", "_PMX", "ULSC", "PrmA", "JUNQ"};
    uint64_t P = 12;
    bool stepped = false;
    while (!StopRequested()) {
        // A failed read leaves the end unknown: no size.
        if (!w.Load(P))
            return stepped;
        if ((w.Matches(P, "LIST", 4) || w.Matches(P, "JUNK", 4)) && w.Matches(P + 20, "PotEncoder", 10))
            return stepped;
        // A movie over 1 GiB goes on in "RIFF AVIX" chunks behind the first.
        bool known = stepped && w.Matches(P, "RIFF", 4) && w.Matches(P + 8, "AVIX", 4);
        for (const char* id : kStepped)
            known = known || w.Matches(P, id, 4);
        if (!known) {
            if (!stepped)
                return false;
            break;
        }
        // A chunk at 12 with length 8180 leads to 8200. Each step moves on by at least 8 bytes, so
        // a length of 0 cannot hold the loop.
        P += 8 + uint64_t(w.U32(P + 4, false));
        stepped = true;
    }
    result.SetSize(P);
    QString& name = pApp.m_strCarvingName;
    // Height first, as the file names of this type have always been made.
    CarvedNameText::AppendSize(name, height, width);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}

// Searches the even offsets of the first window instead of walking the chunks, since IFF chunks
// start on even offsets. The form type decides whether the file is accepted; the text chunks only
// shape the name.
bool RawFileSys::GetAIFFFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t W = 2 * SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, W);
    if (!w.Load(0) || !w.Matches(0, "FORM", 4) || StopRequested())
        return false;
    QString& name = pApp.m_strCarvingName;
    bool found = false;
    uint64_t size = 0;
    QByteArray annotation;
    for (uint64_t p = 8; p + 4 < W; p += 2) {
        if (w.Matches(p, "AIFF", 4) || w.Matches(p, "AIFC", 4)) {
            size = uint64_t(w.U32(4, true)) + 8;
            found = true;
        } else if (w.Matches(p, "ANNO", 4) && p + 40 < W) {
            // Takes a fixed 20 bytes, starting 10 bytes into the chunk's data; the test on p + 40
            // keeps them inside the window.
            annotation = WindowText(w, p + 18, kAiffAnnotation);
        } else if (w.Matches(p, "(c) ", 4)) {
            // The copyright text, bounded by its chunk and by the window.
            const uint64_t length = std::min<uint64_t>(w.U32(p + 4, true), kAiffCopyright);
            // p can come within 6 bytes of the window's end, where W - p - 8 would wrap to a huge
            // unsigned value. With W 1024 and p 1010, 6 bytes are left.
            name = Latin1(WindowText(w, p + 8, std::min<uint64_t>(length, W > p + 8 ? W - p - 8 : 0)));
            if (StopRequested())
                break;
        }
    }
    if (!found)
        return false;
    result.SetSize(size);
    if (exact)
        *exact = true;
    if (!annotation.isEmpty())
        name += QLatin1Char('(') + Latin1(annotation) + QLatin1Char(')');
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    return true;
}

bool RawFileSys::GetRPSFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "FORM", 4) || !w.Matches(8, "RPS2", 4))
        return false;
    // The form length leaves out the id and the length field itself, 8 bytes together.
    result.SetSize(uint64_t(w.U32(4, true)) + 8);
    return true;
}

// The header gives the offset of the sound data at 4 and its length at 8; their sum is the file
// size, so 24 and 8000 give 8024.
bool RawFileSys::GetAUFileSize(void* record, QString sourcePath, long long startSector, unsigned long maxKiB)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, ".snd", 4))
        return false;
    const uint32_t dataLength = w.U32(8, true);
    // A stream written without knowing its length says so with all ones:
    // the record's limit is all that is known of its end.
    if (dataLength == kAuUnknownLength)
        result.SetSize(uint64_t(maxKiB) * 1024);
    else
        result.SetSize(uint64_t(w.U32(4, true)) + dataLength);
    return true;
}

// Follows the track chunks from the header on and ends at the first place without an "MTrk" id.
// The track count in the header is not consulted.
bool RawFileSys::GetMIDIFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "MThd", 4))
        return false;
    // The usual header length of 6 puts the first track at 14.
    uint64_t P = uint64_t(w.U32(4, true)) + 8;
    if (StopRequested())
        return false;
    QString& name = pApp.m_strCarvingName;
    bool tracks = false;
    for (;;) {
        if (!w.Load(P) || !w.Matches(P, "MTrk", 4))
            break;
        const uint64_t length = w.U32(P + 4, true);
        // A track that opens with a name event at delta time 0 has the text length at P + 11 and
        // the text at P + 12. A later named track replaces an earlier name.
        if (w.Matches(P + 8, "\x00\xFF\x03", 3)) {
            const uint64_t n = std::min<uint64_t>(w.U8(P + 11), kMidiNameText);
            name = Latin1(WindowText(w, P + 12, n));
        }
        P += 8 + length;
        tracks = true;
        // An empty track still counts with its 8 header bytes, but ends the walk.
        if (length == 0 || StopRequested())
            break;
    }
    if (!tracks)
        return false;
    result.SetSize(P);
    if (exact)
        *exact = true;
    CarvedNameText::AppendSector(name, startSector);
    return true;
}
