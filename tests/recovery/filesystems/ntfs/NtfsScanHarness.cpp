/*
 * Runs the NTFS scan thread over an image or a given volume record and returns the found entries,
 * with fls and tsk_recover as outside references. Both kinds of scan fill the one drive record and
 * meet in Run, which points the global pApp at this harness's results, drive and engine before the
 * thread is set up. Read and Preview use the same engine and the tagNTDIR of a found entry, so
 * they belong after a scan and before the next one, which empties the list first.
 */
#include "NtfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scan/ScanThreads.h"

#include "tests/support/FoundItems.h"
#include "tests/support/VolumeRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <cstdlib>
#include <cstring>
#include <vector>

NtfsScanHarness::NtfsScanHarness()
{
    m_results = std::make_unique<ScanResults>();
    drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
}

NtfsScanHarness::~NtfsScanHarness()
{
    engine.CleanUp();
    engine.CleanHandle();
    m_results->CleanList();
    // pApp outlives the harness, so its pointers to what is released here are cleared.
    if (pApp.m_pCurrentDrive == drive)
        pApp.m_pCurrentDrive = nullptr;
    std::free(drive);
    std::free(pApp.m_pPreviewData);
    pApp.m_pPreviewData = nullptr;
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
}

QList<NtfsItem> NtfsScanHarness::Scan(const QString& image, bool deep, unsigned int multiplier)
{
    drive->dwSectorMultiplier = multiplier;
    // The count is in sectors of the volume's own size: a 1 MiB image gives 2048 with multiplier 1
    // and 256 with multiplier 8.
    MakeVolumeRecord(*drive, image, QFileInfo(image).size() / (512LL * multiplier), 4);
    return Run(deep);
}

QList<NtfsItem> NtfsScanHarness::ScanVolume(const tagDriveInfo& record, bool deep)
{
    std::memcpy(drive, &record, sizeof(tagDriveInfo));
    drive->pNext = nullptr;
    return Run(deep);
}

QList<NtfsItem> NtfsScanHarness::Run(bool deep)
{
    // What the results window does before a scan: its list and the engine's
    // tables go, then the NTFS scan thread runs the job on the drive record.
    m_results->CleanList();
    engine.CleanUp();
    // With keepMftPool set, the records held from the scan before survive into this one.
    if (!keepMftPool)
        engine.CleanHandle();
    m_results->OnInit();
    pApp.m_pResultsWindow = m_results.get();
    pApp.m_pCurrentDrive = drive;
    pApp.m_bRecoverType[0] = everything ? 1 : 0;
    pApp.m_bImageSource = 1;
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    NTFileSys* previous = pApp.m_pNTFileSys;
    pApp.m_pNTFileSys = &engine;
    QNTFSThread thread;
    // Once the wait returns the thread has ended, so the list read below no longer changes.
    if (thread.SetInitialSettings(deep))
        thread.wait();
    pApp.m_pNTFileSys = previous;

    return FoundItems(5);
}

QByteArray NtfsScanHarness::Read(const NtfsItem& item)
{
    auto* entry = const_cast<tagNTDIR*>(item.record);
    unsigned long runBytes = 0;
    unsigned long clusters = 0;
    std::vector<unsigned char> resident(engine.m_nRecordBytes, 0);
    void* runs = engine.GetClusterList(entry, &runBytes, &clusters, resident.data());
    // A null table has two meanings: with runBytes 0 there is nothing to read, otherwise the
    // content was in the record itself and now lies in `resident`.
    if (!runs) {
        if (runBytes == 0)
            return {};
        return QByteArray(reinterpret_cast<const char*>(resident.data()), static_cast<int>(item.size));
    }
    const unsigned int clusterBytes = engine.m_nSectorsPerCluster * engine.SectorBytes();
    auto readClusters = [&](uint64_t start, uint32_t count, uint8_t* out) {
        for (uint32_t i = 0; i < count; ++i)
            if (!engine.ReadCluster(static_cast<unsigned long>(start + i), 0, out + i * clusterBytes,
                                    engine.m_nSectorsPerCluster, 0))
                return false;
        return true;
    };
    QByteArray data;
    // This flag tells which entry type the untyped table holds: tagNTCompRun for a compressed
    // file, tagNTRun otherwise.
    if (entry->bEntryFlags & 0x02) {
        std::vector<uint8_t> out;
        NtfsCompressedRuns::Read(static_cast<const tagNTCompRun*>(runs), runBytes / sizeof(tagNTCompRun), clusterBytes,
                                 static_cast<uint64_t>(item.size), readClusters, out);
        data = QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size()));
    } else {
        const auto* table = static_cast<const tagNTRun*>(runs);
        int64_t start = 0;
        QByteArray cluster(static_cast<int>(clusterBytes), '\0');
        for (size_t i = 0; i < runBytes / sizeof(tagNTRun) && data.size() < item.size; ++i) {
            // Starts in this table are relative, so `start` carries over from run to run.
            start = Ntfs::RunStart(start, table[i].dwOffset, table[i].bOffsetWidth, table[i].bMarker);
            for (uint32_t c = 0; c < table[i].dwLength && data.size() < item.size; ++c) {
                cluster.fill('\0');
                // A run of offset width 0 has no place on the disk; its clusters stay the zeros
                // just filled in.
                if (table[i].bOffsetWidth)
                    readClusters(static_cast<uint64_t>(start) + c, 1, reinterpret_cast<uint8_t*>(cluster.data()));
                data += cluster;
            }
        }
    }
    std::free(runs);
    // Whole clusters were added: 5000 bytes in 4096-byte clusters are gathered as 8192 and cut
    // here.
    return data.left(static_cast<int>(item.size));
}

QByteArray NtfsScanHarness::Preview(const NtfsItem& item, long long bytes)
{
    unsigned long length = 0;
    unsigned long clusters = 0;
    if (!engine.GetClusterBuffer(const_cast<tagNTDIR*>(item.record), bytes, &length, &clusters))
        return {};
    QByteArray data(reinterpret_cast<const char*>(pApp.m_pPreviewData),
                    static_cast<int>(std::min<long long>(length, bytes)));
    // The buffer is handed over through pApp; without the reset to null the destructor would free
    // it again.
    std::free(pApp.m_pPreviewData);
    pApp.m_pPreviewData = nullptr;
    return data;
}

QString NtfsImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/ntfs/") + name;
}

bool NtfsImageMounted(const QString& name)
{
    return QFile::exists(NtfsImage(name) + QStringLiteral(".mounted"));
}

QList<BodyItem> ListBodyWithFls(const QString& image)
{
    QProcess fls;
    fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-m"),
                                      QStringLiteral("/"), image});
    fls.waitForFinished(60000);
    QList<BodyItem> items;
    const QStringList lines = QString::fromUtf8(fls.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        // A body line has eleven fields; the empty last line falls out here, as do the extra lines
        // for $FILE_NAME times.
        if (f.size() < 11 || f[1].contains(QLatin1String("($FILE_NAME)")))
            continue;
        BodyItem item;
        item.path = f[1].mid(1);
        if (item.path.endsWith(QLatin1String(" (deleted)"))) {
            item.deleted = true;
            // 10 is the length of " (deleted)" with its leading space.
            item.path.chop(10);
        }
        if (item.path.startsWith(QLatin1Char('$')) || item.path.contains(QLatin1String("/$"))
            || item.path.contains(QLatin1Char(':')) || item.path.isEmpty())
            continue;
        item.inode = f[2];
        item.folder = f[3].mid(2, 1) == QLatin1String("d");   // the type of the record, also when deleted
        item.size = f[6].toLongLong();
        item.modified = f[8].toLongLong();
        item.created = f[10].toLongLong();
        items.append(item);
    }
    return items;
}

bool RecoverWithTsk(const QString& image, const QString& folder)
{
    QProcess recover;
    recover.start(QStringLiteral("tsk_recover"), {QStringLiteral("-e"), image, folder});
    return recover.waitForFinished(120000) && recover.exitCode() == 0;
}

long long UnixTime(unsigned long long high, unsigned long long low)
{
    // The mask keeps upper bits of `low` out of the high half. NTFS counts 100 ns ticks from 1601:
    // halves 0x019DB1DE and 0xD53E8000 give 0, the start of 1970.
    const unsigned long long ticks = (high << 32) | (low & 0xFFFFFFFFull);
    return static_cast<long long>(ticks / 10000000ull) - 11644473600LL;
}
