#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>

namespace {

constexpr uint64_t kBmpLimit = 52428800;      // 50 MiB
constexpr uint64_t kPngLimit = 524288000;     // 500 MiB
constexpr uint64_t kPngHeaderScan = 10485760; // bytes examined before the first image data
constexpr uint64_t kMostGifBlocks = 1u << 24;  // 8 million frames

bool Stopped()
{
    return pApp.m_bStopProcess != 0;
}

tagExtentInfo& ExtentOf(tagNTDIR* entry, tagExtentInfo& scratch)
{
    return entry->pCarveExtra ? *entry->pCarveExtra : scratch;
}

void Reject(tagNTDIR* entry, tagExtentInfo& extent)
{
    entry->llFileSize = 0;
    extent.dwPreviewOffset = 0;
    extent.dwPreviewLength = 0;
}

bool IsChunkType(const SourceWindow& w, uint64_t at)
{
    const unsigned char* t = w.At(at, 4);
    if (!t)
        return false;
    for (int i = 0; i < 4; ++i) {
        const bool letter = (t[i] >= 'A' && t[i] <= 'Z') || (t[i] >= 'a' && t[i] <= 'z');
        if (!letter)
            return false;
    }
    return true;
}

// Bytes of width x height pixels of the given bit count, in 128 bits: a
// damaged header's product can pass 64 bits, and must then stay too large.
uint64_t PixelBytes(uint64_t width, uint64_t height, uint64_t bits)
{
    const unsigned __int128 bytes = static_cast<unsigned __int128>(width) * height * bits / 8;
    return bytes > UINT64_MAX / 2 ? UINT64_MAX / 2 : static_cast<uint64_t>(bytes);
}

} // namespace

bool RawFileSys::BMP(void* record, QString sourcePath, long long startSector)
{
    auto* entry = static_cast<tagNTDIR*>(record);
    tagExtentInfo scratch{};
    tagExtentInfo& extent = ExtentOf(entry, scratch);
    SourceWindow w(*this, sourcePath, startSector, uint64_t(SectorMultiplier()) * 512u);
    if (!w.Load(0) || w.U32(6, false) != 0)
        return false;

    const uint32_t header = w.U32(14, false);
    const uint64_t image = w.U32(34, false);
    const uint64_t dataOffset = w.U32(10, false);
    const uint64_t fileField = w.U32(2, false);
    uint64_t width;
    uint64_t height;
    uint64_t size;
    if (header == 12) {
        width = w.U16(18, false);
        height = w.U16(20, false);
        size = std::max(dataOffset + PixelBytes(width, height, w.U16(24, false)), fileField);
    } else {
        width = w.U32(18, false);
        height = w.U32(22, false);
        if (image != 0) {
            size = dataOffset + image;
            // What a file holds behind its pixels (the colour profile of a
            // version 5 header) only the file's size counts; a size past
            // the limit is a damaged field, not a larger picture.
            if (fileField > size && fileField <= kBmpLimit)
                size = fileField;
        } else {
            // Headers of 13 to 39 bytes keep the later layout's places for these fields.
            size = std::max(dataOffset + PixelBytes(width, height, w.U16(28, false)), fileField);
        }
    }
    if (size > kBmpLimit) {
        Reject(entry, extent);
        return false;
    }
    entry->llFileSize = static_cast<int64_t>(size);
    extent.dwPreviewOffset = 0;
    extent.dwPreviewLength = static_cast<uint32_t>(size);
    QString& name = pApp.m_strCarvingName;
    if (width > 0 && height > 0 && width <= 9999 && height <= 9999)
        name += QString::number(width) + QLatin1Char('x') + QString::number(height);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}

bool RawFileSys::PNG(void* record, QString sourcePath, long long startSector)
{
    auto* entry = static_cast<tagNTDIR*>(record);
    tagExtentInfo scratch{};
    tagExtentInfo& extent = ExtentOf(entry, scratch);
    SourceWindow w(*this, sourcePath, startSector, 2ull * SectorMultiplier() * 512u);
    if (!w.Load(0) || !w.Matches(0, "\x89PNG", 4) || Stopped())
        return false;

    uint32_t width = 0;
    uint32_t height = 0;
    QByteArray source;
    QByteArray creation;
    uint64_t size = 0;
    bool ended = false;
    // A text chunk whose type is at t: the keywords that name the file.
    auto readText = [&](uint64_t t) {
        const uint64_t n = w.U32(t - 4, true);
        if (!w.Contains(t + 4, n) && n + 16 <= w.Size() && !w.Load(t - 4))
            return false;
        if (w.Contains(t + 4, n)) {
            if (n > 7 && w.Matches(t + 4, "Source\0", 7))
                source = QByteArray(reinterpret_cast<const char*>(w.At(t + 11, n - 7)), int(n - 7));
            else if (n > 13 && w.Matches(t + 4, "CreationTime\0", 13))
                creation = QByteArray(reinterpret_cast<const char*>(w.At(t + 17, n - 13)), int(n - 13));
        }
        return true;
    };
    // Header chunks: every offset up to the first image data is looked at.
    uint64_t t = 0;
    for (; t <= kPngHeaderScan; ++t) {
        if (Stopped())
            break;
        const uint64_t low = t >= 4 ? t - 4 : 0;
        if (!w.Contains(low, t + 12 - low) && !w.Load(low))
            break;
        if (w.Matches(t, "IHDR", 4)) {
            width = w.U32(t + 4, true);
            height = w.U32(t + 8, true);
        } else if (w.Matches(t, "tEXt", 4)) {
            if (!readText(t))
                break;
        } else if (w.Matches(t, "IDAT", 4)) {
            // From the first image data on, the chunks are followed by their
            // lengths to IEND: text chunks may sit between the data and IEND.
            uint64_t q = t + w.U32(t - 4, true) + 8;
            while (!Stopped() && q <= kPngLimit) {
                if (!w.Contains(q, 12) && !w.Load(q))
                    break;
                if (w.Matches(q + 4, "IEND", 4)) {
                    size = q + 12 + w.U32(q, true);
                    ended = true;
                    break;
                }
                if (!IsChunkType(w, q + 4)) {
                    // No chunk here: the image ends where an empty IEND would.
                    size = q + 12;
                    ended = true;
                    break;
                }
                const uint64_t length = w.U32(q, true);
                if (w.Matches(q + 4, "tEXt", 4) && !readText(q + 4))
                    break;
                q += 12 + length;
            }
            if (!ended)
                size = q;
            break;
        }
    }
    if (!ended || size > kPngLimit) {
        if (size > kPngLimit)
            Reject(entry, extent);
        return false;
    }

    entry->llFileSize = static_cast<int64_t>(size);
    extent.dwPreviewLength = static_cast<uint32_t>(size);
    QString& name = pApp.m_strCarvingName;
    name.clear();
    if (!creation.isEmpty())
        CarvedNameText::AppendDate(name, creation);
    if (!source.isEmpty())
        name += QString::fromUtf8(CarvedNameText::UpToNul(source));
    CarvedNameText::AppendSize(name, width, height);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}

bool RawFileSys::GIF(void* record, QString sourcePath, long long startSector)
{
    auto* entry = static_cast<tagNTDIR*>(record);
    tagExtentInfo scratch{};
    tagExtentInfo& extent = ExtentOf(entry, scratch);
    SourceWindow w(*this, sourcePath, startSector, 3ull * SectorMultiplier() * 512u);
    if (!w.Load(0) || !(w.Matches(0, "GIF87a", 6) || w.Matches(0, "GIF89a", 6)))
        return false;

    const uint16_t width = w.U16(6, false);
    const uint16_t height = w.U16(8, false);
    const uint8_t flags = w.U8(10);
    uint64_t v = 13;
    if (flags & 0x80)
        v += 3ull << ((flags & 7) + 1);

    // Makes the byte at v readable; false when the source has no more data.
    auto reach = [&](uint64_t offset, uint64_t width) { return w.Contains(offset, width) || w.Load(offset); };
    // Follows a chain of data sub-blocks to its zero terminator, which is consumed.
    auto subBlocks = [&]() {
        while (!Stopped() && reach(v, 1)) {
            const uint8_t length = w.U8(v);
            v += 1 + uint64_t(length);
            if (length == 0)
                return true;
        }
        return false;
    };

    // Every block moves v on, so the walk ends at the trailer, an unknown
    // block or the end of the source; the count of blocks is only a cap,
    // the same on every sector size (an animation has two blocks a frame).
    for (uint64_t step = 0; step < kMostGifBlocks && !Stopped() && reach(v, 2); ++step) {
        const uint8_t block = w.U8(v);
        if (block == 0x3B) {
            // The trailer is the file's last byte.
            v += 1;
            break;
        }
        if (block == 0x21) {
            v += 2;
            if (!subBlocks())
                break;
        } else if (block == 0x2C) {
            if (!reach(v, 10))
                break;
            const uint8_t local = w.U8(v + 9);
            v += 11;
            if (local & 0x80)
                v += 3ull << ((local & 7) + 1);
            if (!subBlocks())
                break;
        } else {
            break;
        }
    }

    entry->llFileSize = static_cast<int64_t>(v);
    extent.dwPreviewOffset = 0;
    extent.dwPreviewLength = static_cast<uint32_t>(v);
    QString& name = pApp.m_strCarvingName;
    name.clear();
    CarvedNameText::AppendSize(name, width, height);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}
