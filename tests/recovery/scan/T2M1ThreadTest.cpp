#include "tests/support/FoundItems.h"
#include "tests/support/QueuedSpy.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/ScanThreads.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

// A scan of a T2/Apple-silicon volume through its thread: the quick scan walks
// the mount point, the deep scan adds the raw pass of the (empty) source, and
// each ends with the end signals of every job.
TEST(T2M1Thread, ScansThroughTheThreadListTheWalkAndEndWithTheEndSignals)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    for (const char* name : {"a.txt", "sub/b.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("walked");
    }
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::T2M1);
    drive->dwSectorMultiplier = 1;
    T2M1ChipEngine engine;
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep);
        ScanResults results;
        results.OnInit();
        pApp.m_pScanResults = &results;
        pApp.m_pResultsWindow = &results;
        pApp.m_pCurrentDrive = drive;
        pApp.m_pT2M1ChipEngine = &engine;
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bImageSource = 0;
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        T2M1ChipThread thread;
        QueuedSpy ended(&thread, &ScanThread::ShowRootChildItems);
        QueuedSpy expanded(&thread, &T2M1ChipThread::OnSetExpandedCreatingTree);
        ASSERT_TRUE(thread.SetInitialSettings(dir.path(), deep));
        ASSERT_TRUE(ended.wait(120000));
        thread.wait();
        QSet<QString> paths;
        for (const FoundItem& item : FoundItems(2))
            paths.insert(item.path);
        EXPECT_EQ(paths, (QSet<QString>{QStringLiteral("a.txt"), QStringLiteral("sub"), QStringLiteral("sub/b.txt")}));
        EXPECT_EQ(ended[0][0].toBool(), true);
        // The deep scan reports the end of its walk and of its raw pass.
        EXPECT_EQ(expanded.count(), deep ? 2 : 0);
        engine.CleanUp();
        results.CleanList();
    }
    pApp.m_pT2M1ChipEngine = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
    std::free(drive);
}
