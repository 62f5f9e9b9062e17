// A disk image as the image windows open it: the trailer at the end of the
// bytes, the record built from it and the volumes found inside the body.

#include "recovery/imaging/ImageRecord.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemorySource source(data, size);
    const long long length = static_cast<long long>(size);
    unsigned char trailer[kImageTrailerSize] = {};
    if (size >= sizeof trailer)
        std::copy(data + size - sizeof trailer, data + size, trailer);
    for (unsigned char edition : {16, 32}) {
        ImageTrailerFacts facts;
        if (DecodeImageTrailer(trailer, length, edition, &facts) != TrailerCheck::Accepted)
            continue;
        tagDriveInfo record{};
        FillImageRecord(&record, source.Path(), facts);
        if (record.llDiskSize > length - kImageTrailerSize)
            __builtin_trap();
        ImageVolumeRows(source.Path(), facts);
    }
    return 0;
}
