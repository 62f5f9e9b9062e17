/*
 * Runs the optical probe and scan without the application's windows, and gives the tests outside
 * listings to hold the results against. A test calls Probe to get a drive record, then Scan to
 * fill the results list, then Read for the bytes of a found file through the reader that Scan left
 * behind. The harness lends its objects to the global pApp, so they have to be unhooked before
 * they go. The listing functions all give maps keyed by relative path, with "/" after folders and
 * size 0 for them, so that maps from different sources can be compared directly.
 */
#include "OpticalHarness.h"

#include "platform/disk/DeviceNames.h"
#include "platform/optical/OpticalImageDevice.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/OpticalScanRun.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/OpticalFileReader.h"

#include "tests/support/FoundItems.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <utility>

namespace {

const QString kBsdName = QStringLiteral("disk70");

} // namespace

// An empty name gives the fixture folder itself, ending in "/".
QString OpticalImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/optical/") + name;
}

OpticalHarness::OpticalHarness()
{
    m_results = std::make_unique<ScanResults>();
    info = new CCDInfo;
    // The global gets a borrowed pointer; the harness keeps ownership and deletes the object in
    // its destructor.
    pApp.m_pCDInfo = info;
}

// The order matters: the reader is cleaned up while the drive information still exists, and the
// global pointers are cleared before what they point to is destroyed. The results list and the
// reader themselves go after this body, as members.
OpticalHarness::~OpticalHarness()
{
    if (reader)
        reader->CleanUp();
    m_results->CleanList();
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
    // Left alone if something else has been put there since.
    if (pApp.m_pCDInfo == info)
        pApp.m_pCDInfo = nullptr;
    delete info;
    DeviceNames::Unregister(kBsdName);
}

// Maps the BSD name to the image file, so the device path made from that name leads to it. A null
// result means that no drive was added, and the selected drive is then null too.
_CD_DRIVE_RECORD* OpticalHarness::Probe(const QString& image)
{
    DeviceNames::Register(kBsdName, image);
    info->TestDevice(kBsdName, QStringLiteral("/dev/r") + kBsdName);
    info->m_pSelectedDrive = info->m_pDriveHead;
    return info->m_pDriveHead;
}

// Needs a successful Probe first, since that sets the drive to scan. Each call empties the results
// and makes a new reader, so Read then works with the latest scan.
QList<OpticalItem> OpticalHarness::Scan()
{
    m_results->CleanList();
    m_results->OnInit();
    pApp.m_pScanResults = m_results.get();
    pApp.m_pResultsWindow = m_results.get();
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    if (reader)
        reader->CleanUp();
    reader = std::make_unique<CDFilesys>();
    // The hook runs after the reader is made and before it starts, so a listener connected here
    // misses no signal of the scan.
    if (beforeScan)
        beforeScan(*reader);
    RunOpticalScan(reader.get());

    return FoundItems(1);
}

// Returns what was read up to the first bad sector, so a short result is told from a whole one by
// `ok` alone.
QByteArray OpticalHarness::Read(const OpticalItem& item, bool* ok)
{
    // As the savers read, stopping at a sector that cannot be read; an
    // audio track as its disc holds it, without the saved AIFF's header and
    // byte order.
    const tagNTDIR* r = item.record;
    OpticalFileFacts facts;
    facts.start = r->qwStartLocation;
    facts.size = r->llFileSize;
    facts.dataOffset = r->dwReserved60;
    facts.attributes = r->bAttributes;
    facts.typeFlags = r->bTypeFlags;
    facts.sectorMode = r->bCameraModel;
    OpticalFileReader file(*reader, facts);
    QByteArray data;
    const unsigned char* piece = nullptr;
    size_t size = 0;
    const bool audio = r->bAttributes & OpticalFileFacts::kAudioTrack;
    // For an audio track the first piece is the AIFF header, which is fetched and dropped.
    if (audio)
        file.Next(&piece, &size);
    // The callback answers false for a sector that can't be read, which ends the file there.
    while (file.Next(&piece, &size, [](uint32_t) { return false; }))
        data.append(reinterpret_cast<const char*>(piece), int(size));
    char* samples = data.data();
    // AIFF samples are big-endian and those on disc little-endian, so each pair is swapped back:
    // 01 02 03 04 becomes 02 01 04 03.
    for (int i = 0; audio && i + 1 < data.size(); i += 2)
        std::swap(samples[i], samples[i + 1]);
    if (ok)
        *ok = !file.Ended();
    return data;
}

// The "/" after the prefix keeps "Session 1" from matching "Session 10/..." and leaves out the
// prefix's own entry.
QMap<QString, OpticalItem> OpticalHarness::Below(const QList<OpticalItem>& items, const QString& prefix)
{
    QMap<QString, OpticalItem> below;
    for (const OpticalItem& item : items)
        if (item.path.startsWith(prefix + QLatin1Char('/')))
            below.insert(item.path.mid(prefix.size() + 1) + (item.folder ? QStringLiteral("/") : QString()), item);
    return below;
}

QMap<QString, long long> ListWithIsoinfo(const QString& image, const QStringList& options,
                                         QMap<QString, QString>* links)
{
    QProcess isoinfo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A UTF-8 locale, because the output is decoded as UTF-8 below.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    isoinfo.setProcessEnvironment(env);
    isoinfo.start(QStringLiteral("isoinfo"), options + QStringList{QStringLiteral("-i"), image});
    isoinfo.waitForFinished(60000);
    QMap<QString, long long> listed;
    QString folder;
    for (const QString& line : QString::fromUtf8(isoinfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Directory listing of /"))) {
            // The heading's leading "/" is cut with the text, so "/DOCS/" becomes "DOCS/" and the
            // root becomes an empty prefix.
            folder = line.mid(int(qstrlen("Directory listing of /"))).trimmed();
            continue;
        }
        // The bracket closes the extent column and the name starts three characters on. Lines
        // without it are not entries.
        const int close = line.indexOf(QLatin1String("]  "));
        if (close < 0 || line.size() < 10)
            continue;
        QString name = line.mid(close + 3);
        // Takes off just the one blank that ends the line, so blanks belonging to the name stay.
        if (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        const bool dir = line.startsWith(QLatin1Char('d'));
        const int arrow = name.indexOf(QLatin1String(" -> "));
        // "a -> b" gives the link "a" with the target "b"; the entry is then listed under "a"
        // alone.
        if (line.startsWith(QLatin1Char('l')) && arrow > 0) {
            if (links)
                links->insert(folder + name.left(arrow), name.mid(arrow + 4));
            name.truncate(arrow);
        }
        if (name.endsWith(QLatin1String(";1")))
            name.chop(2);
        // An ISO 9660 name without an extension keeps its "." on disc;
        // the readers show it without.
        if (!dir && name.size() > 1 && name.endsWith(QLatin1Char('.')))
            name.chop(1);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QStringList fields = line.left(close).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The fifth word is the size. Folders get 0 because the length of their records says
        // nothing a source tree could match.
        listed.insert(folder + name + (dir ? QStringLiteral("/") : QString()), dir ? 0 : fields.value(4).toLongLong());
    }
    return listed;
}

QMap<QString, long long> ViewItems(const QList<OpticalItem>& items, int type, const QString& root,
                              QMap<QString, OpticalItem>* found)
{
    QMap<QString, long long> view;
    for (const OpticalItem& item : items) {
        // Ids below 500 belong to sessions, tracks and view roots, which no outside listing has.
        if (item.record->bDiscFileSystem != type || item.record->qwEntryId < 500 || !item.path.startsWith(root + '/'))
            continue;
        const QString key = item.path.mid(root.size() + 1) + (item.folder ? QStringLiteral("/") : QString());
        view.insert(key, item.folder ? 0 : item.size);
        if (found)
            found->insert(key, item);
    }
    return view;
}

QMap<QString, long long> ListSourceTree(const QString& folder)
{
    const QString root = OpticalImage(folder);
    QMap<QString, long long> listed;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The root's length is cut from an absolute path, so the fixture folder must be given as
        // an absolute path too.
        const QString path = info.absoluteFilePath().mid(root.size() + 1);
        listed.insert(path + (info.isDir() ? QStringLiteral("/") : QString()), info.isDir() ? 0 : info.size());
    }
    return listed;
}

// Names the copy after the image and the mode, so jr.iso in mode 2 becomes jr-mode2.bin. The
// result is empty when either file can't be opened.
QString WrapImage(const QString& image, int mode, const QString& folder)
{
    QFile in(image);
    const QString path = folder + QStringLiteral("/") + QFileInfo(image).completeBaseName()
                         + QStringLiteral("-mode%1.bin").arg(mode);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return QString();
    QByteArray frame(2352, '\0');
    for (uint32_t lba = 0;; ++lba) {
        const QByteArray user = in.read(2048);
        // Ends the loop at the end of the image; a last piece shorter than a sector is dropped.
        if (user.size() != 2048)
            break;
        // The sector number goes into the frame, so it must count from the start of the image.
        WrapRawFrame(lba, mode, reinterpret_cast<const uint8_t*>(user.constData()),
                     reinterpret_cast<uint8_t*>(frame.data()));
        out.write(frame);
    }
    return path;
}

QMap<QString, QByteArray> FilesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Folders are walked but not listed, so an empty one leaves no trace in the map.
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        files.insert(it.filePath().mid(folder.size() + 1), file.readAll());
    }
    return files;
}
