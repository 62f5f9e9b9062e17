// Saving everything the optical scan benchmark's disc shows (its ISO 9660,
// Joliet and Rock Ridge views of 20,480 files, or 204,800 at scale): through
// the saving thread in this process, and as a whole process (scan and save)
// against isoinfo -R -l and osirrox -extract, the two timed in turn; each
// view that names the files as Rock Ridge does must equal osirrox's tree.
// The same work against the tools doing what the save does, each view
// listed and extracted (three trees, as ours), comes first; each saved view
// must equal osirrox's extraction of that view.

#include "BenchMain.h"
#include "OpticalBenchDisc.h"
#include "SaveBench.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/OpticalScanRun.h"
#include "recovery/results/ScanResults.h"

#include <QDirIterator>

#include <benchmark/benchmark.h>

#include <vector>


namespace {

// The disc read as the optical scan thread reads it, its results kept in
// the window and the reader for the save.
class OpticalBenchScan
{
public:
    OpticalBenchScan()
    {
        InsertOpticalBenchDisc(m_info);
        pApp.m_pScanResults = &m_results;
        pApp.m_pResultsWindow = &m_results;
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_bRecoverType[0] = 1;
        m_results.CleanList();
        m_results.OnInit();
        LoadScanSettings();
        {
            const SourceReaderScope readers;
            RunOpticalScan(&m_reader);
        }
        m_found = pApp.m_nFilesFound;
        pApp.m_pCDFileSys = &m_reader;
        pApp.m_bCDMode = 1;
        pApp.m_nEdition = 16;
        pApp.m_nActiveParentHash = 1;
    }
    ~OpticalBenchScan()
    {
        m_results.CleanList();
        m_reader.CleanUp();
        pApp.m_pCDFileSys = nullptr;
        pApp.m_pCDInfo = nullptr;
        pApp.m_bCDMode = 0;
        pApp.m_pResultsWindow = nullptr;
        pApp.m_pScanResults = nullptr;
    }
    OpticalBenchScan(const OpticalBenchScan&) = delete;
    OpticalBenchScan& operator=(const OpticalBenchScan&) = delete;

    unsigned long long Found() const { return m_found; }

private:
    ScanResults m_results;
    CCDInfo m_info;
    CDFilesys m_reader;
    unsigned long long m_found = 0;
};

void SaveWholeDisc(benchmark::State& state)
{
    if (!MakeOpticalBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    const OpticalBenchScan scan;
    const SavingReport report = TimeSavesInto(state, QStringLiteral(OPTICAL_BENCH_DIR "/save-XXXXXX"));
    state.counters["entries"] = static_cast<double>(scan.Found());
    state.counters["saved"] = static_cast<double>(report.saved);
    state.counters["failed"] = static_cast<double>(report.failed);
}

// Folders the whole-process saves write into, emptied before each run.
const QString kProcessSave = QStringLiteral(OPTICAL_BENCH_DIR "/save-disc-process");
const QString kToolSave = QStringLiteral(OPTICAL_BENCH_DIR "/save-osirrox");

// The whole work of one process: the scan, then the save of everything.
void ScanAndSaveOnce()
{
    const OpticalBenchScan scan;
    SaveInto(kProcessSave);
}

// The views saved below "#Root" that hold osirrox's first file where its
// tree does, each compared with osirrox's whole tree.
QString CompareViews()
{
    QDirIterator theirs(kToolSave, QDir::Files, QDirIterator::Subdirectories);
    if (!theirs.hasNext())
        return QStringLiteral("osirrox extracted nothing");
    const QString first = theirs.next().mid(kToolSave.size());
    const QString root = kProcessSave + QStringLiteral("/#Root");
    QStringList views;
    QDirIterator ours(root, QDir::Files, QDirIterator::Subdirectories);
    while (ours.hasNext()) {
        const QString path = ours.next();
        if (path.endsWith(first))
            views << path.left(path.size() - first.size());
    }
    if (views.isEmpty())
        return QStringLiteral("no saved view holds %1").arg(first);
    QStringList differences;
    for (const QString& view : views) {
        const QString difference = CompareTrees(view, kToolSave);
        if (!difference.isEmpty())
            differences << view.mid(root.size() + 1) + QStringLiteral(": ") + difference;
    }
    return differences.join(QStringLiteral("; "));
}

// The views a save writes, each named by the tool's reading of it.
struct DiscView
{
    QString suffix;       // of the saved view's folder: "BENCH (Joliet)"
    QStringList reading;  // osirrox's choice of that view
    QString listing;      // isoinfo's
    QString folder;       // osirrox extracts it into
};

const std::vector<DiscView>& DiscViews()
{
    static const std::vector<DiscView> views{
        {QStringLiteral(" (ISO 9660)"), {QStringLiteral("-read_fs"), QStringLiteral("ecma119")}, QString(),
         QStringLiteral(OPTICAL_BENCH_DIR "/save-osirrox-iso")},
        {QStringLiteral(" (Joliet)"), {QStringLiteral("-read_fs"), QStringLiteral("norock")}, QStringLiteral("-J"),
         QStringLiteral(OPTICAL_BENCH_DIR "/save-osirrox-joliet")},
        {QStringLiteral(" (Rock Ridge)"), {}, QStringLiteral("-R"),
         QStringLiteral(OPTICAL_BENCH_DIR "/save-osirrox-rockridge")}};
    return views;
}

// Each saved view against osirrox's extraction of that view.
QString CompareEachView()
{
    QStringList differences;
    for (const DiscView& view : DiscViews()) {
        QString saved;
        QDirIterator folders(kProcessSave + QStringLiteral("/#Root"), QDir::Dirs | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (folders.hasNext() && saved.isEmpty()) {
            const QString folder = folders.next();
            if (folder.endsWith(view.suffix))
                saved = folder;
        }
        const QString difference = saved.isEmpty() ? QStringLiteral("not saved") : CompareTrees(saved, view.folder);
        if (!difference.isEmpty())
            differences << view.suffix.trimmed() + QStringLiteral(": ") + difference;
    }
    return differences.join(QStringLiteral("; "));
}

// osirrox extracting the whole disc as it reads it with `reading`, its
// progress lines left out, as ours shows none here.
ToolRun OsirroxExtract(const QString& image, const QStringList& reading, const QString& folder)
{
    return {QStringLiteral("osirrox"), QStringList{QStringLiteral("-report_about"), QStringLiteral("SORRY")} + reading
                                           + QStringList{QStringLiteral("-indev"), image, QStringLiteral("-extract"),
                                                         QStringLiteral("/"), folder}};
}

void ScanAndSaveAgainstOsirroxEachView(benchmark::State& state)
{
    if (!MakeOpticalBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    const QString image = OpticalBenchImage();
    AlternatingPair pair;
    pair.label = QStringLiteral("scan and save / isoinfo -l, -J -l, -R -l + osirrox -extract of each view");
    pair.ownJob = QStringLiteral("save");
    pair.sources = QStringList{image};
    for (const DiscView& view : DiscViews()) {
        QStringList listing{QStringLiteral("-l"), QStringLiteral("-i"), image};
        if (!view.listing.isEmpty())
            listing.prepend(view.listing);
        pair.theirs.push_back({QStringLiteral("isoinfo"), listing});
    }
    for (const DiscView& view : DiscViews())
        pair.theirs.push_back(OsirroxExtract(image, view.reading, view.folder));
    pair.beforeRun = [](bool ours) {
        if (ours) {
            EmptyFolder(kProcessSave);
            return;
        }
        for (const DiscView& view : DiscViews())
            RemoveFolder(view.folder);
    };
    pair.compare = CompareEachView;
    TimeAlternating(state, pair);
}

void ScanAndSaveAgainstOsirrox(benchmark::State& state)
{
    if (!MakeOpticalBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    const QString image = OpticalBenchImage();
    AlternatingPair pair;
    pair.label = QStringLiteral("scan and save / isoinfo -R -l + osirrox -extract");
    pair.ownJob = QStringLiteral("save");
    pair.sources = QStringList{image};
    pair.theirs = {{QStringLiteral("isoinfo"), {QStringLiteral("-R"), QStringLiteral("-l"), QStringLiteral("-i"), image}},
                   OsirroxExtract(image, {}, kToolSave)};
    pair.beforeRun = [](bool ours) {
        // osirrox makes the folder it extracts into.
        if (ours)
            EmptyFolder(kProcessSave);
        else
            RemoveFolder(kToolSave);
    };
    pair.compare = CompareViews;
    TimeAlternating(state, pair);
}

}  // namespace

BENCHMARK(SaveWholeDisc)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
// Before the pair against osirrox's one view, whose lines end the output.
BENCHMARK(ScanAndSaveAgainstOsirroxEachView)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(ScanAndSaveAgainstOsirrox)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("save"), ScanAndSaveOnce);
    return RunBenchmarks(argc, argv, {});
}
