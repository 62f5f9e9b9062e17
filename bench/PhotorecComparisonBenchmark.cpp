// Whole-disk carving next to photorec (command-line mode, every file type on)
// on the same placed-file images: the files each found (type, start, size),
// which only one of them found, and both run times. The images are the sound
// and video, document and Office images of the carving tests, made here by
// their fixture scripts unless images are named on the command line.
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/WholeDiskScan.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace {

// A found file, keyed by its byte offset in the image.
struct Found
{
    QString type;
    long long size = 0;
};
using FoundFiles = std::map<long long, Found>;

// Takes what follows the last dot in capitals, so "f0001.jpg" gives "JPG"; a name without a dot
// gives an empty type.
QString TypeOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

// Gathers the carver's file records in a map where the program would fill its tree. The progress
// and status calls are empty since nothing is shown here.
class FileListSink : public RawTreeSink
{
public:
    void AddDirTreeRootItem(unsigned int) override {}
    void SetDirToTree(tagNTDIR* record, QChar* name, unsigned int) override
    {
        // Records without bit 0x20 are left out of the list.
        if (!(record->bAttributes & 0x20))
            return;
        // The name comes without a length, so its units are counted up to the terminating null.
        int units = 0;
        while (name[units] != QChar(0))
            ++units;
        // The start is in 512-byte sectors and the key in bytes, to match photorec's offsets:
        // sector 2048 becomes 1048576. A second record with the same start replaces the first.
        files[static_cast<long long>(record->qwStartLocation) * 512] = {TypeOf(QString(name, units)),
                                                                       record->llFileSize};
    }
    void ProcessInfo(const QString&) override {}
    void SetStatusMsg(bool) override {}
    void FileFoundForPID() override {}
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}
    FoundFiles files;
};

// Carves the image in this process with detectors, carver and sink made anew, so only the global
// pApp state carries over from one image to the next.
FoundFiles CarveWholeDisk(const QString& image)
{
    pApp.m_strSourcePath = image;
    pApp.m_bStopProcess = 0;
    RawFileSys detectors;
    detectors.SetPhysicalSectorSize(1, false);
    SignatureCarver carver;
    carver.m_pRawFileSys = &detectors;
    carver.m_nSectorMultiplier = 1;
    carver.m_bFromImage = true;
    carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
    FileListSink sink;
    WholeDiskScan scan(carver, sink);
    scan.m_nStartSector = 0;
    // Whole sectors only: an image of 1,300 bytes gives 2, and its last 276 bytes are not
    // searched.
    scan.m_nSectorCount = QFileInfo(image).size() / 512;
    scan.SearchPhysicalDiskForKnownFileTypes();
    return sink.files;
}

// The files of photorec's report: name, size and the image offset of the
// first byte run.
FoundFiles ReadPhotorecReport(const QString& path)
{
    FoundFiles files;
    QFile file(path);
    // Without a report the map stays empty, and the comparison then shows photorec finding
    // nothing.
    if (!file.open(QIODevice::ReadOnly))
        return files;
    QXmlStreamReader xml(&file);
    Found current;
    // -1 means no byte run seen yet, since 0 is a valid offset.
    long long start = -1;
    // atEnd() also turns true on malformed XML, so a truncated report keeps the files read before
    // the break.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("fileobject")) {
                current = Found();
                start = -1;
            } else if (xml.name() == QLatin1String("filename")) {
                current.type = TypeOf(xml.readElementText());
            } else if (xml.name() == QLatin1String("filesize")) {
                current.size = xml.readElementText().toLongLong();
            } else if (xml.name() == QLatin1String("byte_run") && start < 0) {
                // Only the first run counts: a file in several pieces is keyed by where it begins.
                start = xml.attributes().value(QLatin1String("img_offset")).toLongLong();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("fileobject") && start >= 0) {
            // Stored when the element closes, as name, size and runs arrive as separate children.
            // A file without a byte run has no key and is dropped.
            files[start] = current;
        }
    }
    return files;
}

FoundFiles RunPhotorec(const QString& image, const QString& work)
{
    const QString out = work + QStringLiteral("/photorec");
    // photorec adds a number to the folder name and moves on to the next one if it exists. The old
    // folder is removed so that the report read below is from this run.
    QDir(out + QStringLiteral(".1")).removeRecursively();
    QProcess photorec;
    photorec.setWorkingDirectory(work);
    photorec.start(QStringLiteral("photorec"),
                   {QStringLiteral("/d"), out, QStringLiteral("/cmd"), image,
                    QStringLiteral("partition_none,fileopt,everything,enable,search")});
    // -1 waits without a time limit, as carving a large image can far exceed the default 30
    // seconds.
    photorec.waitForFinished(-1);
    return ReadPhotorecReport(out + QStringLiteral(".1/report.xml"));
}

// One table cell: type and size such as "JPG 48213", or "-" where that side found nothing at this
// offset.
QString Cell(const FoundFiles& files, long long start)
{
    const auto f = files.find(start);
    return f == files.end() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(f->second.type).arg(f->second.size);
}

// Compares one image; adds both run times (ms) to the totals.
void Compare(const QString& image, const QString& work, qint64& ourTotal, qint64& theirTotal)
{
    QElapsedTimer timer;
    timer.start();
    const FoundFiles ours = CarveWholeDisk(image);
    const qint64 ourTime = timer.elapsed();
    timer.restart();
    const FoundFiles theirs = RunPhotorec(image, work);
    const qint64 theirTime = timer.elapsed();

    // Merges both lists by offset: bit 1 for carving, bit 2 for photorec, so 3 means both. The
    // map's order prints the table by rising offset.
    std::map<long long, int> starts;
    for (const auto& f : ours)
        starts[f.first] |= 1;
    for (const auto& f : theirs)
        starts[f.first] |= 2;
    std::printf("%s\n%14s  %-22s %-22s\n", qPrintable(image), "start", "whole-disk carving", "photorec");
    int onlyOurs = 0;
    int onlyTheirs = 0;
    int sameSize = 0;
    for (const auto& [start, who] : starts) {
        const char* mark = who == 1 ? "  only carving" : who == 2 ? "  only photorec" : "";
        onlyOurs += who == 1;
        onlyTheirs += who == 2;
        // at() throws on a missing key, so it is reached only when both sides hold this start.
        // Types are printed but do not count towards a match.
        sameSize += who == 3 && ours.at(start).size == theirs.at(start).size;
        std::printf("%14lld  %-22s %-22s%s\n", start, qPrintable(Cell(ours, start)), qPrintable(Cell(theirs, start)),
                    mark);
    }
    std::printf("found: carving %zu, photorec %zu; only carving %d, only photorec %d; both with one size %d\n",
                ours.size(), theirs.size(), onlyOurs, onlyTheirs, sameSize);
    std::printf("time: carving %lld ms, photorec %lld ms\n\n", static_cast<long long>(ourTime),
                static_cast<long long>(theirTime));
    ourTotal += ourTime;
    theirTotal += theirTime;
}

} // namespace

// Sets the global state the carver works with once, then compares the images one by one and ends
// with the ratio of the summed times.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pApp.m_nEdition = 16;
    pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    pApp.CreateList();
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;

    QStringList images = app.arguments().mid(1);
    const QString work = QStringLiteral(PHOTOREC_BENCH_DIR);
    QDir().mkpath(work);
    if (images.isEmpty()) {
        // Image name and the fixture script that makes it.
        const std::pair<const char*, const char*> made[] = {
            {"media", "make_media_image.sh"}, {"documents", "make_document_image.sh"}, {"office", "make_office_image.sh"}};
        for (const auto& [name, script] : made) {
            const QString folder = work + QLatin1Char('/') + QLatin1String(name);
            const QString image = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".img");
            // An image already there is used again; delete it to have a changed script take
            // effect.
            if (!QFile::exists(image))
                QProcess::execute(QStringLiteral("sh"),
                                  {QStringLiteral(PHOTOREC_BENCH_SCRIPTS) + QLatin1Char('/') + QLatin1String(script),
                                   folder});
            images << image;
        }
    }
    qint64 ourTotal = 0;
    qint64 theirTotal = 0;
    // photorec runs in the work folder, where a relative path from the command line would point
    // elsewhere.
    for (const QString& image : images)
        Compare(QFileInfo(image).absoluteFilePath(), work, ourTotal, theirTotal);
    // Below 1 carving is faster: 3,000 ms against 6,000 prints 0.50. The ratio is of sums, so slow
    // images weigh more; a zero total is never divided by.
    if (theirTotal > 0)
        std::printf("whole-disk carving / photorec = %.2f\n", static_cast<double>(ourTotal) / theirTotal);
    else
        std::printf("whole-disk carving / photorec = n/a (photorec did not run)\n");
    return 0;
}
