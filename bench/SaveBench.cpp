/*
 * Times saving a scanned tree in three ways: through the saving thread alone, through the results
 * window with a timer answering its dialogs, and as whole processes beside tsk_recover. The first
 * two work on the global record list that begins at pApp.m_pNTDirHead, so a scan must have filled
 * it beforehand. The process benchmarks share one SleuthKitSave, which supplies the image, the
 * arguments and one output folder for each side. CompareTrees judges the two saved trees, and an
 * empty string from it means that they agree.
 */
#include "SaveBench.h"

#include "BenchMain.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <optional>

SavingReport SaveInto(const QString& destination)
{
    QSavingFilesThread thread;
    thread.InitialSettings(pApp.m_pCurrentDrive, destination, true, nullptr, pApp.m_pNTDirHead, 0);
    // The thread object is local, so the wait keeps it alive until saving ends and lets the report
    // be read when nothing changes it any more.
    thread.wait();
    return thread.LastReport();
}

SavingReport TimeSavesInto(benchmark::State& state, const QString& pattern)
{
    SavingReport report;
    std::optional<QTemporaryDir> destination;
    for (auto _ : state) {
        state.PauseTiming();
        // Destroying the QTemporaryDir deletes the previous run's files; on the first pass there
        // is nothing to destroy. The last run's folder goes when the function returns, after the
        // timing loop.
        destination.reset();
        destination.emplace(pattern);
        state.ResumeTiming();
        report = SaveInto(destination->path());
    }
    return report;
}

void MarkEverything()
{
    // The totals are counted afresh, so a second call does not double them. A record with
    // attribute bit 0x10 counts as a folder and adds no bytes: two files of 100 and 50 bytes and
    // one folder give 2, 1 and 150.
    unsigned long long files = 0, folders = 0, bytes = 0;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext) {
        r->bTreeCheck = 2;
        if (r->bAttributes & 0x10) {
            ++folders;
        } else {
            ++files;
            bytes += static_cast<unsigned long long>(r->llFileSize);
        }
    }
    // The loop has just given the head 2 like the other records, so its own value must be written
    // afterwards. The list must hold at least one record here.
    pApp.m_pNTDirHead->bTreeCheck = 3;
    pApp.m_nMarkedFiles = files;
    pApp.m_nMarkedFolders = folders;
    pApp.m_nMarkedBytes = bytes;
}

void TimeSavesThroughWindow(benchmark::State& state, ScanResults* window, const char* folder)
{
    window->show();
    window->RecoverButton->setEnabled(true);
    pApp.m_bThreadBusy = 0;
    QString destinationPath;
    // Waits as the program's own event loop does: asleep until something
    // arrives, not turning over in a loop of its own beside the saving thread.
    QEventLoop waiting;
    // Timer events are still delivered while a modal dialog runs its own event loop, so this timer
    // can answer dialogs that the click on RecoverButton opens.
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QSavingMainWindow*>(modal)) {
            QSavingMainWindow::SetChooser([&destinationPath](QWidget*, const QString&) { return destinationPath; });
            dialog->BrowseButton->click();
            dialog->StartRecoveryButton->click();
        } else if (auto* message = qobject_cast<MessageDlgBase*>(modal)) {
            message->accept();
            waiting.quit();
        }
    });
    // A dialog may stand for up to about 5 ms before a tick answers it, and that delay is part of
    // the timed figure.
    person.start(5);
    std::optional<QTemporaryDir> destination;
    for (auto _ : state) {
        state.PauseTiming();
        // Every run saves everything: the marks the last one took off come back.
        MarkEverything();
        destination.reset();
        destination.emplace(QString::fromUtf8(folder) + QStringLiteral("/save-XXXXXX"));
        // The chooser holds a reference to this string, so assigning it is enough to send the next
        // run to the new folder.
        destinationPath = destination->path();
        state.ResumeTiming();
        window->RecoverButton->click();
        waiting.exec();
        // The closing message ends the event loop, not necessarily the thread. Without this wait
        // the next pass could change the marks and delete the folder while saving is still
        // finishing.
        window->m_threadSaving.wait();
    }
    destination.reset();
    // The timer stops first, since a later tick could install the chooser again. The chooser
    // refers to the local destinationPath and so must be gone before this function returns.
    person.stop();
    QSavingMainWindow::SetChooser(nullptr);
    window->hide();
}

// The "--" keeps a path that begins with a dash from being read as an option. QProcess::execute
// gives a negative value when rm cannot be started, so Qt's own removal also serves where there is
// no rm.
void RemoveFolder(const QString& path)
{
    // rm walks each folder by its descriptor, three times as fast as
    // QDir::removeRecursively over the trees of a whole save.
    if (QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path}) != 0)
        QDir(path).removeRecursively();
}

void EmptyFolder(const QString& path)
{
    RemoveFolder(path);
    QDir().mkpath(path);
}

namespace {

// Lists files by path relative to the folder, which must come without a trailing slash: below
// "/a/b", "/a/b/c/d.txt" loses 5 characters and becomes "c/d.txt". Empty folders leave no trace in
// the list. The iterator promises no order, so the sort is what makes two lists comparable.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString CompareTrees(const QString& ours, const QString& theirs, const LeftOut& leftOut)
{
    QStringList mine = FilesBelow(ours);
    QStringList other = FilesBelow(theirs);
    if (leftOut) {
        // remove_if keeps the order of what stays, so both lists are still sorted for the binary
        // searches below.
        mine.erase(std::remove_if(mine.begin(), mine.end(), leftOut), mine.end());
        other.erase(std::remove_if(other.begin(), other.end(), leftOut), other.end());
    }
    // Contents are read only when the paths agree. With a and b in ours and b and c in theirs, the
    // result is "2 files against 2; missing 1 (c), extra 1 (a)"; at most three names of each kind
    // are quoted.
    if (mine != other) {
        QStringList missing, extra;
        for (const QString& path : other)
            if (!std::binary_search(mine.cbegin(), mine.cend(), path))
                missing << path;
        for (const QString& path : mine)
            if (!std::binary_search(other.cbegin(), other.cend(), path))
                extra << path;
        return QStringLiteral("%1 files against %2; missing %3 (%4), extra %5 (%6)")
            .arg(mine.size())
            .arg(other.size())
            .arg(missing.size())
            .arg(missing.mid(0, 3).join(QStringLiteral(", ")))
            .arg(extra.size())
            .arg(extra.mid(0, 3).join(QStringLiteral(", ")));
    }
    // The two lists are equal from here on, so one path finds the file on both sides.
    int differing = 0;
    QString first;
    for (const QString& path : mine)
        if (Bytes(ours + QLatin1Char('/') + path) != Bytes(theirs + QLatin1Char('/') + path)) {
            if (differing++ == 0)
                first = path;
        }
    if (differing > 0)
        return QStringLiteral("%1 of %2 files with other bytes (%3)").arg(differing).arg(mine.size()).arg(first);
    return QString();
}

namespace {

// After a false result the caller must return at once, because the benchmark has already been
// marked as skipped.
bool Made(benchmark::State& state, bool (*makeImage)())
{
    if (makeImage())
        return true;
    state.SkipWithError("the benchmark image could not be made");
    return false;
}

}  // namespace

namespace {

void TimeSaveProcess(benchmark::State& state, const SleuthKitSave& save)
{
    if (!Made(state, save.makeImage))
        return;
    // Emptied here as well, so that the first run does not meet files left by an earlier start of
    // the program.
    EmptyFolder(save.ownFolder);
    TimeOwnProcess(state, QStringLiteral("save"), [folder = save.ownFolder] { EmptyFolder(folder); });
}

void TimeTskRecover(benchmark::State& state, const SleuthKitSave& save)
{
    if (!Made(state, save.makeImage))
        return;
    EmptyFolder(save.toolFolder);
    TimeTool(state, QStringLiteral("tsk_recover"),
             QStringList{QStringLiteral("-a")} + save.toolArguments + QStringList{save.image, save.toolFolder},
             [folder = save.toolFolder] { EmptyFolder(folder); });
}

void TimeScanAndSaveAgainstSleuthKit(benchmark::State& state, const SleuthKitSave& save)
{
    if (!Made(state, save.makeImage))
        return;
    AlternatingPair pair;
    pair.label = QStringLiteral("scan and save / fls -r -p + tsk_recover -a, in turn");
    pair.ownJob = QStringLiteral("save");
    pair.theirs = {{QStringLiteral("fls"),
                    QStringList{QStringLiteral("-r"), QStringLiteral("-p")} + save.toolArguments + QStringList{save.image}},
                   {QStringLiteral("tsk_recover"),
                    QStringList{QStringLiteral("-a")} + save.toolArguments + QStringList{save.image, save.toolFolder}}};
    // Only the side about to run loses its files; the other side's tree stays, so both are there
    // to compare at the end.
    pair.beforeRun = [&save](bool ours) { EmptyFolder(ours ? save.ownFolder : save.toolFolder); };
    pair.sources = QStringList{save.image};
    pair.compare = [&save] {
        return CompareTrees(save.ownFolder + QStringLiteral("/#Root"), save.toolFolder, save.leftOut);
    };
    TimeAlternating(state, pair);
}

}  // namespace

int RunSleuthKitSaves(int argc, char** argv, const SleuthKitSave& save, std::vector<BenchRatio> ratios)
{
    // The lambdas below hold save by reference, which is sound because RunBenchmarks runs them
    // before this function returns.
    RegisterOnce(QStringLiteral("save"), save.scanAndSave);
    benchmark::RegisterBenchmark("ScanAndSaveProcess", [&save](benchmark::State& state) { TimeSaveProcess(state, save); })
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(save.runs)->ReportAggregatesOnly(true)
        ->UseManualTime();
    benchmark::RegisterBenchmark("TskRecoverAll", [&save](benchmark::State& state) { TimeTskRecover(state, save); })
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(save.runs)->ReportAggregatesOnly(true)
        ->UseManualTime();
    // Here the runs are iterations of one call, so a single TimeAlternating sees all the pairs;
    // the two benchmarks above repeat a single iteration instead and report aggregates.
    benchmark::RegisterBenchmark("ScanAndSaveAgainstSleuthKit",
                                 [&save](benchmark::State& state) { TimeScanAndSaveAgainstSleuthKit(state, save); })
        ->Unit(benchmark::kMillisecond)->Iterations(save.runs)->UseManualTime();
    ratios.insert(ratios.begin(), {QStringLiteral("whole-tree save / tsk_recover -a"),
                                   QStringLiteral("ScanAndSaveProcess"), QStringLiteral("TskRecoverAll")});
    return RunBenchmarks(argc, argv, ratios);
}

bool VolumeStructure(const QString& path)
{
    // "$Bitmap" is such a name, while "$Extend/x" and "docs/$x" are not: the first has a slash and
    // the second also begins with another character.
    return path.startsWith(QLatin1Char('$')) && !path.contains(QLatin1Char('/'));
}
