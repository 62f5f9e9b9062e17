// RealMedia and RealAudio files, the index files of tape-less camcorders
// and PICT pictures holding a QuickTime JPEG image.
#include <algorithm>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/WindowText.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kDateValue = 127;
constexpr uint64_t kIndexHeader = 20;
constexpr uint64_t kIndexEntry = 14;

// The date of a stream property ("5/3/2012 14:30:07" and the like): month,
// day, year, hours, minutes and seconds in that order.
QString DatePiece(const QByteArray& value)
{
    QList<int> n;
    const QRegularExpression digits(QStringLiteral("[0-9]+"));
    for (auto it = digits.globalMatch(QString::fromLatin1(value)); it.hasNext() && n.size() < 6;)
        n << it.next().captured().toInt();
    if (n.size() < 6)
        return QString();
    const QDateTime when(QDate(n[2], n[0], n[1]), QTime(n[3], n[4], n[5]));
    if (!when.isValid())
        return QString();
    const QLocale c = QLocale::c();
    return pApp.m_bJapanese ? c.toString(when, QStringLiteral("yyyy MMM dd AP hh:mm"))
                                : c.toString(when, QStringLiteral("MMM dd, yyyy hh:mm AP"));
}

constexpr uint64_t kDataHeader = 18;
constexpr uint64_t kPacketHeader = 12;
constexpr uint64_t kEndHeaderBytes = 8;

// The end of the packets of the data chunk at `data`, walked by their
// lengths; 0 when one of them is no packet or lies beyond the source.
uint64_t PacketsEnd(SourceWindow& w, uint64_t data)
{
    const uint32_t packets = w.U32(data + 10, true);
    uint64_t p = data + kDataHeader;
    for (uint32_t n = 0; n < packets; ++n) {
        if (StopRequested() || (!w.Contains(p, kPacketHeader) && !(w.Load(p) && w.Contains(p, kPacketHeader))))
            return 0;
        const uint16_t version = w.U16(p, true);
        const uint64_t length = w.U16(p + 2, true);
        if (version > 1 || length < kPacketHeader)
            return 0;
        p += length;
    }
    // The last packet must lie whole in the source.
    if (p > data + kDataHeader && !(w.Load(p - 1) && p - 1 < w.Base() + w.Valid()))
        return 0;
    // Some writers close the file with an eight-byte end header of zeros.
    static const char kEndHeader[kEndHeaderBytes] = {};
    if ((w.Contains(p, kEndHeaderBytes) || w.Load(p)) && p + kEndHeaderBytes <= w.Base() + w.Valid()
        && w.Matches(p, kEndHeader, kEndHeaderBytes))
        p += kEndHeaderBytes;
    return p;
}

constexpr uint64_t kMetadataSearch = 4194304;
constexpr uint64_t kFooterBytes = 12;
constexpr uint64_t kId3v1Bytes = 128;

// The end of a metadata section at `at`: behind the "RMJE" footer whose
// size field leads back to the "RJMD" property tree, and behind the ID3v1
// tag that may follow it; 0 when no such footer lies in reach.
uint64_t MetadataEnd(const RawFileSys& fs, const QString& path, long long startSector, uint64_t at)
{
    SourceWindow m(fs, path, startSector, kMetadataSearch);
    if (!m.Load(at))
        return 0;
    const uint64_t valid = m.Base() + m.Valid();
    for (uint64_t q = at + 8; q + kFooterBytes <= valid && !StopRequested(); ++q) {
        if (!m.Matches(q, "RMJE", 4))
            continue;
        const uint64_t tree = m.U32(q + 8, true);
        if (tree > q || q - tree < at || !m.Matches(q - tree, "RJMD", 4))
            continue;
        uint64_t end = q + kFooterBytes;
        if (end + kId3v1Bytes <= valid && m.Matches(end, "TAG", 3))
            end += kId3v1Bytes;
        return end;
    }
    return 0;
}

} // namespace

bool RawFileSys::RealMedia(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    uint64_t pos = 0;
    QString duration;
    QByteArray date;
    bool res = false;
    bool lastIndex = false;
    while (w.Load(pos) && !(lastIndex && !w.Matches(pos, "RMMD", 4))) {
        const uint64_t size = w.U32(pos + 4, true);
        if (w.Matches(pos, ".RMF", 4) || w.Matches(pos, "PROP", 4) || w.Matches(pos, "CONT", 4)
            || w.Matches(pos, "MDPR", 4) || w.Matches(pos, "DATA", 4)) {
            if (w.Matches(pos, "PROP", 4))
                duration = DisplayString(static_cast<int>(w.U32(pos + 30, true) / 1000));
            if (w.Matches(pos, "MDPR", 4)) {
                for (uint64_t j = pos + 4; j <= pos + size && w.Contains(j, 17); ++j) {
                    const uint64_t key = w.Matches(j, "Creation Date", 13) ? 13 : w.Matches(j, "Modification Date", 17) ? 17 : 0;
                    if (key) {
                        const uint64_t length = w.U16(j + key + 4, true);
                        date = WindowText(w, j + key + 6, std::min(length, kDateValue));
                    }
                }
            }
            if (size == 0 || !w.Contains(pos, 8) || StopRequested())
                break;
            if (w.Matches(pos, "DATA", 4)) {
                // The packets, counted in the chunk's header, end the media
                // data; writers without an index end the file there, and
                // some state a chunk size a few bytes too large.
                const uint64_t end = PacketsEnd(w, pos);
                if (end != 0) {
                    pos = end;
                    res = true;
                    continue;
                }
            }
            pos += size;
        } else if (w.Matches(pos, "RMMD", 4)) {
            // The metadata section ends the file: its footer, where the
            // writer put one, names the size of the property tree in front
            // of it and may be followed by an ID3v1 tag; else the section's
            // own size is its end.
            const uint64_t end = MetadataEnd(*this, sourcePath, startSector, pos);
            if (end == 0 && (size < 8 || !SourceHolds(sourcePath, startSector, pos + size)))
                break;
            res = true;
            pos = end != 0 ? end : pos + size;
            break;
        } else if (w.Matches(pos, "INDX", 4)) {
            res = true;
            const uint64_t next = w.U32(pos + 16, true);
            if (next == 0) {
                // The last index; only a metadata section may follow it.
                pos += kIndexHeader + kIndexEntry * w.U32(pos + 10, true);
                lastIndex = true;
                continue;
            }
            if (next < pos) {
                pos += next;
                break;
            }
            // An index pointing to itself would be visited for ever.
            if (next == pos || StopRequested())
                break;
            pos = next;
        } else {
            break;
        }
    }
    if (!res)
        return false;
    result.SetSize(pos);
    QString& name = pApp.m_strCarvingName;
    if (!duration.isEmpty())
        name = duration.replace(QLatin1Char(':'), QLatin1Char('-'));
    if (!date.isEmpty()) {
        const QString piece = DatePiece(date);
        if (!piece.isEmpty())
            CarvedNameText::AppendDate(name, piece.toUtf8());
        CarvedNameText::AppendSector(name, startSector);
    }
    return true;
}

bool RawFileSys::RAFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "\x2E\x72\x61\xFD", 4))
        return false;
    uint64_t base = 0;
    uint64_t h = 8;
    if (w.Matches(8, ".ra4", 4)) {
        base = 16 + uint64_t(w.U32(12, true));
        h = base;
    }
    if (!w.Load(h) || !w.Matches(h, "RaTC", 4))
        return false;
    result.SetSize(base + w.U32(h + 4, true) + 8);
    return true;
}

bool RawFileSys::MOI(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    // The size field behind the version counts the whole file, which holds
    // at least the fields compared here.
    if (!w.Load(0) || !w.Matches(0, "V6", 2) || w.U16(218, true) != w.U16(230, true) || w.U32(2, true) < 232)
        return false;
    result.SetSize(w.U32(2, true));
    const auto two = [](unsigned v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString time = QString::number(w.U16(6, true)) + QLatin1Char('-') + two(w.U8(8)) + QLatin1Char('-')
                         + two(w.U8(9)) + two(w.U8(10)) + QLatin1Char(':') + two(w.U8(11)) + QLatin1Char(':')
                         + QString::number(w.U16(12, true) / 1000);
    QString& name = pApp.m_strCarvingName;
    name += QLatin1Char('(') + time + QLatin1Char(')');
    name += QLatin1Char('(') + time + QLatin1Char(')');
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    return true;
}

bool RawFileSys::PCTFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(139, "Vjpeg", 5))
        return false;
    result.SetSize(uint64_t(w.U32(64, true)) + 196);
    return true;
}
