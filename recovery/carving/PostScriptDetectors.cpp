// PostScript files measured by their closing comments, drawing and layout
// documents stored as compound files, and layout programs' EPS files with a
// DOS EPS header.
#include <algorithm>

#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kPostScript2Window = 5242880;
constexpr uint64_t kPostScriptWindow = 10485760;
constexpr uint64_t kPostScriptLimit = kPostScriptWindow - 1;
constexpr uint64_t kBytesPerFatSector = 65536;

bool LineEndPair(const SourceWindow& w, uint64_t at)
{
    return w.Matches(at, "\r\r", 2) || w.Matches(at, "\n\n", 2);
}

bool LineStart(const SourceWindow& w, uint64_t at)
{
    const uint8_t before = w.U8(at - 1);
    return before == '\n' || before == '\r';
}

// Behind the "%%EOF" comment line that closes the document: a comment counts
// only at the start of a line (a procedure set may hold the text "(%%EOF)" in
// a string) and outside the documents embedded between "%%BeginDocument" and
// "%%EndDocument"; its line end (CR, LF or CR LF) belongs to the file.
uint64_t ClosingCommentEnd(const SourceWindow& w, uint64_t limit = kPostScriptLimit)
{
    int embedded = 0;
    for (uint64_t q = 12; q + 5 <= limit; ++q) {
        if (w.U8(q) != '%' || w.U8(q + 1) != '%' || !LineStart(w, q))
            continue;
        if (w.Matches(q, "%%BeginDocument", 15)) {
            ++embedded;
        } else if (w.Matches(q, "%%EndDocument", 13)) {
            embedded = std::max(embedded - 1, 0);
        } else if (embedded == 0 && w.Matches(q, "%%EOF", 5)) {
            uint64_t end = q + 5;
            if (w.U8(end) == '\r')
                ++end;
            if (w.U8(end) == '\n')
                ++end;
            return end;
        }
    }
    return 0;
}

// The size by the closing comments of a version 2.0, 3.1 or 3.0 file; 0 when
// the window holds no end.
uint64_t PostScriptEnd(const SourceWindow& w)
{
    if (w.Matches(11, "2.0", 3)) {
        // The "%%EOF" comment line ends the file as in version 3.0 (the
        // procedure sets of converters hold the text "(%%EOF)"); a file
        // without one ends behind its page count when no comment follows it.
        if (const uint64_t end = ClosingCommentEnd(w))
            return end;
        for (uint64_t i = 11; i + 8 <= kPostScriptLimit;) {
            if (w.Matches(i, "Pages: 1", 8)) {
                if (i + 14 > kPostScriptLimit)
                    return 0;
                if (w.Matches(i + 8, "\n\n", 2)) {
                    i += 10;
                    continue;
                }
                uint64_t percent = 0;
                for (uint64_t k = 8; k <= 12 && !percent; ++k)
                    percent = w.U8(i + k) == '%' ? k : 0;
                if (!percent)
                    return i + 11;
                i += percent + 1;
            } else {
                ++i;
            }
        }
        return 0;
    }
    if (w.Matches(11, "3.1\r", 4)) {
        for (uint64_t i = 11; i + 4 <= kPostScriptLimit; ++i) {
            if (!w.Matches(i, "%EOF", 4))
                continue;
            if (i + 5 > kPostScriptLimit)
                return 0;
            if (!LineEndPair(w, i + 4))
                return i + 6;
            i += 4;
        }
        return 0;
    }
    return ClosingCommentEnd(w);
}

// The root entry and the names of the first directory entries of a
// compound file; true when the document test passes.
template <typename Test>
bool CompoundDocument(RawFileSys& fs, const QString& path, long long startSector, uint64_t& size, Test test)
{
    const uint64_t S = fs.SectorMultiplier() * kSector;
    SourceWindow w(fs, path, startSector, S);
    if (!w.Load(0) || !w.Matches(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return false;
    const uint64_t fatSectors = w.U32(44, false);
    const uint64_t directory = w.U32(48, false);
    // The directory sector by its byte offset behind the 512-byte header,
    // whatever the device's sector size.
    const uint64_t at = (directory + 1) * kSector;
    SourceWindow d(fs, path, startSector, 2 * S);
    if (!d.Load(at) || !d.Matches(at, "R\0o\0o\0t\0 \0E\0n\0t\0r\0y", 19) || !test(d, at))
        return false;
    size = fatSectors * kBytesPerFatSector + kSector;
    return true;
}

} // namespace

bool RawFileSys::PostScript2(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kPostScript2Window);
    if (!w.Load(0) || !w.Matches(0, "%!Po", 4) || w.Matches(15, "EPSF", 4) || StopRequested())
        return false;
    // The closing "%%EOF" line ends the file; "%%Pages: 1" also stands in
    // the header comments, so it only serves when there is none.
    if (const uint64_t end = ClosingCommentEnd(w, std::min(kPostScript2Window, w.Valid()))) {
        result.SetSize(end);
        return true;
    }
    for (uint64_t q = 0; q <= kPostScript2Window - 10; ++q) {
        if (w.Matches(q, "Pages: 1", 8)) {
            result.SetSize(q + 10);
            return true;
        }
    }
    return false;
}

bool RawFileSys::PostScript(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kPostScriptWindow);
    if (!w.Load(0) || !w.Matches(0, "%!PS", 4) || w.Matches(15, "EPSF", 4))
        return false;
    if (!w.Matches(11, "2.0", 3) && !w.Matches(11, "3.1\r", 4) && !w.Matches(11, "3.0", 3) && !w.Matches(12, "3.0", 3))
        return false;
    // Without an end in the window the size stays 0: no hit.
    result.SetSize(StopRequested() ? 0 : PostScriptEnd(w));
    return true;
}

bool RawFileSys::CoralDraw(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    uint64_t size = 0;
    const bool drawing = CompoundDocument(*this, sourcePath, startSector, size, [](const SourceWindow& d, uint64_t at) {
        for (uint64_t entry : {128, 256, 384})
            if (d.Matches(at + entry, "P\0e\0r\0f\0e\0c\0t\0", 14))
                return true;
        return d.Matches(at + 128, "M\0a\0i\0n\0", 8) || d.Matches(at + 128, "S\0l\0i\0d\0e\0S\0", 12);
    });
    if (!drawing)
        return false;
    result.SetSize(size);
    return true;
}

bool RawFileSys::PageMaker(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    uint64_t size = 0;
    const bool layout = CompoundDocument(*this, sourcePath, startSector, size, [](const SourceWindow& d, uint64_t at) {
        return d.Matches(at + 128, "P\0a\0g\0e\0M\0a\0k\0e\0r", 17);
    });
    if (!layout)
        return false;
    result.SetSize(size);
    return true;
}

bool RawFileSys::QuarkEPS(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "\xC5\xD0\xD3\xC6", 4))
        return false;
    result.SetSize(uint64_t(w.U32(20, false)) + w.U32(24, false));
    return true;
}
