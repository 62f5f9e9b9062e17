// Scans of a software-encrypted APFS container against the same scans of its
// unencrypted twin, and the XTS decryption of volume reads against a plain
// copy of the same bytes. The containers are made once by
// tests/fixtures/make_apfs_encrypted.py and kept in the build folder.

#include "BenchMain.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsCrypto.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/ScanResults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QString kFolder = QStringLiteral(APFS_BENCH_DIR "/apfs-encrypted");

bool MakeImages()
{
    // The manifest alone marks the images as made; delete it to have the script run again.
    if (QFileInfo::exists(kFolder + QStringLiteral("/encrypted.json")))
        return true;
    return QProcess::execute(QStringLiteral(APFS_BENCH_PYTHON), {QStringLiteral(APFS_ENCRYPTED_SCRIPT), kFolder})
           == 0;
}

// Reads the manifest anew on each call. Callers run MakeImages first, since without the file the
// object is empty and its values come back as "" or 0.
QJsonObject Manifest()
{
    QFile file(kFolder + QStringLiteral("/encrypted.json"));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Fills a drive record and the pApp globals by hand, then times whole scans. Resetting the results
// and the engine is part of each timed pass, for the encrypted image and the twin alike.
void Scan(benchmark::State& state, const QString& name, bool deep)
{
    if (!MakeImages()) {
        state.SkipWithError("the benchmark images could not be made");
        return;
    }
    const QString image = kFolder + QLatin1Char('/') + name;
    const QString password = Manifest().value(QStringLiteral("password")).toString();
    ScanResults results;
    // Zeroed, so that the fields not set below read as 0; it must be released with free, not
    // delete.
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    const int units = qMin(image.size(), 127);
    std::memcpy(drive->wszVolumeName, image.utf16(), static_cast<size_t>(units) * 2);
    // The length is in bytes: 60 UTF-16 units give 120, and the cap of 127 units gives at most
    // 254.
    drive->dwNameLength = static_cast<uint32_t>(units * 2);
    drive->dwSectorMultiplier = 1;
    drive->dwParentId = 1;
    drive->bAPFSVolume = 1;
    drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::Apfs);
    drive->llSectorCount = QFileInfo(image).size() / 512;
    // data() needs a string it may write to; the copy detaches and leaves image as it is.
    QString path = image;
    pApp.m_apfsVol.InitNXSBList(1);
    if (pApp.m_apfsVol.ValidateContainerSuperBlocks(path.data(), 0) && pApp.m_apfsVol.m_pVolumeEntryHead)
        std::memcpy(&drive->APFSVolumeEntry, pApp.m_apfsVol.m_pVolumeEntryHead, sizeof drive->APFSVolumeEntry);
    pApp.m_apfsVol.FillVolumeSuperBlockList();
    pApp.m_pCurrentDrive = drive;
    pApp.m_pScanResults = &results;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    // Declared after results, so the engine is destroyed first.
    QAPFS engine;
    pApp.m_pAPFSEngine = &engine;
    unsigned long long files = 0;
    for (auto _ : state) {
        results.CleanList();
        results.OnInit();
        engine.CleanUp();
        engine.OnInitialize();
        // The twin is given the password too, so both images go through the same calls.
        engine.SetPassword(password);
        pApp.m_bStopProcess = 0;
        // Exactly one of the two flags is set, and it has to agree with the search called below.
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        if (engine.SetParameters(1)) {
            if (deep)
                engine.SearchDirsAdvance();
            else
                engine.SearchDirsStandard();
        }
        files = pApp.m_nFilesFound;
    }
    // The count of the last pass, which lets the encrypted scan and its twin be checked for
    // finding the same number of files.
    state.counters["files"] = static_cast<double>(files);
    // The engine and the results are emptied while the globals still point to them. The pointers
    // are cleared next and the drive is freed last, so pApp keeps no pointer to an object that
    // ends with this function.
    engine.CleanUp();
    results.CleanList();
    // The decryptor setting outlives this function, so it is reset before the next benchmark runs
    // in the same process.
    SetApfsSectorDecryptor(nullptr);
    pApp.m_pAPFSEngine = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pScanResults = nullptr;
    std::free(drive);
}

void EncryptedQuickScan(benchmark::State& state)
{
    Scan(state, QStringLiteral("encrypted.img"), false);
}

void TwinQuickScan(benchmark::State& state)
{
    Scan(state, QStringLiteral("plain-twin.img"), false);
}

void EncryptedDeepScan(benchmark::State& state)
{
    Scan(state, QStringLiteral("encrypted.img"), true);
}

void TwinDeepScan(benchmark::State& state)
{
    Scan(state, QStringLiteral("plain-twin.img"), true);
}

// 16 MiB of volume reads decrypted in 512-byte units, against copying them.
void XtsDecrypt(benchmark::State& state)
{
    if (!MakeImages()) {
        state.SkipWithError("the benchmark images could not be made");
        return;
    }
    const QString image = kFolder + QStringLiteral("/encrypted.img");
    const QByteArray password = Manifest().value(QStringLiteral("password")).toString().toUtf8();
    ApfsCrypto crypto;
    // The container is opened before the volume, and a failure of the first skips the second. Both
    // happen once ahead of the loop, so deriving keys from the password is not in the measured
    // time.
    if (!crypto.NXSBInit(1, image, 0)
        || !crypto.APSBInit(image, 0, static_cast<uint64_t>(Manifest().value(QStringLiteral("volume_block")).toInt()),
                            password)) {
        state.SkipWithError("the volume did not open");
        return;
    }
    // 16u << 20 is 16,777,216 bytes, or 32,768 units of 512. Each pass decrypts the output of the
    // one before in place, which is fine because the amount of XTS work does not depend on the
    // content.
    std::vector<unsigned char> buffer(16u << 20, 0x5A);
    for (auto _ : state) {
        crypto.Decrypt(buffer.data(), static_cast<unsigned long>(buffer.size()), 0);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

void PlainCopy(benchmark::State& state)
{
    // Both buffers are filled before the loop, so the first touch of their pages is not timed as
    // copying.
    std::vector<unsigned char> from(16u << 20, 0x5A);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}

}  // namespace

// The scans have fixed iteration counts because each pass is long; XtsDecrypt and PlainCopy leave
// the count to the library.
BENCHMARK(EncryptedQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TwinQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EncryptedDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(TwinDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(XtsDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Each entry is a label, then the benchmark whose time is divided by that of the last one: 30
    // ms against 10 ms prints 3.00. The names must match the registered functions, or the line
    // reads n/a.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("XTS decryption / plain copy"), QStringLiteral("XtsDecrypt"), QStringLiteral("PlainCopy")},
                          {QStringLiteral("encrypted deep scan / unencrypted twin"), QStringLiteral("EncryptedDeepScan"), QStringLiteral("TwinDeepScan")},
                          {QStringLiteral("encrypted quick scan / unencrypted twin"), QStringLiteral("EncryptedQuickScan"), QStringLiteral("TwinQuickScan")}});
}
