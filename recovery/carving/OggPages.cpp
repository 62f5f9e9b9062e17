#include <algorithm>

#include "recovery/carving/OggPages.h"

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/WindowText.h"

namespace {

constexpr uint64_t kTitleText = 128;
constexpr uint64_t kFieldName = 6; // "title="

} // namespace

uint64_t OggPageEnd(const SourceWindow& w, uint64_t page)
{
    const uint64_t segments = w.U8(page + 26);
    uint64_t length = 27 + segments;
    for (uint64_t i = 0; i < segments; ++i)
        length += w.U8(page + 27 + i);
    return page + length;
}

bool OggCarriesVideo(const SourceWindow& w)
{
    // Far more than the streams of any real file.
    constexpr int kMostStreams = 64;
    uint64_t page = 0;
    for (int k = 0; k < kMostStreams && w.Contains(page, 27) && w.Matches(page, "OggS", 4); ++k) {
        // Only first pages ("beginning of stream") name a stream's codec.
        if ((w.U8(page + 5) & 0x02) == 0)
            break;
        const uint64_t packet = page + 27 + w.U8(page + 26);
        if (w.Matches(packet, "\x80theora", 7) || w.Matches(packet, "\x01video", 6))
            return true;
        page = OggPageEnd(w, page);
    }
    return false;
}

void OggComments::Read(const SourceWindow& w, uint64_t page)
{
    const uint64_t packet = page + 27 + w.U8(page + 26);
    if (!w.Matches(packet + 1, "vorbis", 6) || !w.Matches(packet + 11, "Xiph", 4))
        return;
    const uint64_t vendorLength = w.U32(packet + 7, false);
    const uint64_t vendor = packet + 11;
    // The reference encoder ends its vendor text with its build date.
    if (vendorLength >= 8) {
        const unsigned char* d = w.At(vendor + vendorLength - 8, 8);
        if (d) {
            const QByteArray digits(reinterpret_cast<const char*>(d), 8);
            m_date = digits.left(4) + ':' + digits.mid(4, 2) + ':' + digits.mid(6, 2);
        }
    }
    const uint64_t countAt = vendor + vendorLength;
    const uint64_t count = w.U32(countAt, false);
    uint64_t at = countAt + 4;
    for (uint64_t i = 0; i < count && w.Contains(at, 9) && !StopRequested(); ++i) {
        const uint64_t length = w.U32(at, false);
        if (w.Matches(at + 4, "title", 5) || w.Matches(at + 4, "TITLE", 5) || w.Matches(at + 4, "Title", 5)) {
            // A length below the field name's own wraps, as the format's
            // writers have always read it, and is then cut to the limit.
            const uint64_t width = std::min(length - kFieldName, kTitleText);
            m_title = WindowText(w, at + 4 + kFieldName, width);
            m_titled = true;
            return;
        }
        at += 4 + length;
    }
}

void OggComments::Name(QString& name) const
{
    if (m_titled)
        name = QString::fromLatin1(m_title);
    if (!m_date.isEmpty())
        CarvedNameText::AppendDate(name, m_date);
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
}
