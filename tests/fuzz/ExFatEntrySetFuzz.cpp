// exFAT directory bytes: entry sets parsed from every 32-byte position (a
// set may run to the end of the data), the directory-cluster test of the
// deep scan, and the FAT directory-start test applied to free clusters.

#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/common/ExFatEntrySet.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that any read past the end is seen.
    const std::vector<unsigned char> bytes(data, data + size);
    ExFatEntrySet set;
    for (size_t p = 0; p + exfat::kEntryBytes <= size; p += exfat::kEntryBytes)
        if (exfat::ParseEntrySet(bytes.data(), size, p, set) && set.end > size)
            __builtin_trap();
    if (size >= 512 && size % 512 == 0) {
        CexFAT engine;
        engine.m_nSectorsPerCluster = size / 512;
        engine.VerifyClusterForDirEntry(bytes.data());
        for (size_t s = 0; s + 512 <= size; s += 512)
            if (IsFatDirectoryStart(bytes.data() + s))
                FatDirectoryCandidate(bytes.data() + s, static_cast<long long>(s / 512));
    }
    return 0;
}
