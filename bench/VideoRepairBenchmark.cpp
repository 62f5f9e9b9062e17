// Repair of a damaged H.264 MP4 with AAC sound of more than 1 GiB with a
// reference file (its movie box zeroed), and the rebuild of the same clip
// whole from its own movie box (both tracks placed by its sample tables),
// against a plain read of the same file. The video is made once by
// tests/fixtures/make_video_bench.sh and kept in the build folder. Beside
// them, the search of an FLV of 100 MB of random data, which holds no tag,
// against a plain read of it.

#include "BenchMain.h"

#include "videorepair/engine/ThreadVideoRepair.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QString kFolder = QStringLiteral(VIDEO_BENCH_DIR);
const QString kDamaged = kFolder + "/card/damaged.mp4";

// Copies the big video with its movie box zeroed.
bool MakeDamaged()
{
    if (QFileInfo::exists(kDamaged))
        return true;
    if (QProcess::execute(QStringLiteral(VIDEO_BENCH_SCRIPT), {kFolder}) != 0)
        return false;
    QDir().mkpath(kFolder + "/card");
    if (!QFile::copy(kFolder + "/big.mp4", kDamaged))
        return false;
    QFile file(kDamaged);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    qint64 pos = 0;
    while (pos + 8 <= file.size()) {
        file.seek(pos);
        const QByteArray head = file.read(16);
        quint64 size = (quint64(quint8(head[0])) << 24) | (quint64(quint8(head[1])) << 16) |
                       (quint64(quint8(head[2])) << 8) | quint8(head[3]);
        if (size == 1) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | quint8(head[i]);
        }
        if (head.mid(4, 4) == "moov") {
            file.seek(pos);
            file.write(QByteArray(int(size), '\0'));
            return true;
        }
        if (size < 8)
            return false;
        pos += qint64(size);
    }
    return false;
}

void RepairWithReference(benchmark::State& state)
{
    if (!MakeDamaged()) {
        state.SkipWithError("the benchmark video could not be made");
        return;
    }
    for (auto _ : state) {
        bStopFlag = false;
        bAddReferenceBtnClicked = true;
        m_DestDir.clear();
        ThreadVideoRepair thread;
        thread.GetRefFileList(kFolder + "/reference.mp4");
        thread.SetInitialSettings({kDamaged}, false);
        thread.wait();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(kDamaged).size());
}

// Repairs one file alone, without a sample, into its own folder.
void RepairAlone(const QString& path, const QString& folder)
{
    bStopFlag = false;
    bAddReferenceBtnClicked = false;
    m_RefNewList.clear();
    m_DestDir = folder;
    ThreadVideoRepair thread;
    thread.SetInitialSettings({path}, false);
    thread.wait();
    m_DestDir.clear();
}

// Reads the file through once, a mebibyte at a time.
void ReadThrough(benchmark::State& state, const QString& path)
{
    QByteArray block(1 << 20, '\0');
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        while (file.read(block.data(), block.size()) > 0)
            benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
}

void RebuildWholeClipWithSound(benchmark::State& state)
{
    if (!MakeDamaged()) {
        state.SkipWithError("the benchmark video could not be made");
        return;
    }
    const QString whole = kFolder + "/big.mp4";
    for (auto _ : state)
        RepairAlone(whole, kFolder + "/whole");
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(whole).size());
}

const QString kRandomFlv = kFolder + "/random/random.flv";

// 100 MB of random bytes, the same at every run.
bool MakeRandomFlv()
{
    if (QFileInfo(kRandomFlv).size() == 100000000)
        return true;
    QDir().mkpath(QFileInfo(kRandomFlv).absolutePath());
    QFile file(kRandomFlv);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QRandomGenerator random(20261228);
    QByteArray block(1000000, '\0');
    for (int i = 0; i < 100; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

void FailingFlvSearch(benchmark::State& state)
{
    if (!MakeRandomFlv()) {
        state.SkipWithError("the random FLV could not be made");
        return;
    }
    for (auto _ : state)
        RepairAlone(kRandomFlv, kFolder + "/random-out");
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(kRandomFlv).size());
}

void PlainReadRandomFlv(benchmark::State& state)
{
    if (!MakeRandomFlv()) {
        state.SkipWithError("the random FLV could not be made");
        return;
    }
    ReadThrough(state, kRandomFlv);
}

void PlainRead(benchmark::State& state)
{
    if (!MakeDamaged()) {
        state.SkipWithError("the benchmark video could not be made");
        return;
    }
    ReadThrough(state, kDamaged);
}

} // namespace

BENCHMARK(RepairWithReference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(RebuildWholeClipWithSound)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(FailingFlvSearch)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainReadRandomFlv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("repair with reference / plain read"), QStringLiteral("RepairWithReference"), QStringLiteral("PlainRead")},
                          {QStringLiteral("rebuild of a whole clip with sound / plain read"),
                           QStringLiteral("RebuildWholeClipWithSound"), QStringLiteral("PlainRead")},
                          {QStringLiteral("failing FLV search of random data / plain read"),
                           QStringLiteral("FailingFlvSearch"), QStringLiteral("PlainReadRandomFlv")}});
}
