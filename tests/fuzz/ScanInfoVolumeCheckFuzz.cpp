// What a reopened scan compares with a device: the saved scan's stamps read
// from a damaged or hostile file, then looked for on a source whose volume
// header, boot sector, root folder, MFT records and catalog leaves are just
// as hostile. The same bytes serve as both, so that the file's own fields
// (where the volume starts, its sector size) point into what is read.

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoVolumeCheck.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>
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
    if (bytes.size() >= static_cast<int>(ScanInfoFormat::kHeaderBytes)) {
        std::memcpy(bytes.data() + 305, ScanInfoFormat::kDataIdentity, sizeof ScanInfoFormat::kDataIdentity);
        std::memcpy(bytes.data() + 433, ScanInfoFormat::kCompanyLine, sizeof ScanInfoFormat::kCompanyLine);
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    ScanInfoReader reader(file);
    if (!reader.ReadHeader(ScanInfoIdentity()) || !reader.ReadDriveAndDetails() || !reader.MapEngineLists())
        return 0;
    reader.SeekTo(ScanInfoBlock{reader.nodesAt, 0, 0});
    const RecordedVolume volume(reader);
    const MemorySource source(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    if (source.Path().isEmpty())
        return 0;
    // A listed drive (its APFS identity compared) and an image file.
    tagDriveInfo listed{};
    std::memcpy(&listed, &reader.Drive(), sizeof listed);
    volume.On(&listed, source.Path());
    volume.On(nullptr, source.Path());
    return 0;
}
