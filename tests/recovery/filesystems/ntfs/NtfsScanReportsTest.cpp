// What the NTFS scans tell the window while they run: the phase a person
// reads beside the graph, and the progress text under it.
#include "NtfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "tests/support/WantedTypes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The phase text at every phase change, and the phase text when the
// progress text starts with `marker`.
struct PhaseLog
{
    QStringList phases;
    QString phaseAtMarker;
};

void RecordPhases(NTFileSys& engine, PhaseLog& log, const QString& marker)
{
    QObject::connect(&engine, &NTFileSys::ResetProgress, [&log] {
        if (log.phases.isEmpty() || log.phases.last() != pApp.m_strPhaseText)
            log.phases << pApp.m_strPhaseText;
    });
    QObject::connect(&engine, &NTFileSys::ProcessInfo, [&log, marker](const QString& text) {
        if (text.startsWith(marker))
            log.phaseAtMarker = pApp.m_strPhaseText;
    });
}

// A deep scan that meets the directories of an older FAT volume runs all
// five phases in order, and the tree is built in the last one.
TEST(NtfsScanReports, DeepScanPhasesComeInOrderAndTheTreeIsBuiltInTheLast)
{
    NtfsScanHarness harness;
    PhaseLog log;
    RecordPhases(harness.engine, log, QStringLiteral("Creating directory tree"));
    harness.Scan(NtfsImage(QStringLiteral("reformatted.img")), true);
    ASSERT_FALSE(harness.engine.m_nFatSectorsPerCluster == 0) << "no FAT directory was met";
    EXPECT_EQ(log.phases.join(QLatin1String(", ")).toStdString(),
              "Phase 1 of 5, Phase 2 of 5, Phase 3 of 5, Phase 4 of 5, Phase 5 of 5");
    EXPECT_EQ(log.phaseAtMarker.toStdString(), "Phase 5 of 5");
}

// The deep scan that follows a quick scan of the same volume takes the
// quick scan's records over and counts them under the same text as when it
// reads them from the disk.
TEST(NtfsScanReports, DeepScanAfterAQuickScanCountsTheRecordsItTakesOver)
{
    NtfsScanHarness harness;
    const QString image = NtfsImage(QStringLiteral("ntfs512.img"));
    harness.Scan(image, false);
    ASSERT_GT(harness.engine.m_nMftHandleCount, 2000u);
    QStringList texts;
    unsigned long highest = 0;
    QObject::connect(&harness.engine, &NTFileSys::ProcessInfo, [&texts](const QString& text) {
        if (text.startsWith(QLatin1String("Processing existing files ")))
            texts << text;
    });
    QObject::connect(&harness.engine, &NTFileSys::SetProgressValue, [&highest, &texts](unsigned long value) {
        if (!texts.isEmpty())
            highest = std::max(highest, value);
    });
    harness.keepMftPool = true;
    const QList<NtfsItem> found = harness.Scan(image, true);
    EXPECT_EQ(harness.engine.m_nMftHandleCount, 0u) << "the records were taken over and released";
    ASSERT_GE(texts.size(), 4) << "one report per 512 records";
    EXPECT_TRUE(texts.first().contains(QLatin1String(" of "))) << texts.first().toStdString();
    EXPECT_GT(highest, 1500u);
    bool listed = false;
    for (const NtfsItem& item : found)
        listed |= item.path == QLatin1String("Photos/camera.jpg");
    EXPECT_TRUE(listed);
}

// With only photos wanted, the scans hand over only photos, and the tree
// holds only the folders that lead to them.
TEST(NtfsScanReports, SpecificSearchKeepsOnlyWantedFilesAndTheFoldersLeadingToThem)
{
    for (const bool deep : {false, true}) {
        const OnlyWantedPictures jpg("JPG");
        NtfsScanHarness harness;
        harness.everything = false;
        const QList<NtfsItem> found = harness.Scan(NtfsImage(QStringLiteral("ntfs512.img")), deep);
        QStringList files;
        QStringList folders;
        for (const NtfsItem& item : found)
            (item.folder ? folders : files) << item.path;
        EXPECT_TRUE(files.contains(QStringLiteral("Photos/camera.jpg"))) << deep;
        for (const QString& file : files)
            EXPECT_TRUE(file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) << file.toStdString();
        for (const QString& folder : folders) {
            bool leads = false;
            for (const QString& file : files)
                leads |= file.startsWith(folder + QLatin1Char('/'));
            EXPECT_TRUE(leads) << folder.toStdString() << (deep ? " (deep)" : " (quick)");
        }
    }
}

}  // namespace
