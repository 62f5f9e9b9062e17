// Raw AAC frames as the video repair cuts them out of the sound between two
// video chunks: the configuration from the esds box found in the input (or,
// when it holds none, from its first byte), then a frame at every place a
// frame may start, as the walk of a damaged clip's media data tries them.

#include "videorepair/engine/AacFrames.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    AacConfig config = aacConfigOf(input);
    if (!config.usable()) {
        config.objectType = (data[0] & 0x80) ? 1 : 2; // main profile or low complexity
        config.rateIndex = data[0] & 0x0F;
        config.channels = 1 + (data[0] >> 4) % 7;
    }
    int frames = 0;
    for (size_t at = 1; at < size && at < 4096; ++at) {
        const int length = aacFrameLength(config, data + at, int(size - at));
        if (length < 0 || size_t(length) > size - at)
            __builtin_trap();
        frames += length > 0;
    }
    return frames == -1 ? 1 : 0;
}
