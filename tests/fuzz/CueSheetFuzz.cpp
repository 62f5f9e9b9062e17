// The cue sheet of a raw disc image: the tracks, indexes and sessions it
// gives an image of an hour of CD frames.

#include "platform/optical/OpticalImageDevice.h"

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint64_t sectors = 60 * 60 * 75;
    const QByteArray sheet(reinterpret_cast<const char*>(data), int(size));
    OpticalImageTable table;
    if (OpticalImageTable::ReadCueSheet(sheet, QStringLiteral("audio.bin"), sectors, &table)) {
        uint64_t end = 0;
        for (const OpticalImageTrack& track : table.tracks) {
            // Tracks follow each other inside the image.
            if (track.start < end || uint64_t(track.start) + track.size > sectors)
                __builtin_trap();
            end = uint64_t(track.start) + track.size;
        }
    }
    return 0;
}
