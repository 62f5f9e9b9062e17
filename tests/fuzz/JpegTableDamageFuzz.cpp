// Telling damaged quantisation and Huffman tables in the header of any bytes
// a photo's copy may hold.

#include "photorepair/engine/TableDamage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    JpegTableDamage(bytes);
    return 0;
}
