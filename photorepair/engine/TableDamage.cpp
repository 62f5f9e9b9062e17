#include "photorepair/engine/TableDamage.h"

#include "photorepair/engine/OwnTables.h"
#include "photorepair/engine/QuantTables.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

struct Segment
{
    int marker;
    int body;   // offset of the bytes after the length field
    int length; // of the body
};

// The segments of the first image up to its first scan, as far as they are whole.
std::vector<Segment> HeaderSegments(const QByteArray& bytes)
{
    std::vector<Segment> list;
    const auto at = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return list;
    int p = 2;
    while (p + 4 <= bytes.size() && at(p) == 0xFF) {
        const int marker = at(p + 1);
        if (marker == 0xFF) {
            ++p; // fill byte
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            break;
        const int length = (at(p + 2) << 8) | at(p + 3);
        if (length < 2 || p + 2 + length > bytes.size())
            break;
        list.push_back({marker, p + 4, length - 2});
        p += 2 + length;
    }
    return list;
}

// Whether the table (natural order) bends where no encoder's table does: a
// value far above or below all of its neighbours in frequency (more than
// three times the largest, under a third of the smallest), or a step between
// two neighbours of more than four times. The DC value, which an encoder may
// keep apart from the rest, is compared only for standing above its
// neighbours, and is no neighbour of the others.
bool Bends(const int* natural)
{
    for (int i = 0; i < 64; ++i) {
        const int row = i / 8;
        const int column = i % 8;
        int most = 0;
        int least = 1 << 30;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int r = row + step[0];
            const int c = column + step[1];
            if (r < 0 || r > 7 || c < 0 || c > 7 || (r == 0 && c == 0))
                continue;
            const int neighbour = natural[r * 8 + c];
            most = std::max(most, neighbour);
            least = std::min(least, neighbour);
        }
        const int v = natural[i];
        if (v > 3 * most + 8)
            return true;
        if (i != 0 && (3 * v + 8 < least || v > 4 * least + 8))
            return true;
    }
    return false;
}

bool QuantisationDamaged(const QByteArray& bytes, const Segment& s)
{
    int p = s.body;
    const int end = s.body + s.length;
    while (p < end) {
        const int precision = static_cast<unsigned char>(bytes[p]) >> 4;
        const int number = static_cast<unsigned char>(bytes[p]) & 0x0F;
        const int width = precision == 0 ? 1 : 2;
        if (precision > 1 || number > 3 || p + 1 + 64 * width > end)
            return true;
        int values[64];
        int natural[64];
        for (int i = 0; i < 64; ++i) {
            const int at = p + 1 + i * width;
            values[i] = width == 1 ? static_cast<unsigned char>(bytes[at])
                                   : (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
            if (values[i] == 0)
                return true;
            natural[QuantTables::NaturalIndex(i)] = values[i];
        }
        if (Bends(natural) || OwnTables::IsDamagedKnownTable(values, width == 2))
            return true;
        p += 1 + 64 * width;
    }
    return false;
}

// The frame's sample precision and whether it is progressive; 0 when the
// header holds no Huffman-coded frame.
struct Frame
{
    int precision = 0;
    bool progressive = false;
};

Frame FrameOf(const QByteArray& bytes, const std::vector<Segment>& segments)
{
    for (const Segment& s : segments) {
        if ((s.marker == 0xC0 || s.marker == 0xC1 || s.marker == 0xC2) && s.length >= 1)
            return {static_cast<unsigned char>(bytes[s.body]), s.marker == 0xC2};
    }
    return {};
}

bool HuffmanDamaged(const QByteArray& bytes, const Segment& s, const Frame& frame)
{
    // Without the frame, the widest sizes any precision allows.
    const int mostSize = frame.precision == 8 ? 11 : 15;
    int p = s.body;
    const int end = s.body + s.length;
    while (p < end) {
        if (p + 17 > end)
            return true;
        const int kind = static_cast<unsigned char>(bytes[p]) >> 4;
        const int number = static_cast<unsigned char>(bytes[p]) & 0x0F;
        if (kind > 1 || number > 3)
            return true;
        int symbols = 0;
        long long code = 0;
        for (int length = 1; length <= 16; ++length) {
            const int count = static_cast<unsigned char>(bytes[p + length]);
            code = (code << 1) + count;
            symbols += count;
            // Codes of one length run from where the shorter ones ended;
            // the last code of all ones is kept free.
            if (count > 0 && code >= (1LL << length))
                return true;
        }
        if (symbols > 256 || p + 17 + symbols > end)
            return true;
        bool seen[256] = {};
        for (int k = 0; k < symbols; ++k) {
            const int symbol = static_cast<unsigned char>(bytes[p + 17 + k]);
            if (seen[symbol])
                return true;
            seen[symbol] = true;
            const int size = symbol & 0x0F;
            const int run = symbol >> 4;
            if (kind == 0 && symbol > mostSize)
                return true;
            if (kind == 1 && size >= mostSize)
                return true;
            if (kind == 1 && size == 0 && !frame.progressive && frame.precision != 0 && run != 0 && run != 15)
                return true;
        }
        p += 17 + symbols;
    }
    return false;
}

} // namespace

TableDamage JpegFileTableDamage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The start marker, then each segment whole up to the scan's marker.
    QByteArray header = file.read(2);
    while (header.size() >= 2) {
        const QByteArray head = file.read(4);
        header += head;
        if (head.size() < 4 || static_cast<unsigned char>(head[0]) != 0xFF || static_cast<unsigned char>(head[1]) == 0xDA)
            break;
        const int length = (static_cast<unsigned char>(head[2]) << 8) | static_cast<unsigned char>(head[3]);
        if (length < 2)
            break;
        const QByteArray body = file.read(length - 2);
        header += body;
        if (body.size() < length - 2)
            break;
    }
    return JpegTableDamage(header);
}

TableDamage JpegTableDamage(const QByteArray& bytes)
{
    TableDamage damage;
    const std::vector<Segment> segments = HeaderSegments(bytes);
    const Frame frame = FrameOf(bytes, segments);
    for (const Segment& s : segments) {
        if (s.marker == 0xDB && !damage.quantisation)
            damage.quantisation = QuantisationDamaged(bytes, s);
        else if (s.marker == 0xC4 && !damage.huffman)
            damage.huffman = HuffmanDamaged(bytes, s, frame);
    }
    return damage;
}
