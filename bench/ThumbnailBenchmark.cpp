// The thumbnail pass over a folder of 500 found photos (extraction from the
// FAT image, decoding, scaling to 62 x 62), against the sleuth kit's icat and
// ImageMagick's convert -thumbnail on the same files. The image is made once
// by tests/fixtures/make_thumbnail_bench_image.sh.

#include "FatBenchScan.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/CoverFlowImage.h"
#include "recovery/preview/PreviewExtractor.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/preview/ThumbnailPass.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ResultViews.h"

#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kImage = QStringLiteral(THUMB_BENCH_DIR "/thumbnails-500.img");
constexpr int kSide = 62;

// Success is exit code 0 of the script, or an image file that already exists, which is not looked
// into.
bool MakeImage()
{
    if (QFileInfo::exists(kImage))
        return true;
    return QProcess::execute(QStringLiteral(THUMB_BENCH_SCRIPT), {kImage}) == 0;
}

// Scans the image once outside the clock, collects its photos, then times a fresh ThumbnailPass
// per round. The pass calls back into the last lambda below, which extracts and decodes one photo.
void ThumbnailPassOver500Photos(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    scan.Run(kImage, false);
    pApp.m_pCurrentDrive->bFileSystem = 2;
    pApp.m_pDosPartition = &scan.engine;
    QHash<unsigned long long, const tagNTDIR*> photos;
    // Leaves out null records and those with attribute bit 0x10. The suffix test is
    // case-sensitive, so "A.JPG" would not be taken. The id is the key by which the pass finds a
    // record again.
    for (const tagNTDIR* r : qAsConst(pApp.m_hashNTDirById))
        if (r && !(r->bAttributes & 0x10) && QString::fromUtf16(r->pName).endsWith(QLatin1String(".jpg")))
            photos.insert(r->qwEntryId, r);

    // One list that shows every item at once, so the pass makes them all.
    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setUniformItemSizes(true);
    // With items of 100 x 90, 5200 x 990 gives 52 columns of 11 rows, 572 places for the 500
    // photos. A smaller list would leave some items out of view.
    list.resize(100 * 52, 90 * 11);
    list.show();
    PreviewFolder& folder = PreviewFolder::Run();
    PreviewExtractor extractor(folder, &scan.engine, kImage);
    int made = 0;
    for (auto _ : state) {
        // Filling the list is kept off the clock. Clearing it first deletes the items of the round
        // before.
        state.PauseTiming();
        list.clear();
        for (const tagNTDIR* r : qAsConst(photos)) {
            auto* item = new ImageItem(1, kSide, kSide, QString::fromUtf16(r->pName), QStringLiteral("JPG"), 0x20, 0,
                                       false, 0, static_cast<unsigned long>(r->qwEntryId), QIcon(), QString(), &list);
            item->setSizeHint(QSize(100, 90));
        }
        ThumbnailPass pass;
        // Reset per round, so the counter shows the thumbnails of the last round.
        made = 0;
        state.ResumeTiming();
        // The first callback accepts every item, the second offers no ready image, and the third
        // does the real work.
        pass.Run(
            list, kSide, [](const ImageItem&) { return true; }, [](const ImageItem&, int) { return QImage(); },
            [&](const ImageItem& item) {
                // value() gives null for an unknown id and the result is dereferenced at once, so
                // every item's fId() must be a key of photos.
                const PreviewEntry entry = PreviewEntry::From(*photos.value(item.fId()));
                const QImage image =
                    DecodeExtracted(extractor.GetFATFileSaving(entry, entry.fileSize, entry.name), entry.name, false);
                // A failed extraction or decoding gives a null image and isn't counted, so
                // "thumbnails" falls below "photos" when some fail.
                made += image.isNull() ? 0 : 1;
                return image;
            });
    }
    // The engine belongs to the local scan object, so the global pointer is dropped before that
    // object ends.
    pApp.m_pDosPartition = nullptr;
    state.counters["photos"] = static_cast<double>(photos.size());
    state.counters["thumbnails"] = static_cast<double>(made);
}

// Lists the photos once outside the clock, then times two processes per photo: icat writes the
// file out and convert scales it.
void IcatAndConvertThumbnail(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    // The photos' inodes, as fls lists them.
    QProcess fls;
    // -r goes into subfolders, -p prints full paths and -F lists files without folders.
    fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-F"), kImage});
    fls.waitForFinished(-1);
    QStringList inodes;
    for (const QString& line : QString::fromUtf8(fls.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.endsWith(QLatin1String(".jpg")))
            continue;
        // A line such as "r/r 12:", a tab and "a.jpg" loses its type up to the first space, then
        // everything from the first colon on, which leaves "12".
        inodes << line.section(QLatin1Char(' '), 1).section(QLatin1Char(':'), 0, 0).trimmed();
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work;
        state.ResumeTiming();
        for (const QString& inode : qAsConst(inodes)) {
            const QString photo = work.path() + QStringLiteral("/") + inode + QStringLiteral(".jpg");
            QProcess icat;
            // The redirection has to be set before start() to take effect.
            icat.setStandardOutputFile(photo);
            icat.start(QStringLiteral("icat"), {kImage, inode});
            icat.waitForFinished(-1);
            // The "!" forces exactly 62 x 62 whatever the photo's proportions, the same side as
            // kSide.
            QProcess::execute(QStringLiteral("convert"),
                              {photo, QStringLiteral("-thumbnail"), QStringLiteral("62x62!"),
                               work.path() + QStringLiteral("/") + inode + QStringLiteral(".png")});
        }
    }
    state.counters["photos"] = static_cast<double>(inodes.size());
}

}  // namespace

BENCHMARK(ThumbnailPassOver500Photos)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(IcatAndConvertThumbnail)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Both names must match the functions registered above.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("thumbnail pass / icat + convert -thumbnail"), QStringLiteral("ThumbnailPassOver500Photos"), QStringLiteral("IcatAndConvertThumbnail")}});
}
