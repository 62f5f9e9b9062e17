/*
 * Runs the HFS engine over an image file and reads found forks back through it. Scan empties the
 * results and the engine, sets the flags in the global pApp and runs the scan before it returns.
 * Read uses the block size and sector mapping the engine holds from that scan, so it must follow a
 * Scan on the same harness.
 */
#include "HfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>

HfsScanHarness::HfsScanHarness()
{
    m_results = std::make_unique<ScanResults>();
}

HfsScanHarness::~HfsScanHarness()
{
    engine.CleanList();
    m_results->CleanList();
    // pApp outlives the harness, so its pointers must not be left on a window about to be
    // destroyed.
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
}

QList<FoundItem> HfsScanHarness::Scan(const QString& image, long long start, long long sectors, bool classic,
                                      bool deep, unsigned int multiplier)
{
    m_results->CleanList();
    m_results->OnInit();
    pApp.m_pResultsWindow = m_results.get();
    pApp.m_bRecoverType[0] = 1;
    engine.CleanList();
    engine.OnInit();
    pApp.m_bStopProcess = stopAtStart ? 1 : 0;
    // Set anew for each scan, as a quick scan that finds nothing may itself switch to the deep
    // one.
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    engine.SetParameters(static_cast<uint64_t>(start), static_cast<uint64_t>(sectors), image, true, classic, multiplier);
    if (deep) {
        pApp.m_bDeepSearchRunning = 1;
        engine.DeepScan();
    } else {
        engine.StandardScan();
    }
    return FoundItems(2);
}

QByteArray HfsScanHarness::Read(const FoundItem& item, unsigned char fork)
{
    // Without the extra record the resource fork counts as empty, and the loop stops before
    // reading.
    const long long size = fork == 0x00 ? item.size
                           : item.record->pHfsExtra ? static_cast<long long>(item.record->pHfsExtra->qwResourceSize)
                                                    : 0;
    QByteArray data;
    for (const HfsExtent& run : engine.ForkExtents(*item.record, fork)) {
        if (data.size() >= size)
            break;
        QByteArray bytes(static_cast<int>(uint64_t(run.count) * engine.m_nBlockSize), '\0');
        engine.ReadSectors(engine.SectorOfBlock(run.start),
                           static_cast<unsigned long>(run.count * engine.m_nSectorsPerBlock), bytes.data());
        data += bytes;
    }
    // Runs are whole blocks: 5000 bytes in blocks of 4096 are read as 8192 and cut here.
    return data.left(static_cast<int>(size));
}

QString HfsFixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/hfs/") + name;
}

void HfsPartition(long long& start, long long& length)
{
    QFile file(HfsFixture(QStringLiteral("hfsplus.part")));
    // Both stay 0 if the file is missing or malformed, which callers detect by checking that start
    // is above 0.
    start = length = 0;
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    if (fields.size() == 2) {
        start = fields[0].toLongLong();
        length = fields[1].toLongLong();
    }
}
