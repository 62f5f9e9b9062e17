/*
 * Checks what the shared pApp and separately built GlobalApp objects hold: default values, style
 * sheet strings, engine pointers and translators. The tests on pApp read it without changing it,
 * and the first of them holds only while nothing earlier in the process has set those fields. The
 * destructor test therefore builds its own object. The style sheets are checked twice, once for
 * fixed pieces of text and once by loading the pictures they name.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/HFSFileSys.h"
#include "recovery/filesystems/optical/UDFileSys.h"

#include <QImage>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

TEST(GlobalApp, StartsWithEverythingClearedButTheSpecifiedDefaults)
{
    // This test program never runs the start-up, so pApp is as its constructor left it.
    EXPECT_EQ(pApp.m_nEdition, 0);
    EXPECT_EQ(pApp.m_nBootMode, 0);
    // English has no flag in this group. With all six clear, PlanCatalogues installs the English
    // catalogue.
    EXPECT_FALSE(pApp.m_bGerman || pApp.m_bFrench || pApp.m_bItalian || pApp.m_bSpanish || pApp.m_bJapanese
                 || pApp.m_bChinese);
    // Slot 0 is the one recover type set from the start; slots 1 to 6 must be clear.
    EXPECT_EQ(pApp.m_bRecoverType[0], 1);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(pApp.m_bRecoverType[i], 0);
    EXPECT_EQ(pApp.m_nTextColorRed, 115u);
    EXPECT_EQ(pApp.m_nTextColorGreen, 115u);
    EXPECT_EQ(pApp.m_nTextColorBlue, 141u);
    EXPECT_FALSE(pApp.m_timeScan.isValid());
    EXPECT_EQ(pApp.m_pNTDirHead, nullptr);
    EXPECT_EQ(pApp.m_pNTFileSys, nullptr);
    EXPECT_TRUE(pApp.m_hashFoundByExt.isEmpty());
}

TEST(GlobalApp, StyleSheetsCarryTheirFixedRules)
{
    EXPECT_TRUE(pApp.m_strComboBoxStyle.startsWith(QLatin1String("QComboBox {border: 1px solid gray;border-radius: 1px;}")));
    EXPECT_TRUE(pApp.m_strComboBoxWideStyle.contains(QLatin1String("border-radius: 3px")));
    EXPECT_TRUE(pApp.m_strComboBoxWideStyle.contains(QLatin1String("min-width: 5em")));
    EXPECT_EQ(pApp.m_strTabBarStyle,
              QStringLiteral("QTabBar::tab {background: rgb(155,221,255); border: 1px solid lightgray; padding: 5px}"
                             "QTabBar::tab:selected {background: rgb(51,102,176); margin-bottom: -1px}"));
    // The button style begins with the whole wide combo box style and ends with the push button
    // rule, so a change to the former shows up in both.
    EXPECT_TRUE(pApp.m_strComboButtonStyle.startsWith(pApp.m_strComboBoxWideStyle));
    EXPECT_TRUE(pApp.m_strComboButtonStyle.endsWith(QLatin1String(
        "QPushButton{border: 1px solid gray;border-radius: 3px;min-width: 90px;min-height: 22px;}")));
    EXPECT_TRUE(pApp.m_strRadioButtonStyle.contains(QLatin1String("img_RadioActive.png")));
    EXPECT_TRUE(pApp.m_strSpinBoxStyle.contains(QLatin1String("img_SpinUp.png")));
    EXPECT_TRUE(pApp.m_strScrollBarStyle.contains(QLatin1String("scrollbar_h_rightArrow_pressed.png")));
}

TEST(GlobalApp, EveryPictureAStyleSheetNamesExists)
{
    // Group 1 takes the path without the brackets and must begin with a colon, the mark of a Qt
    // resource, which QImage can open by that name.
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    int checked = 0;
    for (const QString* sheet : {&pApp.m_strScrollBarStyle, &pApp.m_strSpinBoxStyle, &pApp.m_strComboBoxStyle,
                                 &pApp.m_strComboBoxWideStyle, &pApp.m_strRadioButtonStyle}) {
        // The loop header counts the matches, while next() in the body moves the iterator on.
        for (auto it = url.globalMatch(*sheet); it.hasNext(); ++checked) {
            const QString path = it.next().captured(1);
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        }
    }
    // Without this floor, a pattern that matched nothing would let the test pass with no picture
    // checked.
    EXPECT_GE(checked, 25);
}

TEST(GlobalApp, DestructorDeletesTheEnginesItHoldsAndSkipsTheOthers)
{
    auto app = std::make_unique<GlobalApp>();
    app->m_pNTFileSys = new NTFileSys;
    app->m_pExFAT = new CexFAT;
    app->m_pAPFSEngine = new QAPFS;
    app->m_pCDFileSys = new CDFilesys;
    app->m_pHFSFileSys = new HFSFileSys;
    // A QPointer turns null when its QObject is destroyed, so deletion can be seen without
    // touching freed memory. The pointers are copied before the reset because the members go with
    // the object.
    const QPointer<QObject> engines[] = {app->m_pNTFileSys, app->m_pExFAT, app->m_pAPFSEngine, app->m_pCDFileSys,
                                         app->m_pHFSFileSys};
    app.reset();
    for (const QPointer<QObject>& engine : engines)
        EXPECT_TRUE(engine.isNull());
}

TEST(GlobalApp, TranslatorsAreFoundByLanguage)
{
    EXPECT_EQ(&pApp.translatorQt(LanguageChinese), &pApp.m_translatorQtCN);
    EXPECT_EQ(&pApp.translatorApp(LanguageGerman), &pApp.m_translatorDE);
    EXPECT_EQ(&pApp.translatorApp(LanguageEnglish), &pApp.m_translatorEN);
    // A number that is no language falls back to the English translator. Addresses are compared,
    // so a copy would not do.
    EXPECT_EQ(&pApp.translatorApp(42), &pApp.m_translatorEN);
}
