/*
 * Drives the page's load and store steps directly and checks their effect on the check boxes, the
 * size list and the global sector limit. GetInitialSettings carries the stored options into the
 * widgets and the limit, writing the defaults when there are none; SetFinalGeneralSettings carries
 * the widgets back. The test opens the same store for itself, so it syncs after its own writes and
 * again before it reads what the page wrote.
 */
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/preferences/GeneralPreference.h"
#include "recovery/core/SmallDiskLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

TEST(GeneralPreference, FirstStartWritesTheDefaultsAsTextIntoAPlist)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    GeneralPreference page;
    page.GetInitialSettings();
    const auto store = OpenOptionsStore();
    EXPECT_TRUE(store->fileName().endsWith(QStringLiteral("/Zuderaz/VeduZezadavoRora.plist")));
    EXPECT_TRUE(QFileInfo::exists(store->fileName()));
    const QByteArray file = ReadFile(store->fileName());
    EXPECT_TRUE(file.contains("<string>512 MB</string>")) << file.toStdString();
    const QList<QPair<QString, QString>> defaults = {
        {"HideSmallDisk", "true"},       {"SmallDiskSize", "512 MB"},           {"ShowThumbPreview", "true"},
        {"FullDonotAskAgain", "false"}, {"ShowPreviewDuringScanning", "false"}, {"CovertThumbPreview", "true"}};
    for (const auto& entry : defaults) {
        // The type is checked apart from the value because toString() would turn a true boolean
        // into "true" as well.
        EXPECT_EQ(store->value(entry.first).userType(), QMetaType::QString) << entry.first.toStdString();
        EXPECT_EQ(store->value(entry.first).toString(), entry.second) << entry.first.toStdString();
    }
    // The default of 512 MB in 512-byte sectors: 536870912 / 512 = 1048576.
    EXPECT_EQ(g_nSmallDiskSectors, 1048576u);
    // This box shows the opposite of its key: FullDonotAskAgain is "false", so it is checked.
    EXPECT_TRUE(page.FullVersionCheckBox->isChecked());
    EXPECT_FALSE(page.ScannningPreviewCheckBox->isChecked());
}

TEST(GeneralPreference, SizeTableAndStoredForms)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    GeneralPreference page;
    const auto store = OpenOptionsStore();
    const QStringList sizes = {"64 MB", "128 MB", "512 MB", "1 GB", "2 GB", "4 GB", "8 GB"};
    // Sector counts in the order of the size list, so one index serves the text, the combo box
    // entry and the limit; 64 MB is 67108864 / 512 = 131072.
    const unsigned long long sectors[] = {131072, 262144, 1048576, 2097152, 4194304, 8388608, 16777216};
    for (int i = 0; i < sizes.size(); ++i) {
        store->setValue(QStringLiteral("SmallDiskSize"), sizes[i]);
        store->sync();
        page.GetInitialSettings();
        EXPECT_EQ(page.PartitionHideComboBox->currentIndex(), i);
        EXPECT_EQ(g_nSmallDiskSectors, sectors[i]);
    }
    // Without the space the text matches no entry, and the limit drops to 0 instead of keeping the
    // 16777216 of the last round.
    store->setValue(QStringLiteral("SmallDiskSize"), QStringLiteral("8GB"));
    store->sync();
    page.GetInitialSettings();
    EXPECT_EQ(g_nSmallDiskSectors, 0u);

    // Text and true booleans read alike; storing writes booleans.
    store->setValue(QStringLiteral("FullDonotAskAgain"), true);
    store->setValue(QStringLiteral("ShowThumbPreview"), QStringLiteral("false"));
    store->setValue(QStringLiteral("HideSmallDisk"), QStringLiteral("false"));
    store->sync();
    page.GetInitialSettings();
    EXPECT_FALSE(page.FullVersionCheckBox->isChecked());
    EXPECT_FALSE(page.ThumbPreviewCheckBox->isChecked());
    EXPECT_FALSE(page.PartitionHideComboBox->isEnabled());
    EXPECT_EQ(g_nSmallDiskSectors, 0u);

    page.show();
    // The click is aimed near the left edge at half height, because a check box reacts only over
    // its indicator and text and the default point is the widget's centre.
    QTest::mouseClick(page.FullVersionCheckBox, Qt::LeftButton, {}, QPoint(8, page.FullVersionCheckBox->height() / 2));
    EXPECT_TRUE(page.FullVersionCheckBox->isChecked());
    page.HidePartitionCheckBox->setChecked(true);
    EXPECT_TRUE(page.PartitionHideComboBox->isEnabled());
    page.PartitionHideComboBox->setCurrentIndex(6);
    page.SetFinalGeneralSettings();
    store->sync();
    EXPECT_EQ(store->value(QStringLiteral("FullDonotAskAgain")).toBool(), false);
    EXPECT_EQ(store->value(QStringLiteral("SmallDiskSize")).toString(), QStringLiteral("8 GB"));
    EXPECT_EQ(g_nSmallDiskSectors, 16777216u);
    // Switching the hiding off stores "false" but leaves the chosen size in the store.
    page.HidePartitionCheckBox->setChecked(false);
    page.SetFinalGeneralSettings();
    store->sync();
    EXPECT_EQ(store->value(QStringLiteral("HideSmallDisk")).toString(), QStringLiteral("false"));
    EXPECT_EQ(store->value(QStringLiteral("SmallDiskSize")).toString(), QStringLiteral("8 GB"));
}
