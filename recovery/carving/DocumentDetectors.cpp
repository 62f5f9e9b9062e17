// Application documents and small containers measured by a length in their
// header or by an end marker: compiled AppleScript, ClarisWorks, Flash movies,
// video and sources, QuickBooks, Mathematica notebooks, Apple Mail messages,
// FileMaker databases and HTML pages.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

#include <QByteArrayMatcher>

#include <algorithm>

namespace {

// Recognises document types by fixed signature bytes and works out how long each file is. A
// detector loads a window at the candidate's start sector, compares the signature, then takes the
// size from a header field, a walk over chunks or tags, or a search for an end marker. Returning
// false rejects the candidate. Returning true without a SetSize call accepts it with its size left
// unmeasured, as happens when a later window cannot be loaded. The QuickBooks, mail and HTML
// detectors also write the shared pApp.m_strCarvingName, ending it with the start sector. Long
// walks poll StopRequested and end early when it is set.
constexpr uint64_t kSector = 512;
constexpr uint64_t kScriptWindow = 5242880;
constexpr uint64_t kNotebookWindow = 10485760;
constexpr uint64_t kMailWindow = 5242880;
constexpr uint64_t kHtmlWindow = 2097152;
// Has to reach past the last field read for the newest version, the 16-bit value at 4108.
constexpr uint64_t kFileMakerWindow = 12288;
// The QuickBooks company file's fields all lie in its first 7.5 KiB.
constexpr uint64_t kCompanyFileHead = 8192;
constexpr uint64_t kClarisLimit = 52428800;
// Counts consecutive unrecognised bytes; a recognised chunk sets the count back to zero.
constexpr uint64_t kClarisSkipLimit = 1048576;
constexpr uint64_t kSwfLimit = 1073741824;

// The window's loaded bytes as one array.
QByteArray Loaded(const SourceWindow& w)
{
    // The array borrows the window's memory instead of copying it, so it must not be used after
    // the window is reloaded or destroyed. Positions found in it count from w.Base(), not from the
    // file's start.
    const unsigned char* p = w.At(w.Base(), w.Size());
    return QByteArray::fromRawData(reinterpret_cast<const char*>(p), static_cast<int>(w.Size()));
}

// The name text of these documents: a title piece, then the start sector.
void SetName(QString& name, const QString& title, long long startSector)
{
    // The title is cut before the sector is appended, so a long title cannot push the sector
    // number out of the name.
    name = title.left(CarvedNameText::kMaxUnits);
    CarvedNameText::AppendSector(name, startSector);
}

QString TextOf(const QByteArray& bytes)
{
    return QString::fromUtf8(CarvedNameText::UpToNul(bytes));
}

} // namespace

bool RawFileSys::SCPT(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, kScriptWindow);
    if (!w.Load(0) || !w.Matches(0, "FasdUAS ", 8) || StopRequested())
        return false;
    // The search starts behind the 8-byte signature. A marker at 1000 gives a size of 1004, as its
    // own four bytes belong to the file. A script whose marker lies beyond the 5 MiB window is
    // rejected.
    const int end = Loaded(w).indexOf(QByteArray("\xFA\xDE\xDE\xAD", 4), 8);
    if (end < 0)
        return false;
    result.SetSize(uint64_t(end) + 4);
    return true;
}

// Walks the chunks from offset 8 until the ETBL chunk, whose end is the file's end. Bytes that
// start no known chunk are passed one at a time, so the walk can find its place again after a gap.
bool RawFileSys::CWK(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    if (!w.Load(0) || !w.Matches(3, "\x00\x42\x4F\x42\x4F", 5))
        return false;
    // One sector unit is enough for the signature; the walk gets a window of two, which is
    // reloaded as it advances.
    w.Resize(2 * S, false);
    if (!w.Load(0))
        return true;
    // HDNI and STYL are honoured only the first time. Later occurrences are passed over as plain
    // bytes and their length fields are not followed.
    bool seenHdni = false, seenStyl = false;
    uint64_t skipped = 0;
    for (uint64_t v = 8;;) {
        // Ends a walk that finds no ETBL: either it has gone beyond 50 MiB or 1 MiB in a row held
        // no known tag. The place reached, including the bytes passed over, becomes the size.
        if (v > kClarisLimit || skipped >= kClarisSkipLimit) {
            result.SetSize(v);
            return true;
        }
        // Without a window, or when stopped, the file is left unmeasured.
        if (StopRequested())
            return true;
        // Reloading starts four bytes early because a CHNK tag needs the value standing in front
        // of it.
        if (!w.Contains(v, 12) && !w.Load(v >= 4 ? v - 4 : v))
            return true;
        // The big-endian length behind a tag leaves out the 8 bytes of tag and length, so callers
        // add 8. It is widened to 64 bits so that the sums cannot wrap.
        auto length = [&] { return uint64_t(w.U32(v + 4, true)); };
        if (w.Matches(v, "ETBL", 4)) {
            result.SetSize(v + 8 + length());
            return true;
        }
        if (w.Matches(v, "CHNK", 4)) {
            // The value in front of the tag gives the distance to the next
            // chunk; the walk always moves on.
            const uint64_t L = v >= 4 ? w.U32(v - 4, true) : 0;
            // A value of 600 moves the walk 500 bytes, 50 moves it 50, and 0 or 100 moves it the
            // minimum of 4. Without that minimum a zero step would loop here forever.
            v += std::max<uint64_t>(L > 99 ? L - 100 : L, 4);
            skipped = 0;
        } else if (w.Matches(v, "DSET", 4) || (!seenHdni && w.Matches(v, "HDNI", 4))
                   || (!seenStyl && w.Matches(v, "STYL", 4))) {
            seenHdni = seenHdni || w.Matches(v, "HDNI", 4);
            seenStyl = seenStyl || w.Matches(v, "STYL", 4);
            v += 8 + length();
            skipped = 0;
        } else {
            ++v;
            ++skipped;
        }
    }
}

// Accepts only the uncompressed form, "FWS", whose little-endian header field at 4 holds the
// length of the whole file.
bool RawFileSys::SWF(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "FWS", 3))
        return false;
    const uint64_t size = w.U32(4, false);
    // A length above 1 GiB is taken as a false match; size and preview range are cleared before
    // the candidate is rejected.
    if (size > kSwfLimit) {
        result.SetSize(0);
        result.extent.dwPreviewOffset = 0;
        result.extent.dwPreviewLength = 0;
        return false;
    }
    result.SetSize(size);
    return true;
}

bool RawFileSys::QBB(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    if (!w.Load(0) || !w.Matches(0, "\x45\x86\x00\x00\x06\x00", 6))
        return false;
    const uint64_t L = w.U32(55, false);
    // The stored path of the company file ends in front of this marker.
    static const char kMarker[] = "\x00\x45\x86\x04\x00\x04\x00\x01";
    uint64_t marker = 71;
    // The limit keeps the 8-byte comparison inside the window. With a 512-byte window the last
    // place tried is 432.
    while (marker + 80 <= S && !w.Matches(marker, kMarker, 8))
        ++marker;
    const bool found = marker + 80 <= S;
    const uint64_t end = found ? marker : S;
    // The path's last byte is dropped.
    const int bytes = static_cast<int>(end - 71) - 1;
    QString path = TextOf(QByteArray(reinterpret_cast<const char*>(w.At(71, end - 71)), std::max(bytes, 0)));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The longer ending has to go first: removing ".QB" before it would leave a stray "W" in the
    // name.
    path.remove(QStringLiteral(".QBW"), Qt::CaseInsensitive);
    path.remove(QStringLiteral(".QB"), Qt::CaseInsensitive);
    QString& name = pApp.m_strCarvingName;
    name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).left(CarvedNameText::kMaxUnits);
    if (!found)
        return false;
    // With the marker at 120 the size is L + 133.
    result.SetSize(L + marker + 13);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}

bool RawFileSys::FLV(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "FLV", 3))
        return false;
    // From the back-pointer behind the header: each tag's 11-byte header,
    // its data and the next back-pointer.
    uint64_t v = 9;
    while (!StopRequested()) {
        // The 15 bytes are the 4-byte back-pointer and the 11-byte tag header behind it.
        if (!w.Contains(v, 15) && !w.Load(v))
            return true;
        const uint8_t type = w.U8(v + 4);
        // Audio, video and script data are the known tag types. Any other value means the stream
        // has ended, and the 4 added bytes keep the last back-pointer in the file.
        if (type != 8 && type != 9 && type != 18) {
            v += 4;
            break;
        }
        const uint64_t data = uint64_t(w.U8(v + 5)) << 16 | uint64_t(w.U8(v + 6)) << 8 | w.U8(v + 7);
        // A tag with 100 data bytes moves v from 9 to 124, the back-pointer that follows it.
        v += data + 15;
    }
    result.SetSize(v);
    return true;
}

bool RawFileSys::NBP(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, kNotebookWindow);
    if (!w.Load(0) || !w.Matches(0, "(* Content-type:", 16) || !w.Matches(25168, "mgV65", 5))
        return false;
    uint64_t at = 25327;
    if (!StopRequested()) {
        while (at + 17 <= kNotebookWindow && !StopRequested()) {
            // Steps over the opening of a cell at once. The signature word ends the walk 47 bytes
            // from its start; without it the size is wherever the walk stopped, at the latest
            // around the end of the 10 MiB window.
            if (w.Matches(at, "Cell[", 5)) {
                at += 50;
            } else if (w.Matches(at, "NotebookSignature", 17)) {
                at += 47;
                break;
            } else {
                ++at;
            }
        }
    }
    result.SetSize(at);
    return true;
}

bool RawFileSys::GetEMLXFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow head(*this, sourcePath, startSector, 2 * S);
    if (!head.Load(0))
        return false;
    uint64_t k = 0;
    // The first mail header must start within the first ten bytes, which leaves room for the
    // count's line only.
    while (k <= 9 && !head.Matches(k, "Return-Path", 11) && !head.Matches(k, "Mime-Version", 12))
        ++k;
    if (k > 9)
        return false;
    // The message's byte count stands in front of it on its own line.
    uint64_t count = 0;
    for (uint64_t i = 0; i + 1 < k; ++i)
        count = count * 10 + (head.U8(i) >= '0' && head.U8(i) <= '9' ? head.U8(i) - '0' : 0);
    // For "1234", a line feed and then "Return-Path", k is 5 and the count 1234, so the message
    // ends at 1239. The loop above leaves out the byte just before the header, the line end. With
    // no count line, E is 0.
    const uint64_t E = k == 0 ? 0 : k + count;

    SourceWindow w(*this, sourcePath, startSector, kMailWindow);
    if (!w.Load(E))
        return true;
    QString& name = pApp.m_strCarvingName;
    // Used when no property list follows the message or a stop was requested: half a MiB is
    // allowed behind it.
    uint64_t size = E + 524288;
    if (w.Matches(E, "<?xml", 5) && !StopRequested()) {
        // The property list behind the message: its end and the subject.
        const QByteArray all = Loaded(w);
        const int from = static_cast<int>(E - w.Base()) + 6;
        static const QByteArrayMatcher end(QByteArray("</plist>"));
        static const QByteArrayMatcher key(QByteArray("<key>subject</key>"));
        const int plistEnd = end.indexIn(all, from);
        const int subject = key.indexIn(all, from);
        QByteArray title;
        // A subject key behind the list's end belongs to other data and is ignored.
        if (subject >= 0 && (plistEnd < 0 || subject < plistEnd)) {
            // The 28 bytes are the 18 of the key element, a line feed, a tab and the 8 of
            // "<string>".
            const int value = subject + 28;
            const int close = all.indexOf("</string>", value);
            title = all.mid(value, close < 0 ? 64 : std::min(close - value, 64));
        }
        // The end tag has 8 bytes and the ninth is its line feed.
        size = plistEnd >= 0 ? w.Base() + static_cast<uint64_t>(plistEnd) + 9 : E + 2048 + w.Size();
        if (title.size() > 3)
            name = TextOf(title);
    }
    result.SetSize(size);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}

bool RawFileSys::GetFileMakerSize(void* record, QString sourcePath, long long startSector, char kind)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kFileMakerWindow);
    if (!w.Load(0) || !w.Matches(0, "\x00\x01\x00\x00\x00\x02\x00\x01\x00\x05\x00\x02\x00\x02\xC0", 15))
        return false;
    static const char* const kVersions[] = {"Pro 3.0", "Pro 5.0", "Pro 7.0"};
    // The kind picks the version text expected at 542, so the same header is rejected when asked
    // for under another kind. The range check comes first because kind indexes the table.
    if (kind < 0 || kind > 2 || !w.Matches(542, kVersions[static_cast<int>(kind)], 7))
        return false;
    // Stands in as the size when the 16-bit field behind the count is zero.
    const uint64_t unknown = uint64_t(SectorMultiplier()) * 2097152;
    if (kind < 2)
        result.SetSize(w.U16(2058, true) == 0 ? unknown : uint64_t(w.U32(2054, true)) * 1024 + 2048);
    else
        result.SetSize(w.U16(4108, true) == 0 ? unknown : uint64_t(w.U32(4104, true)) * 4096 + 4096);
    return true;
}

namespace {

// A document type declaration of HTML in any letter case: "<!DOCTYPE html>"
// of HTML5 and the "<!DOCTYPE HTML PUBLIC ..." of the older versions.
bool HtmlDoctype(const SourceWindow& w)
{
    const unsigned char* at = w.At(0, 15);
    if (!at)
        return false;
    // Checking the fifteenth byte makes sure the word "html" ends there and is not the start of a
    // longer one.
    return QByteArray(reinterpret_cast<const char*>(at), 14).toLower() == "<!doctype html" && (at[14] == ' ' || at[14] == '>');
}

} // namespace

bool RawFileSys::HTML(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kHtmlWindow);
    if (!w.Load(0) || !(HtmlDoctype(w) || w.Matches(0, "<html", 5) || w.Matches(0, "<HTML", 5)))
        return false;
    QString& name = pApp.m_strCarvingName;
    QString title;
    uint64_t at = 0;
    if (!StopRequested()) {
        const QByteArray all = Loaded(w);
        // The strict bound means that the byte right behind a closing tag found here is still
        // inside the window.
        while (at + 7 < kHtmlWindow && !StopRequested()) {
            if (w.Matches(at, "<TITLE>", 7) || w.Matches(at, "<title>", 7)) {
                const int from = static_cast<int>(at) + 7;
                int close = all.indexOf("</TITLE>", from);
                const int lower = all.indexOf("</title>", from);
                // Takes the nearer of the two spellings, so a later closing tag in the other case
                // cannot stretch the title. With neither present, 64 bytes are taken.
                if (close < 0 || (lower >= 0 && lower < close))
                    close = lower;
                QByteArray text = all.mid(from, close < 0 ? 64 : std::min(close - from, 64));
                if (!text.isEmpty() && (text[0] == '\n' || text[0] == '\r' || text[0] == '.'))
                    text[0] = '-';
                title = TextOf(text);
                at = static_cast<uint64_t>(from) + static_cast<uint64_t>(text.size());
            } else if (w.Matches(at, "</html>", 7) || w.Matches(at, "</HTML>", 7)) {
                // The closing tag and its line end, if any: the page's last bytes.
                at += 7;
                if (w.U8(at) == '\r')
                    ++at;
                if (w.U8(at) == '\n')
                    ++at;
                break;
            } else {
                ++at;
            }
        }
    }
    result.SetSize(at);
    SetName(name, title, startSector);
    return true;
}

bool RawFileSys::QBW(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, RoundUpToSectors(kCompanyFileHead, SectorMultiplier() * kSector));
    if (!w.Load(0))
        return false;
    QString title;
    if (w.Matches(3, "\x00\x56\x00\x00\x00\x01\x00\x00", 8)) {
        // One more block than the field says: 99 gives 102400 bytes.
        result.SetSize((uint64_t(w.U32(52, false)) + 1) * 1024);
        static const char kZeros[8] = {};
        if (!StopRequested() && !w.Matches(7313, kZeros, 8)) {
            // The company name runs to the first eight zero bytes.
            uint64_t end = 7314;
            // At most 65 bytes are taken, 7313 to 7377, even if no zero run follows.
            while (end < 7314 + 64 && !w.Matches(end, kZeros, 8))
                ++end;
            title = TextOf(QByteArray(reinterpret_cast<const char*>(w.At(7313, end - 7313)), static_cast<int>(end - 7313)));
        }
    } else if (w.Matches(20, "\x5E\xBA\x7A\xDA", 4)) {
        // This second layout counts 4096-byte pages and yields no title, so the name holds only
        // the sector.
        result.SetSize(uint64_t(w.U32(28, false)) * 4096);
    } else {
        return false;
    }
    SetName(pApp.m_strCarvingName, title, startSector);
    return true;
}

// Reads an OLE compound file and accepts it if the second directory entry is named "Contents".
bool RawFileSys::AdobeFlash(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return false;
    const uint64_t F = w.U32(44, false);
    // Sector numbers count from behind the 512-byte header, hence the added one: directory sector
    // 0 lies at 512.
    const uint64_t directory = (uint64_t(w.U32(48, false)) + 1) * 512;
    if (!w.Load(directory))
        return false;
    static const char kRoot[] = "R\0o\0o\0t\0 \0E\0n\0t\0r\0y";
    static const char kContents[] = "C\0o\0n\0t\0e\0n\0t\0s\0";
    // Names are stored as UTF-16, so the ten letters of "Root Entry" take 19 bytes without the
    // last zero.
    const bool root = w.Matches(directory, kRoot, 19) || w.Matches(directory, "\x00\x52", 2);
    if (!root || !w.Matches(directory + 128, kContents, 16))
        return false;
    // Each allocation table sector has 128 entries for 512-byte sectors and so covers 65536 bytes.
    // The result is the most the tables can describe: two of them give 131584.
    result.SetSize(F * 65536 + 512);
    return true;
}
