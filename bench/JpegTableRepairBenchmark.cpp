// Damaged quantisation tables of photos from cjpeg and ImageMagick at every
// quality 1..100, from ffmpeg's MJPEG encoder at every qscale and from
// Ghostscript's DCT presets, repaired by the photo-repair engine as the
// repair window runs it; beside it, djpeg decoding the same damaged photos.
// Each photo is damaged three ways (its luminance table, its chrominance
// table, both) in two patterns: as the tests' damage helper does (a value
// inside the 25 that are compared, then every third value from the 31st)
// and with the last 40 values changed. A repair counts when djpeg decodes
// the repaired photo to the pixels of the undamaged one; a photo left
// unrepaired is counted by what its row says: damaged, or "No damage found".
#include "BenchMain.h"

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/RepairStatus.h"
#include "photorepair/workflow/ResultRows.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

// Returns the photo as a PPM in memory, header and pixels, so that two photos can be compared byte
// for byte. The wait has no time limit, and an exit code other than 0 gives an empty array.
QByteArray Decoded(const QString& path)
{
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-ppm"), path});
    djpeg.waitForFinished(-1);
    return djpeg.exitCode() == 0 ? djpeg.readAllStandardOutput() : QByteArray();
}

// Where each table's 64 values stand in the photo, and how wide they are.
struct TablePlace
{
    int offset;
    bool wide;
};

// Walks the JPEG's marker segments from just after the two-byte start marker and notes where each
// quantisation table's values begin. The places come in file order, and DamagedPhotosIn relies on
// that: it takes the first as luminance and the second as chrominance.
std::vector<TablePlace> TablePlaces(const QByteArray& bytes)
{
    std::vector<TablePlace> places;
    int p = 2;
    while (p + 4 <= bytes.size() && uchar(bytes[p]) == 0xFF) {
        const int marker = uchar(bytes[p + 1]);
        // The length is big-endian and counts its own two bytes but not the two of the marker,
        // which is why a segment ends at p + 2 + length.
        const int length = (uchar(bytes[p + 2]) << 8) | uchar(bytes[p + 3]);
        // After the start of scan comes compressed data, which can't be walked by segment lengths.
        if (marker == 0xDA)
            break;
        if (marker == 0xDB) {
            // One segment may hold several tables. With p = 20 and a length of 67, t starts at 24,
            // the values at 25, and the next t is 89, which equals 20 + 2 + 67, so the loop ends
            // after one table. A length of 132 holds two tables of 65 bytes each.
            for (int t = p + 4; t < p + 2 + length;) {
                // The high half of the byte before the values gives the precision: 0 for one byte
                // a value, otherwise two. The low half, the table's number, is not used.
                const bool wide = (uchar(bytes[t]) >> 4) != 0;
                places.push_back({t + 1, wide});
                t += 1 + 64 * (wide ? 2 : 1);
            }
        }
        p += 2 + length;
    }
    return places;
}

// Writes one value in the width the table already has, so the file keeps its length and the other
// places stay valid. The index runs from 0 to 63 in the order of the file, which is JPEG's zigzag
// order; wide values are stored high byte first.
void SetValue(QByteArray& bytes, const TablePlace& table, int index, int value)
{
    if (table.wide) {
        bytes[table.offset + 2 * index] = char(value >> 8);
        bytes[table.offset + 2 * index + 1] = char(value & 0xFF);
    } else {
        bytes[table.offset + index] = char(value);
    }
}

int ValueAt(const QByteArray& bytes, const TablePlace& table, int index)
{
    return table.wide ? (uchar(bytes[table.offset + 2 * index]) << 8) | uchar(bytes[table.offset + 2 * index + 1])
                      : uchar(bytes[table.offset + index]);
}

enum class Pattern { Helper, Last40 };

void DamageTable(QByteArray& bytes, const TablePlace& table, Pattern pattern)
{
    if (pattern == Pattern::Helper) {
        // Touches the indices 30, 33 and so on up to 63, twelve values in all.
        for (int i = 30; i < 64; i += 3)
            SetValue(bytes, table, i, 0x7F);
        // Index 22 is the 23rd value and so lies within the first 25.
        SetValue(bytes, table, 22, 0x7E);
    } else {
        // Indices 24 to 63 are the last 40 values. The exclusive or changes each of them whatever
        // it was, where a fixed value might match the old one: 16 becomes 69. In a wide table only
        // the low byte changes.
        for (int i = 24; i < 64; ++i)
            SetValue(bytes, table, i, ValueAt(bytes, table, i) ^ 0x55);
    }
}

struct Sample
{
    QString family; // "cjpeg", "magick", "ffmpeg", "gs"
    QString path;
    // The decoded undamaged photo, the standard against which damage and repairs are both judged.
    QByteArray pixels;
};

struct Sweep
{
    QString folder = QStringLiteral(JPEG_SWEEP_DIR);
    std::vector<Sample> samples;
    bool made = false;

    Sweep()
    {
        made = QProcess::execute(QStringLiteral("bash"), {QStringLiteral(JPEG_SWEEP_SCRIPT), folder}) == 0;
        // Sorting by name keeps the order of the samples, and with it the numbering of the damaged
        // files, the same from run to run over the same photos.
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const QString path = folder + '/' + name;
            // The family is the part of the file name before the first hyphen, and it later groups
            // the printed results.
            samples.push_back({name.section('-', 0, 0), path, Decoded(path)});
        }
    }
};

Sweep& Photos()
{
    // Built on the first call, so the script and the decoding run once per process. The samples
    // are not changed afterwards, which keeps the pointers in Damaged valid.
    static Sweep sweep;
    return sweep;
}

// One damaged photo: the tables damaged (bit 0 luminance, bit 1 chrominance).
struct Damaged
{
    const Sample* sample;
    // 0 marks the untouched copy, for which the pattern has no meaning.
    int tables;
    Pattern pattern;
    QString path;
};

// Makes up to seven files per sample: one untouched copy, then two patterns times three choices of
// tables. Variants that alter no byte are never written; those that alter no pixel are added to
// harmless and deleted, so gaps in the file numbers are normal.
std::vector<Damaged> DamagedPhotosIn(const QString& folder, int* harmless)
{
    std::vector<Damaged> list;
    int n = 0;
    for (const Sample& s : Photos().samples) {
        QFile in(s.path);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        // The photo as its encoder wrote it, which must come out unchanged.
        const QString sound = QString("%1/IMG_%2.jpg").arg(folder).arg(++n, 5, 10, QChar('0'));
        QFile::copy(s.path, sound);
        list.push_back({&s, 0, Pattern::Helper, sound});
        const std::vector<TablePlace> places = TablePlaces(bytes);
        for (Pattern pattern : {Pattern::Helper, Pattern::Last40}) {
            for (int tables : {1, 2, 3}) {
                QByteArray damaged = bytes;
                // Only the first two tables are considered. With tables = 2 the test 2 & (1 << t)
                // is 0 for t = 0 and 2 for t = 1, so just the second is damaged.
                for (std::size_t t = 0; t < places.size() && t < 2; ++t) {
                    if (tables & (1 << t))
                        DamageTable(damaged, places[t], pattern);
                }
                // A photo of one table has no chrominance table to damage.
                if (damaged == bytes)
                    continue;
                const QString path = QString("%1/IMG_%2.jpg").arg(folder).arg(++n, 5, 10, QChar('0'));
                QFile out(path);
                out.open(QIODevice::WriteOnly);
                out.write(damaged);
                // Closing flushes the buffered bytes, without which djpeg could read an incomplete
                // file.
                out.close();
                // Damage that changes no pixel is nothing to repair.
                if (Decoded(path) == s.pixels) {
                    ++*harmless;
                    QFile::remove(path);
                    continue;
                }
                list.push_back({&s, tables, pattern, path});
            }
        }
    }
    return list;
}

// The damaged photos, made once for both benchmarks.
struct DamagedPhotos
{
    // The work is done in the constructor's body, after the folder exists and harmless has been
    // set to 0; in an initialiser for photos it would depend on the order of the members.
    DamagedPhotos() { photos = DamagedPhotosIn(folder.path(), &harmless); }

    // Deletes itself with its files when the static object is destroyed at exit, so the paths in
    // photos hold until then.
    QTemporaryDir folder;
    int harmless = 0;
    std::vector<Damaged> photos;
};

const DamagedPhotos* Inputs(benchmark::State& state)
{
    if (!Photos().made) {
        state.SkipWithError("the sweep's photos could not be made");
        return nullptr;
    }
    // Reached only when the sweep succeeded. Both benchmarks call this before their timing loop,
    // so making the inputs is not measured.
    static const DamagedPhotos inputs;
    return &inputs;
}

struct Tally
{
    int tried = 0;
    int repaired = 0;
    int saidDamaged = 0;
    int saidSound = 0;
    QStringList saidSoundNames;
};

void BM_RepairDamagedTables(benchmark::State& state)
{
    const DamagedPhotos* inputs = Inputs(state);
    if (!inputs)
        return;
    const std::vector<Damaged>& photos = inputs->photos;
    std::map<QString, Tally> tallies;
    for (auto _ : state) {
        // The counts start again with each pass, so the report describes the last pass rather than
        // a sum.
        tallies.clear();
        ZuderazTalwickApp app;
        app.m_TempFolderPath = app.RunSubfolder(QStringLiteral("RepairedFiles"));
        app.bStopFlag = 0;
        app.bRepairInProgress = 1;
        for (const Damaged& d : photos) {
            const QFileInfo info(d.path);
            app.m_CurrentFilePath = d.path;
            app.m_CurrentFileName = info.fileName();
            app.m_CurrentSuffix = info.suffix();
            // The lists and the count are emptied for each photo; otherwise the rows made below
            // would mix in results of earlier photos.
            app.m_RepairedPathList.clear();
            app.m_RepairedThumbList.clear();
            app.m_InvalidFileCount = 0;
            {
                // The block ends before the clock stops, so destroying the engine counts as part
                // of the repair.
                jpg_repair engine(app);
                engine.repairing(d.path);
            }
            state.PauseTiming();
            bool stopped = false;
            const QList<RepairResult> rows = MakeResultRows(
                d.path, app.m_RepairedPathList, app.m_RepairedThumbList, app.m_TempFolderPath,
                [] { return false; }, &stopped);
            int outcome = 0;
            QString output;
            for (const RepairResult& row : rows) {
                // Only the main row gives the outcome and the file to compare; other rows are
                // passed over.
                if (row.main) {
                    outcome = row.outcome;
                    output = row.path;
                }
            }
            const QString what =
                d.tables == 0 ? d.sample->family + QStringLiteral(" undamaged")
                              : QStringLiteral("%1 %2 %3")
                                    .arg(d.sample->family)
                                    .arg(d.pattern == Pattern::Helper ? "helper" : "last-40")
                                    .arg(d.tables == 1 ? "luminance" : d.tables == 2 ? "chrominance" : "both");
            Tally& t = tallies[what];
            ++t.tried;
            const bool same = !output.isEmpty() && Decoded(output) == d.sample->pixels;
            // A damaged photo needs only the right pixels. An undamaged one must also be reported
            // as having no damage, so an unnecessary repair does not count even if the pixels
            // match.
            if (same && (d.tables != 0 || outcome == RepairOutcome::NoDamage))
                ++t.repaired;
            else if (outcome == RepairOutcome::NoDamage)
                ++t.saidSound, t.saidSoundNames << QFileInfo(d.sample->path).fileName();
            else
                ++t.saidDamaged;
            if (!output.isEmpty())
                QFile::remove(output);
            state.ResumeTiming();
        }
    }
    int repaired = 0;
    for (const auto& [what, t] : tallies) {
        // The key's ending separates the untouched photos, which get a line of their own and stay
        // out of the repaired total.
        if (what.endsWith(QLatin1String("undamaged"))) {
            std::printf("%-30s unchanged and \"No damage found\" %3d / %3d\n", qPrintable(what), t.repaired, t.tried);
            continue;
        }
        std::printf("%-30s repaired to the original %3d / %3d; of the rest, said damaged %3d, \"No damage found\" %3d %s\n",
                    qPrintable(what), t.repaired, t.tried, t.saidDamaged, t.saidSound,
                    qPrintable(t.saidSoundNames.join(' ')));
        repaired += t.repaired;
    }
    std::printf("damaged photos whose pixels the damage left unchanged, not counted: %d\n", inputs->harmless);
    // This counts the untouched copies too, while "repaired" covers damaged photos only, so the
    // two can't be equal.
    state.counters["photos"] = double(photos.size());
    state.counters["repaired"] = repaired;
}
BENCHMARK(BM_RepairDamagedTables)->Unit(benchmark::kMillisecond)->Iterations(1);

// Starts one djpeg per file over the same list as the repair, untouched copies included, so
// process start is part of the cost. The output goes to /dev/null, which keeps disk writes out of
// the comparison.
void BM_DjpegDamagedTables(benchmark::State& state)
{
    const DamagedPhotos* inputs = Inputs(state);
    if (!inputs)
        return;
    const std::vector<Damaged>& photos = inputs->photos;
    for (auto _ : state) {
        for (const Damaged& d : photos) {
            QProcess djpeg;
            djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), d.path});
            djpeg.waitForFinished(-1);
        }
    }
    state.counters["photos"] = double(photos.size());
}
BENCHMARK(BM_DjpegDamagedTables)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("table repair / djpeg"), QStringLiteral("BM_RepairDamagedTables"),
                           QStringLiteral("BM_DjpegDamagedTables")}});
}
