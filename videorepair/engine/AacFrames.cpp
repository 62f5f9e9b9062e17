/*
 * Measures how many bytes a raw AAC frame takes by parsing it without decoding sound, and reads
 * the stream's configuration from an stsd box. aacFrameLength checks the configuration and gives a
 * bit reader to frameLength, which walks the elements expected for the channel count and has
 * readChannelStream pass over each channel. The one reader is shared by reference, and running
 * past its end sets a flag that stays set and makes the parse fail. Values are kept only where
 * they decide how many bits follow or show that the data cannot be a frame.
 */
#include "videorepair/engine/AacFrames.h"

#include "videorepair/engine/AacCodebooks.h"

#include <array>

namespace {

// Bands of the long (1024-line) and short (128-line) windows, by sampling rate.
const quint16 longBands96[] = {0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,
                               56,  64,  72,  80,  88,  96,  108, 120, 132, 144, 156, 172, 188, 212,
                               240, 276, 320, 384, 448, 512, 576, 640, 704, 768, 832, 896, 960, 1024};
const quint16 longBands64[] = {0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  64,
                               72,  80,  88,  100, 112, 124, 140, 156, 172, 192, 216, 240, 268, 304, 344, 384,
                               424, 464, 504, 544, 584, 624, 664, 704, 744, 784, 824, 864, 904, 944, 984, 1024};
const quint16 longBands48[] = {0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,  88,
                               96,  108, 120, 132, 144, 160, 176, 196, 216, 240, 264, 292, 320, 352, 384, 416, 448,
                               480, 512, 544, 576, 608, 640, 672, 704, 736, 768, 800, 832, 864, 896, 928, 1024};
const quint16 longBands32[] = {0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,  88,  96,
                               108, 120, 132, 144, 160, 176, 196, 216, 240, 264, 292, 320, 352, 384, 416, 448, 480,
                               512, 544, 576, 608, 640, 672, 704, 736, 768, 800, 832, 864, 896, 928, 960, 992, 1024};
const quint16 longBands24[] = {0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  52,  60,  68,  76,
                               84,  92,  100, 108, 116, 124, 136, 148, 160, 172, 188, 204, 220, 240, 260, 284,
                               308, 336, 364, 396, 432, 468, 508, 552, 600, 652, 704, 768, 832, 896, 960, 1024};
const quint16 longBands16[] = {0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  100, 112, 124,
                               136, 148, 160, 172, 184, 196, 212, 228, 244, 260, 280, 300, 320, 344, 368,
                               396, 424, 456, 492, 532, 572, 616, 664, 716, 772, 832, 896, 960, 1024};
const quint16 longBands8[] = {0,   12,  24,  36,  48,  60,  72,  84,  96,  108, 120, 132, 144, 156,
                              172, 188, 204, 220, 236, 252, 268, 288, 308, 328, 348, 372, 396, 420,
                              448, 476, 508, 544, 580, 620, 664, 712, 764, 820, 880, 944, 1024};
const quint16 shortBands96[] = {0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 64, 92, 128};
const quint16 shortBands48[] = {0, 4, 8, 12, 16, 20, 28, 36, 44, 56, 68, 80, 96, 112, 128};
const quint16 shortBands24[] = {0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 64, 76, 92, 108, 128};
const quint16 shortBands16[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 60, 72, 88, 108, 128};
const quint16 shortBands8[] = {0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 60, 72, 88, 108, 128};

constexpr int AacMain = 1;
constexpr int AacLow = 2;
// The bands that prediction may serve in the main profile, by sampling rate.
const quint8 predictionBands[] = {33, 33, 38, 40, 40, 40, 41, 41, 37, 37, 37, 34, 34};

// A null offsets pointer stands for a sampling rate without a table.
struct Bands {
    const quint16* offsets = nullptr;
    int count = 0; // bands; offsets holds count + 1 entries
};

// Takes the band count from the array size: the last entry only closes the last band, so the 13
// entries of shortBands96 make 12 bands.
template <int N>
Bands bands(const quint16 (&table)[N])
{
    return {table, N - 1};
}

// Any index outside 0 to 12, including the -1 that aacConfigOf sets for an explicit rate, gives
// empty Bands; AacConfig::usable depends on that.
Bands longBands(int rateIndex)
{
    switch (rateIndex) {
    case 0: case 1: return bands(longBands96);
    case 2: return bands(longBands64);
    case 3: case 4: return bands(longBands48);
    case 5: return bands(longBands32);
    case 6: case 7: return bands(longBands24);
    case 8: case 9: case 10: return bands(longBands16);
    case 11: case 12: return bands(longBands8);
    default: return {};
    }
}

Bands shortBands(int rateIndex)
{
    switch (rateIndex) {
    case 0: case 1: case 2: return bands(shortBands96);
    case 3: case 4: case 5: return bands(shortBands48);
    case 6: case 7: return bands(shortBands24);
    case 8: case 9: case 10: return bands(shortBands16);
    case 11: case 12: return bands(shortBands8);
    default: return {};
    }
}

// Reads bits from the highest of each byte down. The buffer is borrowed and must outlive the
// reader. After an overrun the position sits at the end and bad() stays true, so callers may check
// it after several reads instead of after each one.
class Bits {
public:
    Bits(const unsigned char* data, int size) : m_data(data), m_bits(qint64(size) * 8) {}
    quint32 read(int n)
    {
        // A read that would cross the end yields 0 and uses up what is left; 0 is also a valid
        // value, so only bad() tells them apart.
        if (m_pos + n > m_bits) {
            m_bad = true;
            m_pos = m_bits;
            return 0;
        }
        quint32 value = 0;
        // The upper part of the position picks the byte and the low three bits the shift: position
        // 10 is byte 1, shifted right by 5.
        for (int i = 0; i < n; ++i, ++m_pos)
            value = (value << 1) | ((m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1);
        return value;
    }
    void skip(qint64 n)
    {
        // Comparing with what remains, not adding first, keeps a large count from overflowing the
        // position.
        if (n > m_bits - m_pos) {
            m_bad = true;
            m_pos = m_bits;
        } else {
            m_pos += n;
        }
    }
    // Moves to the next byte boundary, or nowhere when already on one: from position 13 it skips 3
    // bits, from 16 none.
    void align() { skip((8 - (m_pos & 7)) & 7); }
    // The index of the codeword read, -1 when the bits are none of the book's.
    int decode(const AacCodebook& book)
    {
        int node = 0;
        while (true) {
            // The flag is checked before the bit is used, since the 0 returned at the end would
            // otherwise be followed as a real branch.
            const int bit = int(read(1));
            if (m_bad)
                return -1;
            const int next = book.nodes[node][bit];
            // An entry of -61 is index 60. No branch leads back to the root, which leaves 0 free
            // to mark a dead end.
            if (next < 0)
                return -next - 1;
            if (next == 0)
                return -1;
            node = next;
        }
    }
    bool bad() const { return m_bad; }
    qint64 position() const { return m_pos; }

private:
    const unsigned char* m_data;
    qint64 m_bits;
    qint64 m_pos = 0;
    bool m_bad = false;
};

// The values are the three-bit element ids as they stand in the stream.
enum Element { Single = 0, Pair = 1, Coupling = 2, LowFrequency = 3, Data = 4, Program = 5, Fill = 6, End = 7 };
enum Codebook { ZeroBook = 0, EscapeBook = 11, ReservedBook = 12, NoiseBook = 13, IntensityOut = 14, IntensityIn = 15 };
constexpr int EightShort = 2;
// Above the 63 that the six-bit band count can reach, so arrays of this size hold any maxBands.
constexpr int MaxBands = 64;

// The window layout of a channel: which bands are coded, and how the eight short windows are
// grouped to share sections and scalefactors. A long window counts as one group of one window.
struct IcsInfo {
    int windowSequence = 0;
    int maxBands = 0;
    int groups = 1;
    std::array<int, 8> groupLength{{1}};
    Bands bands;
    bool shortWindows() const { return windowSequence == EightShort; }
    int windows() const { return shortWindows() ? 8 : 1; }
};

// Fills info from the stream. False means a reserved bit, prediction outside the main profile,
// more bands than the rate has, or data that ran out.
bool readIcsInfo(Bits& bits, const AacConfig& config, IcsInfo& info)
{
    const int rateIndex = config.rateIndex;
    if (bits.read(1) != 0) // reserved
        return false;
    info.windowSequence = int(bits.read(2));
    bits.read(1); // window shape
    if (info.shortWindows()) {
        info.bands = shortBands(rateIndex);
        info.maxBands = int(bits.read(4));
        const quint32 grouping = bits.read(7);
        info.groups = 1;
        info.groupLength = {{1}};
        // A set bit joins window w to the group before it, a clear bit opens a new group. For
        // grouping 1100000, windows 0 to 2 form a group of 3 and the other five stand alone,
        // giving 6 groups.
        for (int w = 1; w < 8; ++w) {
            if ((grouping >> (7 - w)) & 1) {
                ++info.groupLength[info.groups - 1];
            } else {
                info.groupLength[info.groups] = 1;
                ++info.groups;
            }
        }
    } else {
        info.bands = longBands(rateIndex);
        info.maxBands = int(bits.read(6));
        info.groups = 1;
        info.groupLength = {{1}};
        // Prediction belongs to the main profile, not to low complexity:
        // a reset and its group, then one flag for each band it may serve.
        if (bits.read(1) != 0) {
            if (config.objectType != AacMain || rateIndex < 0 || rateIndex >= int(sizeof(predictionBands)))
                return false;
            if (bits.read(1))
                bits.read(5);
            bits.skip(qMin<int>(info.maxBands, predictionBands[rateIndex]));
        }
    }
    // Limiting maxBands to the table's count keeps the later lookups in offsets within bounds,
    // since a section end may equal count.
    return !bits.bad() && info.bands.offsets && info.maxBands <= info.bands.count;
}

// One channel stream; `intensity`: it is the second of a pair sharing one
// window, the only place intensity stereo may stand.
bool readChannelStream(Bits& bits, const AacConfig& config, bool commonWindow, bool intensity, IcsInfo& info)
{
    const int globalGain = int(bits.read(8));
    // With a common window the caller has already filled info, and the stream holds no copy of it
    // here.
    if (!commonWindow && !readIcsInfo(bits, config, info))
        return false;

    // Sections: runs of bands coded with one codebook.
    struct Section {
        int book, start, end;
    };
    // Each section covers at least one band, so a group has at most maxBands of them and eight
    // groups fit.
    Section sections[8 * MaxBands];
    int sectionCount[8] = {};
    int bandBook[8][MaxBands] = {};
    const int lengthBits = info.shortWindows() ? 3 : 5;
    // A length of all ones means that another part follows and is added: with three bits, 7 then 2
    // is a run of 9, and 7 then 0 a run of 7.
    const quint32 escape = (1u << lengthBits) - 1;
    int total = 0;
    for (int g = 0; g < info.groups; ++g) {
        int band = 0;
        while (band < info.maxBands) {
            const int book = int(bits.read(4));
            if (book == ReservedBook || ((book == IntensityOut || book == IntensityIn) && !intensity))
                return false;
            int length = 0;
            quint32 step = 0;
            do {
                step = bits.read(lengthBits);
                length += int(step);
            } while (step == escape && !bits.bad());
            // A zero length would add a section without advancing band, and enough of them would
            // overrun the array.
            if (bits.bad() || length == 0 || band + length > info.maxBands)
                return false;
            sections[total++] = {book, band, band + length};
            ++sectionCount[g];
            for (int b = band; b < band + length; ++b)
                bandBook[g][b] = book;
            band += length;
        }
    }

    // Scalefactors, coded as differences from the one before.
    const AacCodebook& scalefactors = aacScalefactorCodebook();
    int scale = globalGain;
    bool firstNoise = true;
    for (int g = 0; g < info.groups; ++g) {
        for (int b = 0; b < info.maxBands; ++b) {
            const int book = bandBook[g][b];
            if (book == ZeroBook)
                continue;
            // Only the first noise band of the whole channel is stored as nine plain bits; the
            // later ones, in any group, are codewords like the rest.
            if (book == NoiseBook && firstNoise) {
                firstNoise = false;
                bits.read(9);
                continue;
            }
            const int difference = bits.decode(scalefactors);
            if (difference < 0)
                return false;
            // Noise and intensity bands use up a codeword but do not move the scalefactor. For the
            // others, a scale of 100 and index 57 give 97.
            if (book < NoiseBook) {
                scale += difference - 60;
                // A running value outside one byte's range cannot come from a real frame, so this
                // catches wrong data early.
                if (scale < 0 || scale > 255)
                    return false;
            }
        }
    }

    if (bits.read(1)) { // pulses
        if (info.shortWindows())
            return false;
        // The field stores the count less one, so 3 means four pulses and 36 bits to skip after
        // the start band.
        const int pulses = int(bits.read(2)) + 1;
        if (int(bits.read(6)) >= info.bands.count)
            return false;
        bits.skip(pulses * 9);
    }
    if (bits.read(1)) { // temporal noise shaping
        const bool shortWindows = info.shortWindows();
        const int maxOrder = shortWindows ? 7 : 12;
        for (int w = 0; w < info.windows(); ++w) {
            const int filters = int(bits.read(shortWindows ? 1 : 2));
            // A window without filters has no resolution bit either, so nothing more may be read
            // for it.
            if (filters == 0)
                continue;
            const int resolution = int(bits.read(1));
            for (int f = 0; f < filters; ++f) {
                bits.read(shortWindows ? 4 : 6); // length
                const int order = int(bits.read(shortWindows ? 3 : 5));
                if (order > maxOrder)
                    return false;
                if (order == 0)
                    continue;
                bits.read(1); // direction
                const int compress = int(bits.read(1));
                // Each coefficient takes 2 to 4 bits: order 5 with resolution 1 and compress 1
                // makes 5 * 3 = 15 bits.
                bits.skip(qint64(order) * (3 + resolution - compress));
            }
        }
    }
    if (bits.read(1)) // gain control belongs to the scalable sampling rate profile
        return false;
    if (bits.bad())
        return false;

    // Spectral codewords: four values each in books 1 to 4, two in the others;
    // books 3, 4 and 7 to 11 give each value other than zero a sign bit, book
    // 11 an escape for each value of 16.
    const Section* section = sections;
    for (int g = 0; g < info.groups; ++g) {
        for (int s = 0; s < sectionCount[g]; ++s, ++section) {
            const int book = section->book;
            // Zero, noise and intensity bands have no codewords in the spectrum; book 12 was
            // refused when the sections were read.
            if (book == ZeroBook || book >= NoiseBook)
                continue;
            const int lines = info.groupLength[g] *
                              (info.bands.offsets[section->end] - info.bands.offsets[section->start]);
            const AacCodebook& codebook = aacSpectralCodebook(book);
            const bool quads = book < 5;
            const bool unsignedBook = book != 1 && book != 2 && book != 5 && book != 6;
            // The number of values each member of a pair can take. It matters only for books 7 to
            // 11, as fours use 3 directly and books 5 and 6 never reach the division.
            const int modulo = book < 7 ? 3 : book < 9 ? 8 : book < 11 ? 13 : 17;
            for (int n = 0; n < lines / (quads ? 4 : 2); ++n) {
                const int index = bits.decode(codebook);
                if (index < 0)
                    return false;
                // In the signed books the index already includes the signs, so the codeword is all
                // there is.
                if (!unsignedBook)
                    continue;
                int values[4];
                int count = 0;
                // The index is a number whose digits are the values: 50 in base 3 is 1, 2, 1, 2,
                // so four sign bits follow.
                if (quads) {
                    values[0] = index / 27;
                    values[1] = index / 9 % 3;
                    values[2] = index / 3 % 3;
                    values[3] = index % 3;
                    count = 4;
                } else {
                    values[0] = index / modulo;
                    values[1] = index % modulo;
                    count = 2;
                }
                // The sign bits of all values come before the first escape, which is why the
                // escapes need a loop of their own.
                for (int i = 0; i < count; ++i) {
                    if (values[i] != 0)
                        bits.read(1);
                }
                if (book == EscapeBook) {
                    for (int i = 0; i < 2; ++i) {
                        if (values[i] != 16)
                            continue;
                        // An escape is a run of ones closed by a zero, then as many bits as the
                        // run is long plus 4: after 110, six bits follow. A run longer than 8 is
                        // refused. With book 11, index 275 is 16 and 3, so only the first value
                        // has an escape.
                        int prefix = 0;
                        while (bits.read(1) && !bits.bad()) {
                            if (++prefix > 8)
                                return false;
                        }
                        bits.read(prefix + 4);
                    }
                }
                // The last codeword may decode while its signs or escape run past the end.
                if (bits.bad())
                    return false;
            }
        }
    }
    return !bits.bad();
}

// Writes the element ids expected for a channel count, in stream order, and returns how many there
// are. Six channels give Single, Pair, Pair, LowFrequency. The count must be 0 to 7 and out must
// have room for 5.
int elementsOf(int channels, int* out)
{
    static const int layouts[8][5] = {{},
                                      {Single},
                                      {Pair},
                                      {Single, Pair},
                                      {Single, Pair, Single},
                                      {Single, Pair, Pair},
                                      {Single, Pair, Pair, LowFrequency},
                                      {Single, Pair, Pair, Pair, LowFrequency}};
    static const int counts[8] = {0, 1, 1, 2, 3, 3, 4, 5};
    for (int i = 0; i < counts[channels]; ++i)
        out[i] = layouts[channels][i];
    return counts[channels];
}

// The length of a descriptor of the esds box at data[at], moving at past it.
int descriptorLength(const QByteArray& data, int& at)
{
    int length = 0;
    // Each byte adds seven bits, and its top bit says that another follows: 81 05 is 1 * 128 + 5 =
    // 133. Four bytes that all continue, or data that ends first, give -1.
    for (int i = 0; i < 4 && at < data.size(); ++i) {
        const quint8 b = quint8(data[at++]);
        length = (length << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return length;
    }
    return -1;
}

} // namespace

// True when frames of this configuration can be measured: main or low complexity, a rate with band
// tables, and 1 to 7 channels. The upper limit also protects the layout lookup in elementsOf.
bool AacConfig::usable() const
{
    return (objectType == AacLow || objectType == AacMain) && longBands(rateIndex).offsets && channels >= 1 &&
           channels <= 7;
}

QByteArray silentAacFrame(const AacConfig& config)
{
    // A single channel: element id 0, tag 0, global gain 0, one long window
    // of no bands, no pulse, TNS or gain-control data, then the end element
    // (id 7). A channel pair: id 1, tag 0, no common window, two such
    // channel streams, then the end element.
    if (!config.usable())
        return {};
    // The fields take 29 bits and the end element 3, which fills four bytes exactly.
    if (config.channels == 1)
        return QByteArray::fromHex("00000007");
    // Here the total is 55 bits, so the last byte ends in one padding bit after the three ones of
    // the end element.
    if (config.channels == 2)
        return QByteArray::fromHex("2000000000000e");
    return {};
}

// Walks the descriptors behind the first "esds" in the box until it meets the decoder's own
// configuration, tag 5. If that is missing or a length does not fit, the result is a default
// AacConfig.
AacConfig aacConfigOf(const QByteArray& stsd)
{
    AacConfig config;
    const int esds = stsd.indexOf("esds");
    if (esds < 0)
        return config;
    int at = esds + 8; // type, version and flags
    const int size = stsd.size();
    // Two bytes are the least a descriptor needs, one for the tag and one for its length. A skip
    // that lands past the end also stops here.
    while (at + 2 <= size) {
        const quint8 tag = quint8(stsd[at++]);
        const int length = descriptorLength(stsd, at);
        if (length < 0 || at + length > size)
            return config;
        // Tags 3 and 4 contain further descriptors, so only their own fields are passed over and
        // the loop goes on inside them; an unknown tag is skipped whole.
        if (tag == 0x03) {
            if (at + 3 > size)
                return config;
            // The flags follow a two-byte id and announce optional fields: two bytes, a text with
            // its length in front, and two bytes more.
            const quint8 flags = quint8(stsd[at + 2]);
            at += 3;
            if (flags & 0x80)
                at += 2;
            if ((flags & 0x40) && at < size)
                at += 1 + quint8(stsd[at]);
            if (flags & 0x20)
                at += 2;
        } else if (tag == 0x04) {
            at += 13;
        } else if (tag == 0x05) {
            // The length was checked against the box above, so the reader stays within it. The
            // bytes 12 10 give type 2, rate index 4 and 2 channels.
            Bits bits(reinterpret_cast<const unsigned char*>(stsd.constData() + at), length);
            auto objectType = [&bits] {
                const int type = int(bits.read(5));
                // Type 31 is an escape: six more bits count on from 32.
                return type == 31 ? 32 + int(bits.read(6)) : type;
            };
            config.objectType = objectType();
            config.rateIndex = int(bits.read(4));
            // Index 15 means that the rate itself follows in 24 bits. It is not matched to a
            // table, so such a configuration is not usable.
            if (config.rateIndex == 15) {
                bits.read(24);
                config.rateIndex = -1;
            }
            config.channels = int(bits.read(4));
            // Spectral band replication carries its core's frames: the core's
            // object type follows the extension's rate.
            if (config.objectType == 5 || config.objectType == 29) {
                // The extension's rate is passed over; rateIndex keeps the first one, which is the
                // core's and selects the band tables.
                if (bits.read(4) == 15)
                    bits.read(24);
                config.objectType = objectType();
            }
            // Drops fields read from a configuration that ended too early, so that no half-filled
            // result gets out.
            if (bits.bad())
                config = AacConfig();
            return config;
        } else {
            at += length;
        }
    }
    return config;
}

namespace {

// Returns the frame's length in bytes, or 0 when the bits do not form a frame with the expected
// channels. The configuration must be usable, since the channel count indexes the layouts.
int frameLength(const AacConfig& config, Bits& bits)
{
    int expected[5];
    const int elements = elementsOf(config.channels, expected);
    int next = 0;
    // Caps the number of elements, so a long run of fill or data elements without an end is given
    // up.
    for (int guard = 0; guard < 64; ++guard) {
        const int element = int(bits.read(3));
        if (bits.bad())
            return 0;
        switch (element) {
        case Single:
        case Pair:
        case LowFrequency: {
            // Channel elements must come in the layout's order and number, which rules out most
            // data that is not a frame.
            if (next >= elements || expected[next] != element)
                return 0;
            ++next;
            bits.read(4); // instance tag
            IcsInfo info;
            if (element != Pair) {
                if (!readChannelStream(bits, config, false, false, info))
                    return 0;
                break;
            }
            const bool common = bits.read(1);
            if (common) {
                if (!readIcsInfo(bits, config, info))
                    return 0;
                // 1 means one flag for each band of each group, so 6 groups of 10 bands take 60
                // bits; 0 and 2 have no flags, and 3 is reserved.
                const int mask = int(bits.read(2));
                if (mask == 3)
                    return 0;
                if (mask == 1)
                    bits.skip(qint64(info.groups) * info.maxBands);
            }
            // Copied after the shared layout is read, so both channels start from it; without a
            // common window each stream reads its own.
            IcsInfo second = info;
            if (!readChannelStream(bits, config, common, false, info) ||
                !readChannelStream(bits, config, common, common, second))
                return 0;
            break;
        }
        case Data: {
            // Data before the channels would let a frame skip any bytes it
            // likes to an end found further on; encoders write it after them.
            if (next == 0)
                return 0;
            bits.read(4);
            const bool aligned = bits.read(1);
            int count = int(bits.read(8));
            // A count of 255 continues in another byte: 255 then 10 makes 265 bytes.
            if (count == 255)
                count += int(bits.read(8));
            // The alignment comes after the count, so the bytes skipped next start on a boundary.
            if (aligned)
                bits.align();
            bits.skip(qint64(count) * 8);
            break;
        }
        case Fill: {
            int count = int(bits.read(4));
            // The second byte counts on from 14, not 15: 15 then 20 makes 34 bytes.
            if (count == 15)
                count += int(bits.read(8)) - 1;
            bits.skip(qint64(count) * 8);
            break;
        }
        case End:
            if (next != elements || bits.bad())
                return 0;
            // A frame fills whole bytes, so the position is rounded up: 55 bits make 7 bytes.
            return int((bits.position() + 7) / 8);
        default: // coupling channels and program configurations are not cut here
            return 0;
        }
        if (bits.bad())
            return 0;
    }
    return 0;
}

} // namespace

// Returns the length of the frame starting at data, or 0 when none can be measured. With endsFirst
// a caller can tell data that ran out during the parse, where more bytes might help, from bits
// that were refused.
int aacFrameLength(const AacConfig& config, const unsigned char* data, int size, bool* endsFirst)
{
    // Set before the early return, so the caller gets a defined value for an unusable
    // configuration or empty data too.
    if (endsFirst)
        *endsFirst = false;
    if (!config.usable() || size <= 0)
        return 0;
    Bits bits(data, size);
    const int length = frameLength(config, bits);
    if (endsFirst)
        *endsFirst = length == 0 && bits.bad();
    return length;
}
