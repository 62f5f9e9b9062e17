// Whole-disk carving next to photorec (command-line mode, every file type on)
// on the placed-file images of the carving tests: sound and video, documents,
// PDF and Office, and the files of packaged writers as they left them. Each
// placed file counts as exact for a tool that found it at its start with its
// size and bytes, partial when found at its start otherwise, missed when not
// found there. Prints the counts per kind for both tools, the totals, and the
// two carving times with their ratio as the last line. The images are made
// here by their fixture scripts.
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
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// A found file, keyed by its byte offset in the image. `path` is where
// photorec wrote it (empty for the carving, whose files are image ranges).
struct Found
{
    long long size = 0;
    QString path;
};
using FoundFiles = std::map<long long, Found>;

// A file the fixture script placed.
struct Placed
{
    QString name;
    QString kind;
    long long offset = 0;
    long long size = 0;
};

class FileListSink : public RawTreeSink
{
public:
    void AddDirTreeRootItem(unsigned int) override {}
    void SetDirToTree(tagNTDIR* record, QChar*, unsigned int) override
    {
        if (record->bAttributes & 0x20)
            files[static_cast<long long>(record->qwStartLocation) * 512] = {record->llFileSize, QString()};
    }
    void ProcessInfo(const QString&) override {}
    void SetStatusMsg(bool) override {}
    void FileFoundForPID() override {}
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}
    FoundFiles files;
};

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
    scan.m_nSectorCount = QFileInfo(image).size() / 512;
    scan.SearchPhysicalDiskForKnownFileTypes();
    return sink.files;
}

// The files of photorec's report: where it wrote each, its size and the
// image offset of its first byte run.
FoundFiles ReadPhotorecReport(const QString& folder)
{
    FoundFiles files;
    QFile file(folder + QStringLiteral("/report.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return files;
    QXmlStreamReader xml(&file);
    Found current;
    long long start = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("fileobject")) {
                current = Found();
                start = -1;
            } else if (xml.name() == QLatin1String("filename")) {
                current.path = folder + QLatin1Char('/') + QFileInfo(xml.readElementText()).fileName();
            } else if (xml.name() == QLatin1String("filesize")) {
                current.size = xml.readElementText().toLongLong();
            } else if (xml.name() == QLatin1String("byte_run") && start < 0) {
                start = xml.attributes().value(QLatin1String("img_offset")).toLongLong();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("fileobject") && start >= 0) {
            files[start] = current;
        }
    }
    return files;
}

FoundFiles RunPhotorec(const QString& image, const QString& work)
{
    const QString out = work + QStringLiteral("/recup");
    QProcess photorec;
    photorec.setWorkingDirectory(work);
    photorec.start(QStringLiteral("photorec"),
                   {QStringLiteral("/log"), QStringLiteral("/d"), out, QStringLiteral("/cmd"), image,
                    QStringLiteral("partition_none,fileopt,everything,enable,search")});
    photorec.waitForFinished(-1);
    return ReadPhotorecReport(out + QStringLiteral(".1"));
}

std::vector<Placed> ReadManifest(const QString& path)
{
    std::vector<Placed> placed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return placed;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() == 7)
            placed.push_back({f[0], f[2].toUpper(), f[3].toLongLong(), f[4].toLongLong()});
    }
    return placed;
}

QByteArray ReadRange(const QString& path, long long offset, long long size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.read(size);
}

enum Outcome { Exact, Partial, Missed, Outcomes };

Outcome Judge(const FoundFiles& files, const Placed& p, const QByteArray& original)
{
    const auto f = files.find(p.offset);
    if (f == files.end())
        return Missed;
    if (f->second.size != p.size)
        return Partial;
    // The carving's files are the image's bytes from the start; photorec's
    // are what it wrote.
    if (!f->second.path.isEmpty() && ReadRange(f->second.path, 0, p.size) != original)
        return Partial;
    return Exact;
}

struct Tally
{
    int ours[Outcomes] = {};
    int theirs[Outcomes] = {};
    int files = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pApp.m_nEdition = 16;
    pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    pApp.CreateList();
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;

    const QString work = QStringLiteral(PHOTOREC_BENCH_DIR);
    QDir().mkpath(work);
    std::map<QString, Tally> kinds;
    Tally total;
    qint64 ourTime = 0;
    qint64 theirTime = 0;
    const char* const images[][2] = {{"media", "make_media_image.sh"},
                                     {"documents", "make_document_image.sh"},
                                     {"office", "make_office_image.sh"},
                                     {"kinds", "make_kinds_image.sh"}};
    for (const auto& made : images) {
        const QString name = QLatin1String(made[0]);
        const QString folder = work + QLatin1Char('/') + name;
        const QString image = folder + QLatin1Char('/') + name + QStringLiteral(".img");
        if (!QFile::exists(image))
            QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral(PHOTOREC_BENCH_SCRIPTS) + QLatin1Char('/') + QLatin1String(made[1]), folder});
        const std::vector<Placed> placed = ReadManifest(folder + QLatin1Char('/') + name + QStringLiteral(".manifest"));

        QElapsedTimer timer;
        timer.start();
        const FoundFiles ours = CarveWholeDisk(image);
        ourTime += timer.elapsed();
        QTemporaryDir scratch(work + QStringLiteral("/photorec-XXXXXX"));
        timer.restart();
        const FoundFiles theirs = RunPhotorec(image, scratch.path());
        theirTime += timer.elapsed();

        for (const Placed& p : placed) {
            const QByteArray original = ReadRange(folder + QStringLiteral("/files/") + p.name, 0, p.size);
            const Outcome o = Judge(ours, p, original);
            const Outcome t = Judge(theirs, p, original);
            for (Tally* tally : {&kinds[p.kind], &total}) {
                ++tally->ours[o];
                ++tally->theirs[t];
                ++tally->files;
            }
        }
    }

    std::printf("%-8s %5s   %-24s %-24s\n", "kind", "files", "carving exact/part/miss", "photorec exact/part/miss");
    const auto row = [](const QString& kind, const Tally& t) {
        std::printf("%-8s %5d   %6d %6d %6d       %6d %6d %6d%s\n", qPrintable(kind), t.files, t.ours[Exact],
                    t.ours[Partial], t.ours[Missed], t.theirs[Exact], t.theirs[Partial], t.theirs[Missed],
                    t.ours[Exact] < t.theirs[Exact] ? "   < photorec" : "");
    };
    for (const auto& [kind, tally] : kinds)
        row(kind, tally);
    row(QStringLiteral("all"), total);
    std::printf("time: carving %lld ms, photorec %lld ms (photorec also writes its files)\n",
                static_cast<long long>(ourTime), static_cast<long long>(theirTime));
    std::printf("ratio carving/photorec time: %.2f\n",
                theirTime > 0 ? static_cast<double>(ourTime) / static_cast<double>(theirTime) : 0.0);
    return 0;
}
