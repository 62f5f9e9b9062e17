// Encapsulated PostScript (DOS EPS with a binary header, and the EPSF
// versions of PostScript) and PostScript-based Illustrator documents, named
// by their document-structuring comments.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kPostScriptWindow = 20971520;
constexpr uint64_t kTitleText = 127;
constexpr uint64_t kDateText = 128;

// A comment's text from `from` up to one of `ends` or the line's end.
QByteArray CommentText(const SourceWindow& w, uint64_t from, uint64_t most, std::initializer_list<const char*> ends)
{
    QByteArray text;
    for (uint64_t i = from; w.Contains(i, 1) && uint64_t(text.size()) < most; ++i) {
        const char c = static_cast<char>(w.U8(i));
        if (c == '\r' || c == '\n' || c == '\0')
            break;
        bool stop = false;
        for (const char* e : ends)
            stop = stop || w.Matches(i, e, qstrlen(e));
        if (stop)
            break;
        text += c;
    }
    return text;
}

uint64_t Decimal(const SourceWindow& w, uint64_t at)
{
    uint64_t p = at;
    while (w.U8(p) == ' ')
        ++p;
    uint64_t value = 0;
    for (int digits = 0; digits < 18 && w.U8(p) >= '0' && w.U8(p) <= '9'; ++digits, ++p)
        value = value * 10 + (w.U8(p) - '0');
    return value;
}

// Whether the header comments name Illustrator as the writer: its documents
// carry a "%%Creator:" line naming it or its own "%AI..." comments. Other
// PostScript of the same first line (printer drivers, converters) is left
// to the PostScript detector.
bool IllustratorHeader(const SourceWindow& w)
{
    for (uint64_t p = 1; w.Contains(p, 14); ++p) {
        if (w.U8(p - 1) != '\n' && w.U8(p - 1) != '\r')
            continue;
        if (w.Matches(p, "%%EndComments", 13))
            return false;
        if (w.Matches(p, "%AI", 3) || w.Matches(p, "%%AI", 4))
            return true;
        if (w.Matches(p, "%%Creator:", 10) && CommentText(w, p + 10, 256, {}).contains("Illustrator"))
            return true;
    }
    return false;
}

} // namespace

bool RawFileSys::GetEPSMACFileName(QString sourcePath, long long startSector, long long offset)
{
    const uint64_t k = static_cast<uint64_t>(offset);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(k))
        return false;
    QByteArray title;
    QByteArray date;
    for (uint64_t p = k; w.Contains(p, 8) && !StopRequested(); ++p) {
        if (title.isEmpty() && w.Matches(p, "%%Title:", 8)) {
            pApp.m_bEpsTitleFound = 1;
            const uint64_t from = p + (w.Matches(p + 8, " (", 2) ? 10 : 9);
            title = CommentText(w, from, kTitleText, {"%%", ".EPS", ".eps", ".ai", ".AI", ")"});
        } else if (date.isEmpty() && w.Matches(p, "%%CreationDate:", 15)) {
            pApp.m_bEpsTitleFound = 1;
            date = CommentText(w, p + 15, kDateText, {"%%"}).trimmed();
        }
    }
    const QByteArray& text = title.isEmpty() ? date : title;
    if (text.isEmpty()) {
        pApp.m_bEpsTitleFound = 0;
        return false;
    }
    QString& name = pApp.m_strCarvingName;
    name = QString::fromLatin1(text);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}

uint64_t RawFileSys::GetAI_EPSFileSize(uint64_t offset, QString sourcePath, long long startSector)
{
    SourceWindow w(*this, sourcePath, startSector, kPostScriptWindow);
    if (!w.Load(offset))
        return offset;
    // The body is followed to its "%%EOF" comment line; data sections are
    // stepped over by their byte counts, as they may hold any bytes, and an
    // "%%EOF" inside the program text (a prolog may search its own input
    // for one) is no comment line.
    // Behind the bytes the read returned the window holds zeros, where no
    // comment starts: the walk ends at the window's end at once.
    const uint64_t read = w.Base() + w.Valid();
    uint64_t p = offset + 14;
    for (; w.Contains(p, 5) && !StopRequested(); ++p) {
        // The source ended first: the file runs to its end at most.
        if (p > read)
            return read;
        const bool lineStart = w.U8(p - 1) == '\n' || w.U8(p - 1) == '\r';
        if (lineStart && w.Matches(p, "%%BeginData", 11)) {
            p += 34 + Decimal(w, p + 12);
        } else if (lineStart && w.Matches(p, "%%EOF", 5)) {
            return p + 6;
        }
    }
    return p;
}

bool RawFileSys::EPS_AI(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    pApp.m_bEpsTitleFound = 0;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0))
        return false;
    QString& name = pApp.m_strCarvingName;
    uint64_t size = 0;
    if (w.Matches(0, "\xC5\xD0\xD3\xC6", 4)) {
        const uint64_t psOffset = w.U32(4, false);
        const uint64_t psLength = w.U32(8, false);
        const uint64_t tiffOffset = w.U32(20, false);
        const uint64_t tiffLength = w.U32(24, false);
        SourceWindow ps(*this, sourcePath, startSector, 10 * S);
        if (ps.Load(psOffset)) {
            for (uint64_t p = psOffset; ps.Contains(p, 9); ++p) {
                if (ps.Matches(p, "%%Title: ", 9)) {
                    name = QString::fromLatin1(CommentText(ps, p + 9, kTitleText, {".EPS", ".eps"}));
                    pApp.m_bEpsTitleFound = 1;
                    break;
                }
            }
        }
        // The file ends with whichever section comes last.
        if (psOffset < tiffOffset)
            size = tiffOffset + tiffLength;
        else if (tiffOffset < psOffset)
            size = psOffset + psLength;
    } else if (w.Matches(0, "%!PS-Adobe", 10)) {
        // Whatever the version its header names, the file ends behind its
        // "%%EOF" comment line: a version-1.2 or 2.0 header is no reason to
        // cut it at the first "showpage" of its prolog, or to take the
        // whole window.
        const bool version3 = w.Matches(15, "EPSF-3.0", 8);
        if (version3 || w.Matches(15, "EPSF-1.2", 8) || w.Matches(15, "EPSF-2.0", 8)) {
            const uint64_t from = version3 ? 24 : 15;
            GetEPSMACFileName(sourcePath, startSector, from);
            size = GetAI_EPSFileSize(from, sourcePath, startSector);
        } else {
            return false;
        }
    } else {
        return false;
    }
    // The start sector stands in the name text once.
    const QString sector = QLatin1Char('-') + QString::number(startSector);
    if (!name.isEmpty() && !name.endsWith(sector))
        name += sector;
    if (size == 0)
        return false;
    result.SetSize(size);
    return true;
}

bool RawFileSys::Adobe_AI(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "%!PS", 4) || w.Matches(15, "EPSF", 4) || !IllustratorHeader(w))
        return false;
    GetEPSMACFileName(sourcePath, startSector, 15);
    result.SetSize(GetAI_EPSFileSize(15, sourcePath, startSector));
    return true;
}
