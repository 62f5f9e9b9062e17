// The sample tables of a movie box, read as the video repair reads them from
// a damaged clip or its sample: the box is taken from where "moov" first
// stands in the input, and every chunk of the tables is listed in file order.

#include "videorepair/engine/SampleTables.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const int type = input.indexOf("moov");
    if (type < 4)
        return 0;
    const MovieTables tables = readMovieTables(input.mid(type - 4));
    quint64 bytes = 0;
    for (const TableChunk& chunk : tables.chunksInFileOrder())
        bytes += chunk.bytes + chunk.samples;
    return bytes == 1 ? 0 : 0;
}
