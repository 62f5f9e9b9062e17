// A running preview reads found files through the NTFS engine while the
// scan thread goes on with it.
#include "NtfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QMap>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

QMap<QString, long long> SizesByPath(const QList<NtfsItem>& items)
{
    QMap<QString, long long> sizes;
    for (const NtfsItem& item : items)
        sizes.insert(item.path, item.size);
    return sizes;
}

// The preview thread reads a photo and a file whose runs lie in extension
// records over and over while a deep scan of the same volume runs; the scan
// lists what it lists alone, and every read the preview makes after the
// scan gives the runs it gave before.
TEST(NtfsRunningPreview, ReadsFoundFilesWhileTheScanGoesOn)
{
    if (!NtfsImageMounted(QStringLiteral("ntfs512.img")))
        GTEST_SKIP() << "the image could not be mounted when it was made; its special files are missing";
    const QString image = NtfsImage(QStringLiteral("ntfs512.img"));
    NtfsScanHarness harness;
    const QList<NtfsItem> alone = harness.Scan(image, true);
    // The preview works on copies of the found entries.
    std::vector<tagNTDIR> copies;
    std::vector<unsigned long> runBytesAlone;
    for (const NtfsItem& item : alone) {
        if (item.path != QLatin1String("Photos/camera.jpg") && item.path != QLatin1String("attrlist.bin"))
            continue;
        copies.push_back(*item.record);
        unsigned long runBytes = 0;
        unsigned long clusters = 0;
        std::vector<unsigned char> resident(harness.engine.m_nRecordBytes);
        std::free(harness.engine.GetClusterListPreview(&copies.back(), &runBytes, &clusters, resident.data()));
        runBytesAlone.push_back(runBytes);
    }
    ASSERT_EQ(copies.size(), 2u);

    std::atomic<bool> scanning{true};
    std::atomic<int> reads{0};
    std::thread preview;
    const unsigned int recordBytes = harness.engine.m_nRecordBytes;
    auto readAll = [&] {
        std::vector<unsigned char> resident(recordBytes);
        for (tagNTDIR& copy : copies) {
            unsigned long runBytes = 0;
            unsigned long clusters = 0;
            std::free(harness.engine.GetClusterListPreview(&copy, &runBytes, &clusters, resident.data()));
        }
        ++reads;
    };
    // The phase that finds the first files starts the preview, in the scan
    // thread as the hand-over of a found photo does.
    QObject::connect(&harness.engine, &NTFileSys::ResetProgress, [&] {
        if (!preview.joinable() && QString(pApp.m_strPhaseText) == QLatin1String("Phase 2 of 5"))
            preview = std::thread([&] {
                while (scanning)
                    readAll();
            });
    });
    const QList<NtfsItem> together = harness.Scan(image, true);
    scanning = false;
    ASSERT_TRUE(preview.joinable());
    preview.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(SizesByPath(together), SizesByPath(alone));
    for (size_t i = 0; i < copies.size(); ++i) {
        unsigned long runBytes = 0;
        unsigned long clusters = 0;
        std::vector<unsigned char> resident(harness.engine.m_nRecordBytes);
        std::free(harness.engine.GetClusterListPreview(&copies[i], &runBytes, &clusters, resident.data()));
        EXPECT_EQ(runBytes, runBytesAlone[i]);
    }
}

}  // namespace
