#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"

#include <QSettings>
#include <QTime>

#include <gtest/gtest.h>

namespace {

const QString kPreviewKey = QStringLiteral("ShowPreviewDuringScanning");

class RunningPreview : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = OpenOptionsStore()->value(kPreviewKey); }
    void TearDown() override
    {
        if (m_saved.isValid())
            OpenOptionsStore()->setValue(kPreviewKey, m_saved);
        else
            OpenOptionsStore()->remove(kPreviewKey);
        LoadScanSettings();
        pApp.m_hashPreviewSeconds.clear();
    }

    // A photo found a few seconds into the scan, in a second with no preview yet.
    static bool PhotoDue()
    {
        pApp.m_timeScan = QTime::currentTime().addSecs(-5);
        pApp.m_hashPreviewSeconds.clear();
        return RunningPreviewDue(QStringLiteral("holiday.jpg"));
    }

    QVariant m_saved;
};

// The engines ask for every found entry; the answer follows the setting as
// loaded at the scan's start or at the user's last change, not the store.
TEST_F(RunningPreview, FollowsTheSettingAsLoadedNotTheStoreOfTheMoment)
{
    OpenOptionsStore()->setValue(kPreviewKey, true);
    LoadScanSettings();
    EXPECT_TRUE(PhotoDue());
    EXPECT_FALSE(RunningPreviewDue(QStringLiteral("notes.txt")));

    OpenOptionsStore()->setValue(kPreviewKey, false);
    EXPECT_TRUE(PhotoDue()) << "the store was read again for a found entry";
    LoadScanSettings();
    EXPECT_FALSE(PhotoDue());

    OpenOptionsStore()->setValue(kPreviewKey, true);
    EXPECT_FALSE(PhotoDue());
    LoadScanSettings();
    EXPECT_TRUE(PhotoDue());
}

} // namespace
