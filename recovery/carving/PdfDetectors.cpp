// PDF documents and the Illustrator documents that are PDF files with
// metadata near their start: the length from the linearization dictionary,
// or the walk over the stream lengths to the end marker.
#include <algorithm>

#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/WindowText.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
// Where an Illustrator document keeps its "/Metadata".
constexpr uint64_t kMetadataSpan = 1024;
constexpr uint64_t kSearchSpan = 1048576;
// Allowance behind a document whose "%%EOF" was not found.
constexpr uint64_t kTrailingBytes = 50;
constexpr uint64_t kTitleText = 127;
// Blanks a writer may put between a "%%EOF" line and an appended update.
constexpr uint64_t kUpdateGap = 16;
// Comment lines an update may open with, and their longest length.
constexpr int kUpdateComments = 4;
constexpr uint64_t kCommentLine = 256;
constexpr uint64_t kLongestMarker = 32;

// The decimal number at or after `at`, blanks and "[" skipped.
uint64_t Number(const SourceWindow& w, uint64_t at)
{
    uint64_t p = at;
    while (w.Contains(p, 1) && (w.U8(p) == ' ' || w.U8(p) == '[' || w.U8(p) == '\r' || w.U8(p) == '\n' || w.U8(p) == '\t'
                                || w.U8(p) == '\f'))
        ++p;
    uint64_t value = 0;
    for (int digits = 0; digits < 19 && w.Contains(p, 1) && w.U8(p) >= '0' && w.U8(p) <= '9'; ++digits, ++p)
        value = value * 10 + (w.U8(p) - '0');
    return value;
}

// Whether a two-byte key such as "/L" stands at `at` followed by its number:
// writers separate the two by a blank, a line end or nothing at all, while a
// letter there makes another key ("/Length", "/Title").
bool IsNumberKey(const SourceWindow& w, uint64_t at, const char* key)
{
    if (!w.Matches(at, key, 2) || !w.Contains(at + 2, 1))
        return false;
    const uint8_t next = w.U8(at + 2);
    return next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '\f' || (next >= '0' && next <= '9');
}

// Whether "/Metadata" starts within the first kilobyte, in the document's
// first object: then the document is an Illustrator one, which opens with
// its catalog. Other writers name their metadata in a catalog written
// behind other objects (or behind a linearization dictionary), even when
// it falls within the first kilobyte of a small document.
bool HasMetadata(const SourceWindow& w)
{
    for (uint64_t i = 0; i + 9 <= kMetadataSpan; ++i) {
        if (w.Matches(i, "endobj", 6))
            return false;
        if (w.Matches(i, "/Metadata", 9))
            return true;
    }
    return false;
}

// A byte-by-byte scan over a file through two-sector windows, reloaded so
// that the longest marker the scan compares always lies inside.
class PdfScanner
{
public:
    PdfScanner(const RawFileSys& owner, const QString& path, long long sector, uint64_t bytes)
        : w(owner, path, sector, bytes)
    {
        w.Load(0);
    }
    bool At(uint64_t p)
    {
        return w.Contains(p, kLongestMarker) || (w.Load(p) && w.Contains(p, 1));
    }
    bool Is(uint64_t p, const char* text) const { return w.Matches(p, text, qstrlen(text)); }
    SourceWindow w;
};

struct PdfName
{
    QByteArray title;
    QByteArray date;
};

// The title or creation date at `p`; true when one was taken.
bool ReadName(const RawFileSys& owner, const QString& path, long long sector, uint64_t p, const PdfScanner& s,
              PdfName& name)
{
    if (s.Is(p, "/Title")) {
        SourceWindow t(owner, path, sector, 2 * owner.SectorMultiplier() * kSector);
        if (!t.Load(p))
            return false;
        uint64_t from = p + 6;
        while (t.U8(from) == ' ')
            ++from;
        if (t.U8(from) == '(')
            ++from;
        QByteArray text;
        for (uint64_t i = from; t.Contains(i, 1) && uint64_t(text.size()) < kTitleText; ++i) {
            const char c = static_cast<char>(t.U8(i));
            if (c == ')' || c == '\r' || c == '\n' || (c == '<' && t.U8(i + 1) == '/') || c == '\0')
                break;
            text += c;
        }
        // A title of a few letters says nothing about the document.
        if (text.size() <= 3)
            return false;
        name.title = text;
        return true;
    }
    // Writers differ in whether a blank follows the key.
    const uint64_t spaced = s.Is(p, "/CreationDate (D:") ? 1 : 0;
    if (name.date.isEmpty() && (spaced || s.Is(p, "/CreationDate(D:"))) {
        const QByteArray d = WindowText(s.w, p + 16 + spaced, 14);
        if (d.size() == 14)
            name.date = d.mid(4, 2) + '-' + d.mid(6, 2) + '-' + d.left(4) + ' ' + d.mid(8, 2) + '-' + d.mid(10, 2)
                        + '-' + d.mid(12, 2);
        return !name.date.isEmpty();
    }
    return false;
}

// Just behind the "%%EOF" at `p` and its line end (CR, LF or CR LF).
uint64_t BehindEofLine(PdfScanner& s, uint64_t p)
{
    uint64_t e = p + 5;
    if (s.At(e) && s.w.U8(e) == '\r')
        ++e;
    if (s.At(e) && s.w.U8(e) == '\n')
        ++e;
    return e;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Where an incremental update appended behind a "%%EOF" line starts (its
// first object "N G obj" or its cross-reference table), 0 when none follows.
uint64_t UpdateStart(PdfScanner& s, uint64_t e)
{
    uint64_t q = e;
    for (int comments = 0;; ++comments) {
        while (q < e + kUpdateGap && s.At(q) && (s.w.U8(q) == '\r' || s.w.U8(q) == '\n' || s.w.U8(q) == ' '))
            ++q;
        if (!s.At(q))
            return 0;
        // Writers may open their update with a comment line of their own.
        if (s.w.U8(q) != '%' || s.Is(q, "%%EOF") || comments == kUpdateComments)
            break;
        const uint64_t line = q;
        while (q < line + kCommentLine && s.At(q) && s.w.U8(q) != '\r' && s.w.U8(q) != '\n')
            ++q;
        e = q;
    }
    if (s.Is(q, "xref"))
        return q;
    uint64_t p = q;
    for (int field = 0; field < 2; ++field) {
        const uint64_t digits = p;
        while (p < digits + 10 && s.At(p) && IsDigit(s.w.U8(p)))
            ++p;
        if (p == digits || !s.At(p) || s.w.U8(p) != ' ')
            return 0;
        ++p;
    }
    return s.At(p) && s.Is(p, "obj") ? q : 0;
}

// Walks from `P` over the objects to the next "%%EOF", stepping over each
// stream by the length its dictionary states (a stream may hold any bytes,
// "%%EOF" among them), and takes the name on the way. Returns the marker's
// position, or 0 when `span` positions passed without a stream or the
// marker; `reached` is the position the walk came to.
uint64_t WalkToEof(const RawFileSys& owner, const QString& path, long long sector, PdfScanner& s, uint64_t P,
                   uint64_t span, PdfName& name, uint64_t& reached)
{
    uint64_t quiet = 0;
    uint64_t length = 0;
    bool lengthKnown = false;
    while (quiet < span && !StopRequested() && s.At(P)) {
        if (s.Is(P, "/Length") && !IsDigit(s.w.U8(P + 7))) {
            // A direct length, not a reference "N G R" to an object elsewhere.
            uint64_t q = P + 7;
            while (s.At(q) && s.w.U8(q) == ' ')
                ++q;
            length = Number(s.w, q);
            uint64_t after = q;
            while (s.At(after) && IsDigit(s.w.U8(after)))
                ++after;
            lengthKnown = after > q && !(s.w.U8(after) == ' ' && IsDigit(s.w.U8(after + 1)));
            P = after;
            quiet = 0;
            continue;
        }
        if (s.Is(P, "stream") && !s.Is(P - 3, "end")) {
            uint64_t data = P + 6;
            if (s.w.U8(data) == '\r')
                ++data;
            if (s.w.U8(data) == '\n')
                ++data;
            if (lengthKnown) {
                P = data + length;
                lengthKnown = false;
                quiet = 0;
                continue;
            }
        }
        if (s.Is(P, "%%EOF")) {
            reached = P;
            return P;
        }
        if (name.title.isEmpty())
            ReadName(owner, path, sector, P, s, name);
        ++P;
        ++quiet;
    }
    reached = P;
    return 0;
}

// The end of a document whose body ends with the "%%EOF" at `eof`: behind
// the line of the last "%%EOF", over every incremental update appended.
uint64_t EndOverUpdates(const RawFileSys& owner, const QString& path, long long sector, PdfScanner& s, uint64_t eof,
                        uint64_t span, PdfName& name)
{
    uint64_t end = BehindEofLine(s, eof);
    for (uint64_t update = UpdateStart(s, end); update != 0 && !StopRequested(); update = UpdateStart(s, end)) {
        uint64_t reached = 0;
        const uint64_t next = WalkToEof(owner, path, sector, s, update, span, name, reached);
        if (next == 0)
            break;
        end = BehindEofLine(s, next);
    }
    return end;
}

} // namespace

bool RawFileSys::AIVersion9PDF(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    pApp.m_bIllustratorPdf = 0;
    SourceWindow w(*this, sourcePath, startSector, std::max<uint64_t>(SectorMultiplier() * kSector, kMetadataSpan));
    if (!w.Load(0))
        return false;
    if (!w.Matches(0, "%PDF", 4) || StopRequested())
        return false;
    if (!HasMetadata(w))
        return false;
    // PDF measures on this detector's behalf and leaves the size behind.
    pApp.m_bIllustratorPdf = 1;
    m_qwPdfSize = 0;
    PDF(record, sourcePath, startSector);
    pApp.m_bIllustratorPdf = 0;
    result.SetSize(m_qwPdfSize);
    return m_qwPdfSize != 0;
}

bool RawFileSys::PDF(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    pApp.m_bPdfTitleFound = 0;
    const uint64_t S = SectorMultiplier() * kSector;
    const uint64_t span = SectorMultiplier() * kSearchSpan;
    {
        // The whole first kilobyte is read, whatever the sector size.
        SourceWindow first(*this, sourcePath, startSector, std::max<uint64_t>(S, kMetadataSpan));
        if (!first.Load(0) || !first.Matches(0, "%PDF", 4))
            return false;
        if (!pApp.m_bIllustratorPdf && HasMetadata(first))
            return false;
    }
    if (StopRequested())
        return false;

    PdfScanner s(*this, sourcePath, startSector, 2 * S);
    PdfName name;
    uint64_t end = 0;
    bool eofFound = false;
    uint64_t P = 13;
    for (uint64_t looked = 0; looked < span; ++P, ++looked) {
        if (StopRequested() || !s.At(P))
            break;
        if (s.Is(P, "/Linearized") || s.Is(P, "/Length"))
            break;
    }
    if (s.At(P) && s.Is(P, "/Linearized")) {
        // The linearization dictionary states the document's length.
        uint64_t L = 0, T = 0, H = 0;
        for (uint64_t q = P + 11; q < P + 11 + S && s.w.Contains(q, 3) && (!L || !T || !H); ++q) {
            if (IsNumberKey(s.w, q, "/L"))
                L = Number(s.w, q + 2);
            else if (IsNumberKey(s.w, q, "/T"))
                T = Number(s.w, q + 2);
            else if (s.Is(q, "/H"))
                H = Number(s.w, q + 2);
        }
        if (L == 0)
            return false;
        // The title and date stand in the objects near the first-page trailer.
        const uint64_t m = SectorMultiplier();
        uint64_t from = T > H + H / 2 ? T - H - H / 2 : 0;
        if (L > 40960 * m && T >= 30720 * m)
            from = from > 10240 * m ? from - 10240 * m : 0;
        const uint64_t bytes = L >= 102400 * m ? 51200 * m
                               : L >= 51200 * m ? 25600 * m
                               : L >= 25600 * m ? 10752 * m
                               : L >= 4096 * m  ? 2048 * m
                                                : 1024 * m;
        for (uint64_t q = from; q < from + bytes && !StopRequested() && s.At(q); ++q)
            if (ReadName(*this, sourcePath, startSector, q, s, name) && !name.title.isEmpty())
                break;
        // The stated length ends behind the last "%%EOF" line; updates
        // appended later follow it.
        end = L;
        for (uint64_t q = L >= 7 ? L - 7 : 0; q < L && s.At(q); ++q) {
            if (s.Is(q, "%%EOF")) {
                end = std::max(L, EndOverUpdates(*this, sourcePath, startSector, s, q, span, name));
                eofFound = true;
                break;
            }
        }
    } else if (s.At(P) && s.Is(P, "/Length")) {
        uint64_t reached = P;
        const uint64_t eof = WalkToEof(*this, sourcePath, startSector, s, P, span, name, reached);
        eofFound = eof != 0;
        end = eofFound ? EndOverUpdates(*this, sourcePath, startSector, s, eof, span, name) : reached;
    } else {
        end = P;
    }

    const uint64_t size = eofFound ? end : end + kTrailingBytes;
    if (pApp.m_bIllustratorPdf) {
        m_qwPdfSize = size;
        pApp.m_bPdfTitleFound = 0;
        return false;
    }
    QString& text = pApp.m_strCarvingName;
    const QByteArray& own = name.title.isEmpty() ? name.date : name.title;
    if (!own.isEmpty()) {
        pApp.m_bPdfTitleFound = 1;
        text = QString::fromLatin1(own);
        text += QLatin1Char('-') + QString::number(startSector);
    }
    result.SetSize(size);
    return true;
}
