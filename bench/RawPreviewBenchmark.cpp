// Preview extraction of 500 generated camera-RAW files by the photo-repair
// engine, and exiftool writing the previews of the same files.
#include "BenchMain.h"

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/support/RawFixtureBuilder.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace rfb = RawFixtureBuilder;

namespace {

// The pixels follow from x and y alone, so each run encodes the same picture: x 10, y 3 gives the
// colour 70, 15, 9.
QByteArray Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Writes the 500 files into a temporary folder, which is deleted with this object.
struct Inputs
{
    QTemporaryDir dir;
    QStringList paths;

    Inputs()
    {
        const rfb::Previews p{Jpeg(640, 480), Jpeg(160, 120)};
        using Make = rfb::Fixture (*)(const rfb::Previews&, const rfb::Options&);
        const Make makers[] = {rfb::Nef, rfb::Cr2, rfb::Arw, rfb::Sr2, rfb::Crw,
                               rfb::Orf, rfb::Raf, rfb::Rw2, rfb::Srf, rfb::Nrw};
        // The makers take turns, so each of the ten formats gets 50 files; file 12 comes from
        // rfb::Arw and is named IMG_0012.
        for (int i = 0; i < 500; ++i) {
            const rfb::Fixture f = makers[i % 10](p, rfb::Options());
            const QString path = dir.filePath(QString("IMG_%1.%2").arg(i, 4, 10, QChar('0')).arg(f.format));
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(f.bytes);
            paths << path;
        }
    }
};

// Built on the first call and then shared, so the engine and exiftool read the same files.
Inputs& Files()
{
    static Inputs inputs;
    return inputs;
}

void BM_EngineExtraction(benchmark::State& state)
{
    for (auto _ : state) {
        ZuderazTalwickApp app;
        app.m_TempFolderPath = app.RunSubfolder("RepairedFiles");
        int written = 0;
        for (const QString& path : Files().paths) {
            // Emptied for each file; otherwise the sum below would count earlier outputs again.
            app.m_RepairedPathList.clear();
            app.m_CurrentFilePath = path;
            jpg_repair engine(app);
            engine.repairing(QString());
            written += app.m_RepairedPathList.size();
        }
        // Assigned, not added, so the counter shows the outputs of one pass.
        state.counters["outputs"] = written;
    }
}
BENCHMARK(BM_EngineExtraction)->Unit(benchmark::kMillisecond);

void BM_ExiftoolPreviewImage(benchmark::State& state)
{
    for (auto _ : state) {
        // A new folder for each pass, as exiftool's -w does not overwrite existing files.
        QTemporaryDir out;
        QProcess exiftool;
        // %f and %e are the source's name and extension, so each output can be traced to its
        // input.
        exiftool.start("exiftool", QStringList{"-q", "-b", "-PreviewImage", "-w", out.path() + "/%f_%e.jpg"}
                                       + Files().paths);
        exiftool.waitForFinished(-1);
        state.counters["outputs"] = QDir(out.path()).entryList(QDir::Files).size();
    }
}
BENCHMARK(BM_ExiftoolPreviewImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The ratio finds its two sides by benchmark name, so renaming either function means changing
    // it here too.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("preview extraction / exiftool -PreviewImage"), QStringLiteral("BM_EngineExtraction"), QStringLiteral("BM_ExiftoolPreviewImage")}});
}
