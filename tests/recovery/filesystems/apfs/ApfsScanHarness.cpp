/*
 * Drives the APFS engine over an image file without the scan thread, and asks the Sleuth Kit tools
 * for the same facts to compare with. Open fills the drive record and picks a volume, Scan points
 * the global pApp at this harness and runs the engine, and Read follows the extents the scan left
 * in pApp, so they are called in that order. Because the results live in pApp, a later scan by
 * another harness replaces what Read looks up.
 */
#include "ApfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QProcess>

#include <cstdlib>
#include <cstring>

ApfsScanHarness::ApfsScanHarness()
{
    m_results = std::make_unique<ScanResults>();
    drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
}

// The engine and the list are emptied while the drive record still exists. The window pointers are
// cleared because m_results dies after this body, and the stop flag because a test may have set
// it, which would reach into the next scan.
ApfsScanHarness::~ApfsScanHarness()
{
    engine.CleanUp();
    m_results->CleanList();
    if (pApp.m_pCurrentDrive == drive)
        pApp.m_pCurrentDrive = nullptr;
    std::free(drive);
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
    pApp.m_bStopProcess = 0;
}

bool ApfsScanHarness::Open(const QString& path, unsigned int multiplier)
{
    image = path;
    std::memset(drive, 0, sizeof *drive);
    // The name is cut to 127 UTF-16 units, and its length is kept in bytes: a path of 20 units
    // gives 40.
    const int units = qMin(path.size(), 127);
    std::memcpy(drive->wszDisplayName, path.utf16(), static_cast<size_t>(units) * 2);
    drive->dwNameLength = static_cast<uint32_t>(units * 2);
    drive->dwSectorMultiplier = multiplier;
    drive->dwParentId = 1;
    drive->bAPFSVolume = 1;
    // Counted in the disk's own sectors, a partial one dropped: 1 MiB is 2048 sectors at
    // multiplier 1 and 256 at 8.
    drive->llSectorCount = QFile(path).size() / (512LL * multiplier);
    APFSVol& container = pApp.m_apfsVol;
    container.InitNXSBList(multiplier);
    // A copy, since the call takes a writable buffer and the caller's path is const.
    QString p = path;
    const bool valid = container.ValidateContainerSuperBlocks(p.data(), 0);
    if (valid && container.m_pVolumeEntryHead)
        std::memcpy(&drive->APFSVolumeEntry, container.m_pVolumeEntryHead, sizeof drive->APFSVolumeEntry);
    container.FillVolumeSuperBlockList();
    // A container without a volume leaves the entry zeroed by the memset above, and so counts as
    // not opened.
    return valid && drive->APFSVolumeEntry.qwVolumeSuperBlock != 0;
}

QList<ApfsItem> ApfsScanHarness::Scan(bool deep, const QString& password)
{
    m_results->CleanList();
    m_results->OnInit();
    pApp.m_pScanResults = m_results.get();
    pApp.m_pResultsWindow = m_results.get();
    pApp.m_pCurrentDrive = drive;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    pApp.m_nEntriesFound = 0;
    engine.CleanUp();
    engine.OnInitialize();
    if (!password.isEmpty())
        engine.SetPassword(password);
    // The engine may change these flags when a quick scan goes on as a deep one, so callers can
    // read them afterwards to see which scan ended.
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    // A refusal, as for an encrypted volume without its password, runs no search; the list cleared
    // above is then what gets returned.
    if (engine.SetParameters(1)) {
        if (deep) {
            pApp.m_bDeepSearchRunning = 1;
            engine.SearchDirsAdvance();
        } else {
            engine.SearchDirsStandard();
        }
    }
    return FoundItems(2);
}

QByteArray ApfsScanHarness::Read(const ApfsItem& item) const
{
    const _APFSExtentsOfFile* file =
        pApp.m_hashExtentsById.value(static_cast<unsigned int>(item.record->qwEntryId), nullptr);
    // Zero-filled up front, so holes and bytes that could not be read come back as zeros at their
    // right offsets.
    QByteArray data(static_cast<int>(item.size), '\0');
    if (!file)
        return QByteArray();
    QFile source(image);
    if (!source.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const _APFSFileExtent* e = file->pExtents; e; e = e->pNext) {
        // The top byte holds flags and the low 56 bits the length: 0x0100000000002000 gives 8192.
        const long long length = static_cast<long long>(e->qwLengthAndFlags & 0x00FFFFFFFFFFFFFFull);
        const long long offset = static_cast<long long>(e->qwLogicalOffset);
        // Physical block 0 marks a hole, which has nothing to read.
        if (e->qwPhysicalBlock == 0 || offset >= item.size)
            continue;
        source.seek(static_cast<qint64>(e->qwPhysicalBlock * engine.m_nBlockSize));
        // Extents cover whole blocks, so the last is cut at the file size: for 5000 bytes, an
        // extent at offset 4096 gives 904.
        const QByteArray bytes = source.read(qMin(length, item.size - offset));
        std::memcpy(data.data() + offset, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return data;
}

QString ApfsImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/apfs/") + name;
}

QJsonObject ApfsManifest()
{
    // If the manifest cannot be read the object is empty, and its values read as zero or as empty
    // lists.
    QFile file(ApfsImage(QStringLiteral("manifest.json")));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

QMap<QString, bool> ListApfsWithFls(const QString& image, long long block)
{
    QProcess fls;
    fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-P"),
                                      QStringLiteral("apfs"), QStringLiteral("-B"), QString::number(block), image});
    fls.waitForFinished(60000);
    QMap<QString, bool> items;
    const QStringList lines = QString::fromUtf8(fls.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The path follows the tab and the entry type leads the line, d for a folder; the empty
        // piece after the last newline has no tab.
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        items.insert(line.mid(tab + 1), line.startsWith(QLatin1Char('d')));
    }
    return items;
}

QMap<QString, long long> ApfsTimesWithFls(const QString& image, long long block)
{
    return ModifiedWithFls(image, {QStringLiteral("-P"), QStringLiteral("apfs"), QStringLiteral("-B"),
                                   QString::number(block)});
}

QByteArray ReadWithIcat(const QString& image, long long block, long long inode)
{
    QProcess icat;
    icat.start(QStringLiteral("icat"), {QStringLiteral("-P"), QStringLiteral("apfs"), QStringLiteral("-B"),
                                        QString::number(block), image, QString::number(inode)});
    // Only standard output is returned, so an icat that fails to start gives empty bytes rather
    // than an error text.
    icat.waitForFinished(60000);
    return icat.readAllStandardOutput();
}
