/*
 * Runs the exFAT engine over an image and reads found files back through the same engine. Scan
 * points the application's globals at this object's drive, results list and engine, waits for the
 * scan thread and returns the collected items. Read and ReadRun rely on the volume layout the
 * engine holds from the latest Scan, so they belong after it and before the next one.
 */
#include "ExFatScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scan/ScanThreads.h"
#include "tests/support/VolumeRecord.h"

#include <QFileInfo>

#include <cstdlib>

ExFatScanHarness::ExFatScanHarness()
{
    m_results = std::make_unique<ScanResults>();
    drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
}

ExFatScanHarness::~ExFatScanHarness()
{
    engine.CleanUp();
    m_results->CleanList();
    // Has to come before the free, or the global would point to released memory; a drive set by
    // someone else is left in place.
    if (pApp.m_pCurrentDrive == drive)
        pApp.m_pCurrentDrive = nullptr;
    std::free(drive);
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
}

QList<FoundItem> ExFatScanHarness::Scan(const QString& image, bool deep, unsigned int multiplier)
{
    // What the results window does before a scan: its list and the engine's
    // tables go, then the exFAT scan thread runs the job on the image's record.
    m_results->CleanList();
    engine.CleanUp();
    m_results->OnInit();
    pApp.m_pResultsWindow = m_results.get();
    pApp.m_pCurrentDrive = drive;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    drive->dwSectorMultiplier = multiplier;
    // The size is counted in device sectors: a 1 MiB image with multiplier 8 gives 1048576 / 4096
    // = 256.
    MakeVolumeRecord(*drive, image, QFileInfo(image).size() / (512LL * multiplier), 3);
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    // The engine is a member of this object, so the global gets its former value back once the
    // thread is done.
    CexFAT* previous = pApp.m_pExFAT;
    pApp.m_pExFAT = &engine;
    QExFatThread thread;
    if (thread.SetInitialSettings(deep))
        thread.wait();
    pApp.m_pExFAT = previous;
    return FoundItems();
}

QByteArray ExFatScanHarness::Read(const FoundItem& item)
{
    const bool chained = !item.deleted && (item.record->bEntryFlags & 0x02) && !(item.record->bEntryFlags & 0x04);
    unsigned long length = 0;
    uint32_t* list = engine.GetClusterList(static_cast<unsigned long>(item.start), length, item.size, !chained);
    QByteArray data;
    const auto clusterBytes = static_cast<int>(engine.ClusterBytes());
    QByteArray cluster(clusterBytes, '\0');
    // The length is in bytes, four per cluster number. A 5000-byte file in 4096-byte clusters
    // takes two passes, and the 8192 bytes are then cut to 5000.
    for (unsigned long i = 0; i < length / sizeof(uint32_t) && data.size() < item.size; ++i) {
        // The result of the read is not checked; clearing first keeps the previous cluster's bytes
        // from being repeated if a read leaves the buffer untouched.
        cluster.fill('\0');
        engine.ReadSectors(engine.GetSectorNoForClusterNo(list[i]), static_cast<unsigned long>(engine.m_nSectorsPerCluster),
                           cluster.data(), 0);
        data += cluster;
    }
    std::free(list);
    return data.left(static_cast<int>(item.size));
}

QByteArray ExFatScanHarness::ReadRun(const FoundItem& item)
{
    const tagNTDIR& r = *item.record;
    // A file of a former volume is placed by that volume's own geometry: 4 sectors per cluster,
    // location 10 and data start 100 give sector 140.
    const long long sector = r.bFileSystem == 1 ? static_cast<long long>(r.bSectorsPerCluster * r.qwStartLocation + r.qwDataAreaStart)
                                                 : engine.GetSectorNoForClusterNo(static_cast<long long>(item.start)) + r.wSectorInCluster;
    const unsigned int bytes = engine.SectorBytes();
    // Rounds up to whole sectors: 700 bytes at 512 per sector need 2, and the tail is cut off
    // below.
    const auto count = static_cast<unsigned long>((item.size + bytes - 1) / bytes);
    QByteArray data(static_cast<int>(count * bytes), '\0');
    if (!engine.ReadSectors(sector, count, data.data(), 0))
        return QByteArray();
    return data.left(static_cast<int>(item.size));
}

QString ExFatImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/exfat/") + name;
}

QByteArray WrittenContent(const QString& name, int size)
{
    const QByteArray unit = (name + QLatin1Char('-') + QString::number(size) + QLatin1Char('-')).toUtf8();
    QByteArray data;
    // The two hyphens keep the unit from being empty, so the loop ends. Name "a" and size 5 give
    // "a-5-a".
    while (data.size() < size)
        data += unit;
    return data.left(size);
}
