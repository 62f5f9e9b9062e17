#pragma once

#include <cstdint>

// The four bytes of an MPEG audio frame header (MPEG-1, MPEG-2 and the
// MPEG-2.5 extension; Layers I to III).
class MpegAudioHeader
{
public:
    MpegAudioHeader() = default;
    explicit MpegAudioHeader(const unsigned char* bytes)
        : m_bits(bytes ? uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3] : 0)
    {
    }

    unsigned VersionIndex() const { return m_bits >> 19 & 3; }
    unsigned LayerIndex() const { return m_bits >> 17 & 3; }
    unsigned BitrateIndex() const { return m_bits >> 12 & 15; }
    unsigned RateIndex() const { return m_bits >> 10 & 3; }
    unsigned Padding() const { return m_bits >> 9 & 1; }
    bool Mono() const { return (m_bits >> 6 & 3) == 3; }
    bool Mpeg1() const { return VersionIndex() == 3; }
    // 1, 2 or 3 for Layers I, II and III.
    unsigned Layer() const { return 4 - LayerIndex(); }

    // Sync bits set and no reserved, free-format or invalid field.
    bool Valid() const
    {
        return (m_bits >> 21) == 0x7FF && LayerIndex() != 0 && VersionIndex() != 1 && BitrateIndex() != 0
               && BitrateIndex() != 15 && RateIndex() != 3 && (m_bits & 3) != 2;
    }
    // Frames of one stream share version, layer, sample rate and mono mode.
    bool SameStream(const MpegAudioHeader& o) const
    {
        return VersionIndex() == o.VersionIndex() && LayerIndex() == o.LayerIndex() && RateIndex() == o.RateIndex()
               && Mono() == o.Mono();
    }

    // kbit/s by the tables of the MPEG-1 and MPEG-2 audio standards.
    unsigned Bitrate() const
    {
        static const unsigned short kRates[5][15] = {
            {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
            {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
            {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
            {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        };
        if (LayerIndex() == 0 || BitrateIndex() == 15)
            return 0;
        const unsigned row = (VersionIndex() & 1) ? Layer() - 1 : (Layer() == 1 ? 3 : 4);
        return kRates[row][BitrateIndex()];
    }
    unsigned SampleRate() const
    {
        static const unsigned kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
        return RateIndex() == 3 ? 0 : kRates[VersionIndex()][RateIndex()];
    }
    // The frame's length in bytes with its padding: 384 samples of Layer I
    // in four-byte slots, 1152 of Layers II and III, and 576 of Layer III
    // in MPEG-2 and 2.5. 0 for a header that gives no length.
    uint64_t FrameBytes() const
    {
        const uint64_t rate = SampleRate();
        if (rate == 0)
            return 0;
        const uint64_t kbps = Bitrate();
        if (Layer() == 1)
            return (12000 * kbps / rate + Padding()) * 4;
        const uint64_t perKbit = Layer() == 3 && !Mpeg1() ? 72000 : 144000;
        return perKbit * kbps / rate + Padding();
    }

private:
    uint32_t m_bits = 0;
};
