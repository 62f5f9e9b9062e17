// The reader of saved scan-information files: header, drive record, details,
// engine lists, extent entries and tree nodes of a damaged or hostile file.

#include "recovery/core/GlobalApp.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"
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
    // The identity texts are stamped in, so that the fuzzer spends its time
    // on the layout behind them.
    if (bytes.size() >= static_cast<int>(ScanInfoFormat::kHeaderBytes)) {
        std::memcpy(bytes.data() + 305, ScanInfoFormat::kDataIdentity, sizeof ScanInfoFormat::kDataIdentity);
        std::memcpy(bytes.data() + 433, ScanInfoFormat::kCompanyLine, sizeof ScanInfoFormat::kCompanyLine);
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    ScanInfoReader reader(file);
    if (!reader.ReadHeader(ScanInfoIdentity()) || !reader.ReadDriveAndDetails())
        return 0;
    // The saving date, as the Load Scan list reads it to choose the newest.
    char16_t savedAt[32];
    std::memcpy(savedAt, reader.Details().wszSavedAt, sizeof savedAt);
    int units = 0;
    while (units < 32 && savedAt[units] != 0)
        ++units;
    SavedAtTime(QString::fromUtf16(savedAt, units));
    if (!reader.MapEngineLists())
        return 0;
    // Every mapped block is read whole, as the reload does.
    for (const ScanInfoBlock* block : {&reader.hfsExtents, &reader.catalogExtents, &reader.list29, &reader.list32,
                                       &reader.fatTable, &reader.clusterMap, &reader.list24, &reader.list18}) {
        QByteArray out(static_cast<int>(block->bytes), '\0');
        if (!reader.ReadBlock(*block, out.data()))
            __builtin_trap();
    }
    if (reader.Engine() == ScanInfoFormat::kEngineApfs || reader.Engine() == ScanInfoFormat::kEngineT2M1) {
        reader.SeekTo(reader.extentEntries);
        ScanInfoReader::ExtentEntry entry;
        for (quint64 i = 0; i < reader.extentEntries.count && reader.NextExtentEntry(entry); ++i) {
            quint64 start, length;
            quint8 flags;
            for (quint64 k = 0; k < entry.extentCount && reader.NextExtent(start, length, flags); ++k) {
            }
        }
        // The compression attributes were measured when mapped: each reads.
        reader.SeekTo(reader.compressionEntries);
        quint32 id;
        QByteArray attribute;
        for (quint64 i = 0; i < reader.compressionEntries.count; ++i)
            if (!reader.NextCompressionEntry(id, attribute) || attribute.size() > int(ScanInfoFormat::kMaxCompressionBytes))
                __builtin_trap();
        // So were the records kept beside the files.
        reader.SeekTo(reader.keptEntries);
        ScanInfoReader::KeptEntry kept;
        for (quint64 i = 0; i < reader.keptEntries.count; ++i)
            if (!reader.NextKeptEntry(kept) || kept.value.size() > int(ScanInfoFormat::kMaxKeptValueBytes))
                __builtin_trap();
    }
    ScanInfoNode node;
    while (reader.NextNode(node)) {
        if (node.nameUnits > ScanInfoFormat::kMaxNameUnits || node.name[node.nameUnits] != 0)
            __builtin_trap();
    }
    return 0;
}
