// The reader of lost-volume scan files: header, details, drive records and
// attached data of a damaged or hostile file.

#include "recovery/DiskManager/DriveList.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/LostVolumeScanFile.h"
#include "recovery/scaninfo/ScanInfoFormat.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QByteArray>

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    pApp.m_nEdition = 16;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // The identity texts and the kind are stamped in, so that the fuzzer
    // spends its time on the records behind them.
    if (bytes.size() >= static_cast<int>(ScanInfoFormat::kHeaderBytes + ScanInfoFormat::kDetailsBytes)) {
        std::memcpy(bytes.data() + 305, ScanInfoFormat::kDataIdentity, sizeof ScanInfoFormat::kDataIdentity);
        std::memcpy(bytes.data() + 433, ScanInfoFormat::kCompanyLine, sizeof ScanInfoFormat::kCompanyLine);
        const uint16_t kind = ScanInfoFormat::kKindLostVolume;
        std::memcpy(bytes.data() + ScanInfoFormat::kHeaderBytes + 584, &kind, sizeof kind);
    }
    const MemorySource source(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    if (ReadLostVolumeScanFile(source.Path()) == LostVolumeFileRead::Loaded) {
        // Every loaded record is whole and owns exactly its attached bytes.
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
            if (r->pAttachedData && r->llAttachedCount * 4 > r->llAttachedSize)
                __builtin_trap();
            if (r->dwNameLength > sizeof r->wszDisplayName)
                __builtin_trap();
        }
    }
    FreeDriveList();
    return 0;
}
