// Carving throughput of the whole-disk scan against the plain read speed of
// the same generated image (at least 1 GiB of noise with pictures and
// camera-RAW files between), with the picture signature records only and
// with every shipped record and detector.
#include "BenchMain.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/WholeDiskScan.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "tests/support/RawFixtureBuilder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A multiple of both 512 and 4096, so chunk edges are sector edges at either sector size, and one
// chunk is 16,384 sectors of 512 bytes.
constexpr qint64 kChunk = 8ll * 1024 * 1024;
// A whole number of chunks, so the writing loop and the plain read both end exactly on the last
// byte.
constexpr qint64 kImageBytes = 138 * kChunk;   // 1104 MiB

// Counts what the scan carves; nothing is shown.
class CountingSink : public RawTreeSink
{
public:
    void AddDirTreeRootItem(unsigned int) override {}
    // Counts one entry per call, whatever the arguments; the other callbacks do nothing, so the
    // timing holds no display work.
    void SetDirToTree(tagNTDIR*, QChar*, unsigned int) override { ++entries; }
    void ProcessInfo(const QString&) override {}
    void SetStatusMsg(bool) override {}
    void FileFoundForPID() override {}
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}
    long long entries = 0;
};

// Appends a record to the end of pApp's doubly linked list. The length is not checked here, so a
// caller keeps the signature within bySignature; those below have two to four bytes.
void AddSignature(const char* extension, unsigned char typeId, const QByteArray& signature)
{
    // Comes from calloc because UnloadSignatures gives it back with free. The zeroed pNext also
    // marks the end of the list.
    auto* r = static_cast<tagAppendHdrFile*>(std::calloc(1, sizeof(tagAppendHdrFile)));
    std::strncpy(r->szExtension, extension, sizeof r->szExtension);
    r->bySignatureLen = static_cast<uint8_t>(signature.size());
    std::memcpy(r->bySignature, signature.constData(), static_cast<size_t>(signature.size()));
    r->byTypeId = typeId;
    r->byGroup = 6;
    r->dwMaxSizeKB = 102400;
    // The old tail is needed twice, for pPrev and for the forward link, so the tail moves last. In
    // an empty list the record becomes the head as well.
    r->pPrev = pApp.m_pWorkHeaderTail;
    (pApp.m_pWorkHeaderTail ? pApp.m_pWorkHeaderTail->pNext : pApp.m_pWorkHeaderHead) = r;
    pApp.m_pWorkHeaderTail = r;
}

// Runs ImageMagick's convert, which picks the format from the extension of `name`, and waits for
// it to end before reading the file back. A file that cannot be opened gives an empty array.
QByteArray Picture(const QString& folder, const QString& name, const QStringList& args)
{
    const QString path = folder + QLatin1Char('/') + name;
    QProcess::execute(QStringLiteral("convert"), args + QStringList{path});
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The image: pseudo-random noise with a picture every 4 MiB on average,
// each at a 4096-byte boundary.
struct Image
{
    QTemporaryDir folder;
    QString path;
    long long pictures = 0;

    Image()
    {
        const QString dir = folder.path();
        QList<QByteArray> files = {
            Picture(dir, QStringLiteral("a.jpg"), {QStringLiteral("-size"), QStringLiteral("640x480"),
                                                    QStringLiteral("plasma:fractal")}),
            Picture(dir, QStringLiteral("b.png"), {QStringLiteral("-size"), QStringLiteral("320x240"),
                                                    QStringLiteral("plasma:fractal")}),
            Picture(dir, QStringLiteral("c.gif"), {QStringLiteral("-size"), QStringLiteral("200x150"),
                                                    QStringLiteral("plasma:fractal")}),
            Picture(dir, QStringLiteral("d.bmp"), {QStringLiteral("-size"), QStringLiteral("200x150"),
                                                    QStringLiteral("plasma:fractal")}),
            Picture(dir, QStringLiteral("e.tif"), {QStringLiteral("-size"), QStringLiteral("200x150"),
                                                    QStringLiteral("plasma:fractal")}),
        };
        // Camera-RAW files with previews made of the pictures above.
        const QByteArray small = Picture(dir, QStringLiteral("small.jpg"), {QStringLiteral("-size"), QStringLiteral("160x120"),
                                                                            QStringLiteral("plasma:fractal")});
        namespace rfb = RawFixtureBuilder;
        // Takes the 640x480 JPEG by position, so a.jpg has to stay first in the list.
        const rfb::Previews previews{files[0], small};
        for (const rfb::Fixture& f : {rfb::Nef(previews), rfb::Cr2(previews), rfb::Crw(previews), rfb::Orf(previews),
                                      rfb::Sr2(previews), rfb::Srf(previews), rfb::KodakDcr(previews),
                                      rfb::KodakKdc(previews), rfb::Raf(previews), rfb::Pef(previews),
                                      rfb::X3f(previews), rfb::Arw(previews), rfb::Dng(previews), rfb::Rw2(previews),
                                      rfb::Mos(previews), rfb::Erf(previews), rfb::Mef(previews)})
            files << f.bytes;
        path = dir + QStringLiteral("/bench.img");
        // Closed and flushed when the constructor ends, before a benchmark opens the image by its
        // path.
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        QByteArray chunk(kChunk, '\0');
        // The fixed seed gives the same noise in each run. It must not be zero: the shifts and
        // XORs below would then yield zeros for ever.
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (qint64 written = 0; written < kImageBytes; written += kChunk) {
            // The whole chunk is refilled each round, which also wipes the pictures of the round
            // before.
            auto* words = reinterpret_cast<uint64_t*>(chunk.data());
            for (qint64 i = 0; i < kChunk / 8; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                words[i] = state;
            }
            // Places two files in each chunk, at 4096 and at 4 MiB + 4096; a third would start
            // past the end. That makes 276 in 138 chunks. The 1 MiB margin leaves room for the
            // file, so that the chunk does not grow.
            for (qint64 at = 4096; at + 1024 * 1024 < kChunk; at += 4 * 1024 * 1024) {
                // The count runs on across chunks: the first takes files 0 and 1, the second 2 and
                // 3, and after the 22nd file the cycle starts again.
                const QByteArray& file = files[static_cast<int>(pictures % files.size())];
                // Removes as many bytes as it inserts, so the noise behind the file stays where it
                // was.
                chunk.replace(static_cast<int>(at), file.size(), file);
                ++pictures;
            }
            out.write(chunk);
        }
    }
};

Image& TheImage()
{
    // Built on the first call and shared by the benchmarks, which call this before their timed
    // loops. The temporary folder lasts until the program ends.
    static Image image;
    return image;
}

void PlainRead(benchmark::State& state)
{
    Image& image = TheImage();
    // ReadFromFile is given no path, so the source is set here first.
    pApp.m_strSourcePath = image.path;
    std::vector<unsigned char> buffer(kChunk);
    for (auto _ : state) {
        long long total = 0;
        // Sectors count in 512 bytes here: 138 reads of 16,384 sectors cover the image once.
        for (long long sector = 0; sector * 512 < kImageBytes; sector += kChunk / 512)
            total += ReadFromFile(1, sector, buffer.data(), static_cast<unsigned int>(kChunk / 512));
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void UnloadSignatures()
{
    // The head moves on before its record is freed, as pNext cannot be read afterwards.
    while (tagAppendHdrFile* r = pApp.m_pWorkHeaderHead) {
        pApp.m_pWorkHeaderHead = r->pNext;
        std::free(r);
    }
    // Without this AddSignature would link the next record to a freed one.
    pApp.m_pWorkHeaderTail = nullptr;
}

// Range 0: the sector multiplier; range 1: 0 for the picture records only,
// 1 for every record of the shipped HeaderFile.cfg.
void WholeDiskCarving(benchmark::State& state)
{
    Image& image = TheImage();
    pApp.m_strSourcePath = image.path;
    // The list outlives a benchmark run, so the records of the run before must go first.
    UnloadSignatures();
    if (state.range(1) == 0) {
        AddSignature("JPEG, JPG", 14, QByteArray("\xFF\xD8\xFF", 3));
        // The length is passed because the signature holds a zero byte, at which a plain C string
        // would end.
        AddSignature("TIFF, TIF", 15, QByteArray("II\x2A\x00", 4));
        AddSignature("TIFF, TIF", 16, QByteArray("MM\x00\x2A", 4));
        // Two bytes also turn up by chance: about one noise sector in 65,536 starts with them,
        // some 34 among the image's 2,260,992 sectors of 512 bytes.
        AddSignature("BMP", 17, QByteArray("BM", 2));
        AddSignature("GIF", 18, QByteArray("GIF8", 4));
        AddSignature("PNG", 19, QByteArray("\x89PNG", 4));
        pApp.CreateHeaderHash();
    } else {
        pApp.m_nEdition = 32;
        // CreateList takes no arguments, so the path is set before the call.
        pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
        pApp.CreateList();
    }
    pApp.m_bRecoverType[0] = 1;
    RawFileSys detectors;
    detectors.SetPhysicalSectorSize(static_cast<unsigned int>(state.range(0)), false);
    SignatureCarver carver;
    carver.m_pRawFileSys = &detectors;
    // The same multiplier goes to the detectors, the carver and the sector count below; change
    // them together.
    carver.m_nSectorMultiplier = static_cast<unsigned int>(state.range(0));
    carver.m_bFromImage = true;
    carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
    CountingSink sink;
    for (auto _ : state) {
        WholeDiskScan scan(carver, sink);
        // Counted in sectors of the chosen size: 2,260,992 for multiplier 1, 282,624 for
        // multiplier 8.
        scan.m_nSectorCount = kImageBytes / (512 * state.range(0));
        scan.SearchPhysicalDiskForKnownFileTypes();
    }
    state.SetBytesProcessed(state.iterations() * kImageBytes);
    // Reported side by side but not compared, so a difference does not fail the benchmark.
    state.counters["carved"] = static_cast<double>(pApp.m_nFilesFound);
    state.counters["placed"] = static_cast<double>(image.pictures);
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(2);
// Each Args pair becomes part of the name, as in "WholeDiskCarving/8/1", which the ratios in main
// refer to.
BENCHMARK(WholeDiskCarving)->Args({1, 0})->Args({8, 0})->Args({1, 1})->Args({8, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Both sides cover the same bytes, so a ratio of 3 means carving takes three times as long as
    // reading. The order matters: the last entry is the main figure.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("carving, picture records, 512-byte sectors / plain read"), QStringLiteral("WholeDiskCarving/1/0"), QStringLiteral("PlainRead")},
                          {QStringLiteral("carving, picture records, 4096-byte sectors / plain read"), QStringLiteral("WholeDiskCarving/8/0"), QStringLiteral("PlainRead")},
                          {QStringLiteral("carving, every record, 4096-byte sectors / plain read"), QStringLiteral("WholeDiskCarving/8/1"), QStringLiteral("PlainRead")},
                          {QStringLiteral("carving, every record, 512-byte sectors / plain read"), QStringLiteral("WholeDiskCarving/1/1"), QStringLiteral("PlainRead")}});
}
