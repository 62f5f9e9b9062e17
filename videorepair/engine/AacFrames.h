#pragma once
// Where one raw AAC frame ends: the low-complexity raw_data_block syntax read
// as far as it takes to pass every element (channel streams, their sections,
// scalefactors, pulses, noise shaping and spectral codewords) to the end
// element. Raw frames in a movie's media data carry no length of their own;
// this is how a run of them between two video chunks is cut into frames.
#include <QByteArray>
#include <QtGlobal>

// What the AudioSpecificConfig of a sound track's esds box says.
struct AacConfig {
    int objectType = 0;     // 1: main, 2: low complexity
    int rateIndex = -1;     // sampling frequency index
    int channels = 0;       // channel configuration (1: mono, 2: stereo)
    bool usable() const;    // a configuration whose frames this reader can cut
};

// The configuration in the esds box of a sound sample description (the
// copied stsd box, or any bytes holding the esds box).
AacConfig aacConfigOf(const QByteArray& soundStsd);

// The length in bytes of the raw frame at data (at most size bytes
// available), 0 when the bytes there are no whole frame of the configuration:
// one element per channel of the configuration (a single channel or a
// channel pair), fill elements before and after them, data elements after,
// then the end element.
// endsFirst, when given, tells whether the bytes ended before the frame did
// (all of them read as a frame so far).
int aacFrameLength(const AacConfig& config, const unsigned char* data, int size, bool* endsFirst = nullptr);

// A raw frame of silence for a low-complexity mono or stereo configuration:
// its channel element with no bands, then the end element; empty for others.
QByteArray silentAacFrame(const AacConfig& config);
