#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/scan/ScanThread.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/TestTree.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString kPreviewKey = QStringLiteral("ShowPreviewDuringScanning");

// A job that looks at what the scan thread prepared for the engines.
class ProbeThread : public ScanThread
{
public:
    bool Start() { return StartJob(); }

    QString source;
    bool previewSeen = false;
    OpenDescriptors during;

protected:
    void Job() override
    {
        previewSeen = PreviewDuringScanning();
        unsigned char buffer[512];
        for (long long sector = 0; sector < 16; ++sector)
            EXPECT_EQ(ReadDisk(source, sector, buffer, 512, 0), 512);
        during = DescriptorsOn(source);
    }
};

// Every job reads the settings a scan consults as they are when it starts,
// and reads its source through one kept read-only descriptor, closed at the
// end of the job.
TEST(ScanThreadJob, ReadsTheSettingsAtItsStartAndItsSourceThroughOneKeptDescriptor)
{
    TestTree tree;
    ProbeThread thread;
    thread.source = tree.Write(QStringLiteral("source.img"), QByteArray(16 * 512, 'x'));
    OpenWatch watch(thread.source);
    ASSERT_TRUE(watch.IsWatching());
    const QVariant saved = OpenOptionsStore()->value(kPreviewKey);

    for (const bool on : {true, false}) {
        OpenOptionsStore()->setValue(kPreviewKey, on);
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(thread.wait(30000));
        EXPECT_EQ(thread.previewSeen, on);
        EXPECT_EQ(PreviewDuringScanning(), on);
        EXPECT_EQ(thread.during.count, 1);
        EXPECT_TRUE(thread.during.allReadOnly);
        EXPECT_EQ(watch.Opens(), 1);
        EXPECT_EQ(DescriptorsOn(thread.source).count, 0) << "the job's descriptor outlived it";
    }

    if (saved.isValid())
        OpenOptionsStore()->setValue(kPreviewKey, saved);
    else
        OpenOptionsStore()->remove(kPreviewKey);
    LoadScanSettings();
}

} // namespace

// An engine sets the phase on its scan thread while the results window still
// shows the previous one: the window reads a whole text and a known code.
TEST(ScanPhase, ReadWholeWhileAnEngineChangesIt)
{
    const QString first = QStringLiteral("Phase 1 of 7");
    const QString second = QStringLiteral("Phase 2 of 7, a text long enough to need a new allocation");
    std::atomic<bool> done{false};
    std::thread engine([&] {
        for (int i = 0; i < 20000; ++i) {
            pApp.m_strPhaseText = (i % 2) ? second : first;
            pApp.m_nPhaseCode = (i % 2) ? 2u : 1u;
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        const QString shown = pApp.m_strPhaseText;
        const unsigned int code = pApp.m_nPhaseCode;
        if (!(shown.isEmpty() || shown == first || shown == second) || code > 2u)
            ++torn;
    }
    engine.join();
    EXPECT_EQ(torn, 0);
    pApp.m_strPhaseText = QString();
    pApp.m_nPhaseCode = 0;
}
